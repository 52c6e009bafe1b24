#pragma once
// The reward fly-in layer ("UICoinFlyPanel", Layer1 above the main screen,
// never masked): every credited item shows its tier label rising from the
// bottom where it fell and, for tokens, coins and cards, a coin flying to
// its counter on the main screen. Nothing in the layer takes touches: the
// layer covers the whole screen, and a raycast target here would stop every
// drop on the board.
//
// Items come from one stack of finished items per kind; a kind's template is
// instantiated only when its stack is empty. Item coordinates are anchored
// positions relative to the target counter's parent, as the start point
// (clamp(x / 30 x 265, -280, 280), -1000) of a credited item is.
//
// Parts by child name: tokenFlyItem, coinFlyItem, cardFlyItem, fruitFlyItem
// (inactive templates), items (where live items go). The targets are the
// main screen's tokenGroup, dollarsGroup and cardGroup, found under the UI
// root when needed (the top bar may sit in another panel).

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "game/board/DropType.h"

namespace tumbla {

class UICoinFlyPanel : public Component {
public:
    static constexpr float kStartY = -1000.0f;
    static constexpr float kXScale = 265.0f / 30.0f;
    static constexpr float kMaxX = 280.0f;
    static constexpr int32_t kKinds = 4;  // token, coin, card, fruit

    static UICoinFlyPanel* instance;

    ObjectHandle tokenGroup, dollarsGroup, cardGroup;
    ObjectHandle tokenFlyItemPrefab, coinFlyItemPrefab, cardFlyItemPrefab, fruitFlyItemPrefab;

    // Start point of a credited item at board-local x.
    static glm::vec2 StartFor(float localX);

    void Awake() override;
    void OnDestroy() override;

    // A credited board item (a DropWiget's object).
    void Show(GameObject& dropWiget);
    // The general form: `pos` relative to the target's parent.
    void Show(ItemType itemType, int32_t index, float score, glm::vec2 pos);

    int32_t Alive() const { return alive; }
    int32_t Made(ItemType kind) const;
    int32_t Stacked(ItemType kind) const;

private:
    struct Kind {
        ObjectHandle prefab;
        ObjectHandle target;
        const char* targetName = "";
        std::vector<ObjectHandle> stack;
        int32_t made = 0;
    };
    Kind* KindOf(ItemType type);
    GameObject* Target(Kind& kind);
    // Canvas-space offset from `items` to the centre of `object`'s parent.
    glm::vec2 ParentOrigin(GameObject& target) const;

    std::array<Kind, kKinds> kinds;
    ObjectHandle items;
    int32_t alive = 0;
};

}  // namespace tumbla
