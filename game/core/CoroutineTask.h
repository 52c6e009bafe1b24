#pragma once
// A task whose work is a list of steps - waits and actions - run as one
// engine routine on a host component (see Task.h for the life cycle).
//
//   TaskHelper::Create<CoroutineTask>()->Delay(5).Do(a).Execute();  // a runs 5 s later
//   CoroutineTaskExtension::Delay(*this, 0.5f)->Do(b).Execute();  // hosted on this component
//
// Steps run in order: a wait step suspends the routine until its wait is
// over; consecutive action steps run in the same frame. Execute() hands the
// task to the CoroutineTaskManager, which hosts hostless tasks on the
// CoroutineTaskExecutor and starts the routine, whose first steps run inside
// Execute() itself. After the last step the task keeps running until `min`
// real seconds have passed since it started, then finishes.
//
// A task whose host is missing or inactive when it executes stays Executing
// without running; one whose host dies meanwhile never finishes. Both are
// recycled at the next scene unload (ShouldRecycle). Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/core/Routine.h"
#include "game/core/Task.h"

namespace tumbla {

// An engine wait instruction.
using WaitInstruction = std::variant<NextFrame, WaitSeconds, WaitRealSeconds, WaitUntil>;

// One step of a coroutine task (pooled).
class CoroutineTaskStream : public SimpleRecycleItem<CoroutineTaskStream> {
public:
    enum class StreamType { Wait = 0, Action = 1 };
    StreamType streamType = StreamType::Action;
    Routine enumerator;  // the wait, not started until the step is reached
    std::function<void()> action;

    void OnRecycle() override {
        enumerator = Routine();
        action = nullptr;
    }
};

class CoroutineTask : public Task<CoroutineTask> {
public:
    CoroutineTask() = default;
    explicit CoroutineTask(Component* host) { SetBehaviour(host); }

    Component* GetBehaviour() const { return behaviour.Get(); }
    CoroutineTask& SetBehaviour(Component* host);
    CoroutineTask& SetMin(float seconds);
    float GetMin() const { return min; }
    // The running routine (a null handle before it starts and after it ends).
    RoutineHandle GetCoroutine() const { return coroutine; }
    size_t StepCount() const { return streams.size(); }

    // One wait step: game seconds (<= 0 waits one frame).
    CoroutineTask& Delay(float seconds);
    // One wait step waiting each delay in turn; an empty list waits one frame.
    CoroutineTask& Delay(std::vector<float> delays);
    // One wait step running a nested routine to its end.
    CoroutineTask& Delay(Routine enumerator);
    // One wait step running each routine in turn; an empty list waits one frame.
    CoroutineTask& Delay(std::vector<Routine> enumerators);
    CoroutineTask& Delay(WaitInstruction instruction);
    CoroutineTask& Delay(std::vector<WaitInstruction> instructions);
    // One wait step until the predicate is true (checked once per frame; a
    // missing predicate waits one frame).
    template <class F>
        requires std::is_invocable_r_v<bool, F&>
    CoroutineTask& Delay(F&& waitUntil) {
        return DelayUntil(std::function<bool()>(std::forward<F>(waitUntil)));
    }
    CoroutineTask& DelayUntil(std::function<bool()> waitUntil);

    // True when there is no host or its object is not active in the scene.
    bool ShouldRecycle() const;

    CoroutineTask& Execute() override;
    void ExecuteInternal() override;
    void OnRecycle() override;

protected:
    void AddWork(Action action) override;

private:
    void AddWait(Routine wait);
    static Routine StepRoutine(std::shared_ptr<CoroutineTask> self, uint64_t run);
    bool IsRun(uint64_t r) const { return run == r && status() == TaskStatus::Executing; }

    ComponentRef<Component> behaviour;
    RoutineHandle coroutine;
    std::vector<std::shared_ptr<CoroutineTaskStream>> streams;
    float min = 0.0f;
    uint64_t run = 0;  // bumped at every recycle: a routine of an earlier use stops
};

}  // namespace tumbla
