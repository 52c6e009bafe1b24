/*
 * Drops tier-0 items onto the board row by row from a coroutine and reports how many are still to
 * come. DoFall starts one coroutine on the live instance for each positive count, so token and
 * coin showers overlap in time. Each waits, drops a row, posts the remaining number, pauses, and
 * runs its completion once nothing remains.
 */
#include "game/board/WaterFall.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "game/board/ItemCreatArea.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"

namespace tumbla {

WaterFall* WaterFall::instance = nullptr;

void WaterFall::Awake() { instance = this; }
void WaterFall::OnDestroy() {
    if (instance == this) instance = nullptr;
}

namespace {

Routine Shower(ObjectHandle emitterRoot, ItemType type, int32_t remaining, std::function<void()> onCompletion) {
    co_await WaitSeconds{WaterFall::deley};
    while (remaining > 0) {
        // Looked up again for each row, since the emitters may be gone after a wait; items then
        // fall from the world origin.
        GameObject* root = emitterRoot.Get();
        for (int point = 0; point < WaterFall::itemCountPerLine && point < remaining; ++point) {
            Transform* node = root ? root->transform.GetChild(point) : nullptr;
            if (ItemCreatArea::instance) {
                const glm::vec3 pos = node ? node->Position() : glm::vec3(0.0f);
                ItemCreatArea::instance->Creat(type, 0, DropSound::Silent, pos);
            }
            // Counted down even without a spawner, so the loop still ends and the completion runs.
            --remaining;
        }
        EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_REWARD_NUM, SlotsLeftCoinNum{type, remaining});
        co_await WaitSeconds{WaterFall::timeSpace};
    }
    if (onCompletion) onCompletion();
}

}  // namespace

void WaterFall::StartShower(ItemType type, int32_t n, std::function<void()> onCompletion) {
    // Announces the full number before the opening delay.
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_REWARD_NUM, SlotsLeftCoinNum{type, n});
    Transform* root = OwnerTransform().GetChild(0);
    StartRoutine(Shower(root ? root->Owner().Handle() : ObjectHandle{}, type, n, std::move(onCompletion)));
}

void WaterFall::DoFall(int32_t tokenNum, int32_t coinNum, std::function<void()>, std::function<void()> onCompletion) {
    if (!instance) return;
    if (tokenNum > 0) instance->StartShower(ItemType::Token, tokenNum, onCompletion);
    if (coinNum > 0) instance->StartShower(ItemType::Coin, coinNum, onCompletion);
}

WaterFall::~WaterFall() {
    if (instance == this) instance = nullptr;
}

}  // namespace tumbla
