#pragma once
// The shower: rains rows of tier-0 tokens or coins from 8 emitter points
// onto the table for slot wins. Emitters are children 0-7 of the
// component's child 0.

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "game/board/DropType.h"

namespace tumbla {

// Payload of ON_ADD_SLOTS_REWARD_NUM: items of a shower still to come.
struct SlotsLeftCoinNum {
    ItemType itemType = ItemType::Token;
    int32_t num = 0;
};

class WaterFall : public Component {
public:
    static constexpr int itemCountPerLine = 8;
    static constexpr float deley = 2.0f;
    static constexpr float timeSpace = 0.25f;
    static WaterFall* instance;

    // Rains `tokenNum` tokens, then (as a second shower) `coinNum` coins.
    // Each shower with items runs `onCompletion` when it ends. Nothing
    // happens (and nothing completes) without a live shower in the scene.
    static void DoFall(int32_t tokenNum, int32_t coinNum, std::function<void()> onUpdate,
                       std::function<void()> onCompletion);

    void Awake() override;
    void OnDestroy() override;
    // A world torn down at exit runs no OnDestroy: the instance is let go here too.
    ~WaterFall() override;

private:
    void StartShower(ItemType type, int32_t n, std::function<void()> onCompletion);
};

}  // namespace tumbla
