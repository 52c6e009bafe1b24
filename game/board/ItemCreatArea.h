#pragma once
// The one factory of board items: turns a kind into a pooled object named by
// its pool, places it and optionally plays the drop sound 0.8 s later.
// Scene fields: "leftNode", "rightNode" (object paths: the line where tokens
// and coins without a given place appear), "pusherTablePos", "towerPos".

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "game/board/DropType.h"

namespace tumbla {

enum class DropSound { Silent, Play };

class ItemCreatArea : public Component {
public:
    // Set in Awake, cleared in OnDestroy.
    static ItemCreatArea* instance;

    ObjectHandle leftNode, rightNode;
    glm::vec3 pusherTablePos{0.0f, 40.0f, 52.0f};
    glm::vec3 towerPos{0.0f, -26.5f, 61.9f};

    // An active item of the kind at `pos`, or at the kind's default place when
    // `pos` is (0, 0, 0). Tokens and coins placed on the drop line (the
    // nodes' height and depth) are moved up to 0.6 along it and tipped 8-20
    // degrees about the depth axis, both at random. Towers and unknown families give nullptr.
    GameObject* Creat(ItemType type, int32_t index, DropSound sound, glm::vec3 pos = glm::vec3(0.0f));
    // The pile a new board opens with ("firstPile": [tier, x, y, z, qx, qy, qz, qw]
    // per token, settled when the board was built). Made like any token, so
    // pooled, counted and saved; only the very first start asks for it.
    struct PileItem {
        int32_t tier;
        glm::vec3 pos;
        glm::quat rot;
    };
    std::vector<PileItem> firstPile;
    // The number of items made.
    int CreatFirstPile();
    // Tower "tower{index+1}" at towerPos (`pos` is ignored).
    GameObject* CreatTower(int32_t index, glm::vec3 pos = glm::vec3(0.0f));

    // Pool name and resource path of a kind; empty for towers and unknown families.
    static std::string PoolName(ItemType type, int32_t index);
    static std::string ResourcePath(ItemType type, int32_t index);
    // Recycles an item into its pool (named by the object's name).
    static void Recycle(GameObject& item);

    // Drop sounds started so far (each is a one-shot timer; for tests).
    static int dropSoundsStarted;

    // Fruits and cards without a given place appear at one of 20 points on
    // the diagonal pusherTablePos + (r, r, r), r = -10..9. A point closer
    // than this many steps to one taken within the last second is passed
    // over while another is left (else the farthest ones are taken): two
    // bottles fewer than 3 steps apart, or a bottle and a card fewer than 4,
    // overlap in the air and throw each other off the board.
    static constexpr int kPlaceSpacing = 4;
    static constexpr double kPlaceMemorySeconds = 1.0;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnDestroy() override;
    // A world torn down at exit runs no OnDestroy: the instance is let go here too.
    ~ItemCreatArea() override;

private:
    struct UsedPlace {
        int step;
        double time;
    };
    std::vector<UsedPlace> recentPlaces;
    int TableDropStep();
    bool OnDropLine(glm::vec3 pos) const;
};

}  // namespace tumbla
