#pragma once
// The two states of the board's day/night cycle. Both count down through a
// task sequence: for a count of N the sequence shows N-1, N-2, ..., 0 on the
// hourglass one game second apart (the first at once) and runs the state's
// end action one second after showing 0. Main thread only.

#include <cstdint>
#include <memory>

#include "game/bonus/SceneStateManager.h"

namespace tumbla {

class CoroutineTask;

class CountdownSceneState : public SceneState {
public:
    ~CountdownSceneState() override;
    // True while a countdown sequence runs.
    bool IsCounting() const;
    void StopCountdown();

protected:
    // Builds and runs the countdown from `countTime`, recycling the previous one.
    void DoCountTime();
    virtual void OnCountEnd() = 0;

private:
    std::shared_ptr<CoroutineTask> task;
};

class DaySceneState : public CountdownSceneState {
public:
    static constexpr int32_t kCollectSeconds = 60;
    static constexpr int32_t kItemsToCollect = 3;
    static constexpr int32_t kGuideCollectStep = 5;

    DaySceneState() { id = Id::DAY; }

    // Items in the car during the current collection stage (0-3).
    int32_t CollectedNum = 0;

    void OnCollected() override;
    void CheckLights() override;
    bool JudgeWhetherLottery() override;
    void Enter(bool isRestore) override;
    void Exit() override;
    // The collection stage ended: three items (true) or the countdown ran out.
    void OnHandle_CollectResult(bool success);
    // The night is on its way (hint shown, timer or sequence running).
    bool NightPending() const { return nightPending; }

protected:
    void OnCountEnd() override { OnHandle_CollectResult(false); }

private:
    void DoDayCountTime();
    bool nightPending = false;
};

class NightSceneState : public CountdownSceneState {
public:
    static constexpr int32_t kNightSeconds = 45;

    NightSceneState() { id = Id::NIGHT; }

    void OnCollected() override;
    bool JudgeWhetherLottery() override;
    void Enter(bool isRestore) override;
    void Exit() override;
    void AddCountTime(int32_t time) override;

protected:
    void OnCountEnd() override;
};

}  // namespace tumbla
