/*
 * Owns the day and night state objects and switches between them. A switch lets the old state
 * exit, hands the new one its countdown through the shared countTime and then enters it. Around
 * this, the saved night count decides when two tutorial hints appear.
 */
#include "game/bonus/SceneStateManager.h"

#include <memory>

#include "game/board/BoardDoors.h"
#include "game/bonus/SceneStateBoard.h"
#include "game/bonus/SceneStates.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"

namespace tumbla {

int32_t SceneState::countTime = 0;

namespace {

struct Registry {
    std::unique_ptr<DaySceneState> day;
    std::unique_ptr<NightSceneState> night;
    SceneState* cur = nullptr;
    SceneState* pre = nullptr;
};

Registry& R() {
    static Registry r;
    return r;
}

// The first night and the first day after it start two tutorial hints.
void CountNights(SceneState::Id state) {
    std::shared_ptr<CounterInfo> counter = UserData::CounterInfo();
    if (state == SceneState::Id::NIGHT) {
        // Includes the night being entered: a stored 0 becomes 1 and goes on to the hint, a stored
        // 1 becomes 2 and stops below.
        const int32_t nights = ShadowServerData::EnterNightTime() + 1;
        ShadowServerData::SetEnterNightTime(nights);
        if (nights != 1) return;
        ShadowServerData::SetRouletteRecordTime(ShadowServerData::RouletteTime());
        if (counter && counter->wallGuideStep == 0) {
            counter->wallGuideStep = 1;
            UserData::SetCounterInfo(counter);
            BoardBoostsDoor::Get().ShowWallGuide();
        }
        return;
    }
    if (ShadowServerData::EnterNightTime() == 1 && counter && counter->freeTimeGuideStep == 0) {
        counter->freeTimeGuideStep = 1;
        UserData::SetCounterInfo(counter);
        BoardBoostsDoor::Get().ShowFreeTimeGuide();
    }
}

}  // namespace

SceneState* SceneStateManager::CurState() { return R().cur; }
SceneState* SceneStateManager::PreState() { return R().pre; }

SceneState* SceneStateManager::GetState(SceneStateEnum state) {
    Registry& r = R();
    switch (state) {
        case SceneStateEnum::DAY:
            if (!r.day) r.day = std::make_unique<DaySceneState>();
            return r.day.get();
        case SceneStateEnum::NIGHT:
            if (!r.night) r.night = std::make_unique<NightSceneState>();
            return r.night.get();
    }
    return nullptr;
}

void SceneStateManager::ChangeState(SceneStateEnum state, int32_t countTime, bool isRestore) {
    SceneState* next = GetState(state);
    if (!next) return;
    CountNights(state);
    Registry& r = R();
    if (r.cur && r.cur->id == next->id) return;
    if (r.pre) r.pre->Exit();
    // Both pointers take the new state, so pre is the state whose Exit the next switch will run.
    r.cur = r.pre = next;
    // Must stand between Exit and Enter: the day's Exit zeroes countTime, and the night's Enter
    // builds its countdown from it.
    next->SetCountTime(countTime);
    next->Enter(isRestore);
}

bool SceneStateManager::IsNight() { return R().cur && R().cur->id == SceneState::Id::NIGHT; }

int32_t SceneStateManager::ShownCount() { return scene_board::LastShownCount(); }

void SceneStateManager::ResetForTests() {
    Registry& r = R();
    // No Exit runs here, so no saved counters change. The countdowns are stopped by hand because
    // the destructors only drop their task without cancelling it.
    r.cur = r.pre = nullptr;
    if (r.day) r.day->StopCountdown();
    if (r.night) r.night->StopCountdown();
    r.day.reset();
    r.night.reset();
    SceneState::countTime = 0;
    scene_board::ResetForTests();
}

}  // namespace tumbla
