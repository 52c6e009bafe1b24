#pragma once
// The component every droppable item carries: its kind, the score it is
// credited with when it falls over the front edge, and its reaction to the
// shake tool. Template fields: "dropType", "score" (tokens: whole tokens,
// coins: dollars), "shakeForce" [x,y,z], "scale" [x,y,z].

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "game/core/EventCenter.h"

namespace tumbla {

class DropWiget : public Component {
public:
    int32_t dropType = 0;
    glm::vec3 shakeForce{0.0f};
    glm::vec3 scale{1.0f};
    float score = 0.0f;
    bool isEnableShake = true;

    // Credits this item to the player (called by the scoring wall).
    void GetScore();

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnShake(const EventPayload& payload);
};

// Counts the coins still in play, so collectors offer coin tiers while
// coins are around. Writes below 0 store 0.
class CoinInSceneListener {
public:
    static CoinInSceneListener& instance();
    int32_t coinCountInScene() const { return count; }
    // Stores max(value, 0); refreshes the collectors' tiers when the count
    // was raised or has just reached 0.
    void SetCoinCountInScene(int32_t value);
    bool isUseCoinMult() const;
    static void ResetForTests();

private:
    int32_t count = 0;
};

}  // namespace tumbla
