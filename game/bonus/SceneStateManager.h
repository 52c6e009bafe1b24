#pragma once
// The board's day/night cycle: one state object per SceneStateEnum, created
// on first request and kept; ChangeState is the only way to switch.
//
// The slot machine (night) and the roulette (day) ask the current state's
// JudgeWhetherLottery() before each spin: true means the state switched the
// board instead and the spin must not start.

#include <cstdint>

#include "engine/base/Door.h"

namespace tumbla {

class SceneState {
public:
    enum class Id : int32_t { DAY = 0, NIGHT = 1 };

    virtual ~SceneState() = default;
    Id id = Id::DAY;
    // Seconds left of the current countdown; shared by both states.
    static int32_t countTime;

    virtual void SetCountTime(int32_t countime) { countTime = countime; }
    virtual void OnCollected() {}
    virtual void CheckLights() {}
    virtual bool JudgeWhetherLottery() { return false; }
    virtual void Enter(bool /*isRestore*/) {}
    virtual void Exit() {}
    virtual void AddCountTime(int32_t /*time*/) {}
};

class SceneStateManager {
public:
    using SceneStateEnum = SceneState::Id;

    // nullptr before the first ChangeState.
    static SceneState* CurState();
    static SceneState* PreState();
    // The state object for `state` (created on first use); nullptr for an unknown value.
    static SceneState* GetState(SceneStateEnum state);
    static void ChangeState(SceneStateEnum state, int32_t countTime, bool isRestore);
    static bool IsNight();
    // The count last shown on the hourglass (-1 once a collection ends).
    static int32_t ShownCount();
    static void ResetForTests();
};

}  // namespace tumbla
