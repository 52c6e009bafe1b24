#pragma once
// The task family: chainable sequences of actions and waits.
//
//   TaskHelper::Create<CoroutineTask>()->Delay(5).Do([] { ... }).Execute();
//
// Every task is a pooled object (TaskHelper::Create takes it from the pool
// of its type; 10 made ahead, at most 50 kept). Its life:
//   Unexecuted --Execute--> Executing --Finish--> Done --(autoRecycle)--> pool
//   Executing --Cancel--> Canceled --> pool
// A task back in the pool belongs to the pool: its former owner must not use
// it. Owners that keep a task across uses switch autoRecycle off and return
// it to the pool themselves (ReturnToPool) before taking a new one.
//
// Action chains run in the order the actions were added. A chain may be
// changed or the task recycled from inside one of its own actions; the rest
// of that chain still runs. Status changes are atomic because the runnable
// task finishes on its own thread; everything else is main-thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/foundation/Log.h"
#include "game/foundation/Pool.h"

namespace tumbla {

enum class TaskStatus : int32_t { Unexecuted = 0, Executing = 1, Canceled = 2, Done = 3 };

constexpr std::string_view TaskStatusName(TaskStatus s) {
    switch (s) {
        case TaskStatus::Unexecuted: return "Unexecuted";
        case TaskStatus::Executing: return "Executing";
        case TaskStatus::Canceled: return "Canceled";
        case TaskStatus::Done: return "Done";
    }
    return "Unknown";
}

template <class T>
class ITask {
public:
    virtual ~ITask() = default;
    virtual T& Execute() = 0;
    virtual T& Cancel() = 0;
};

// T is the concrete task type, so chained calls keep it.
template <class T>
class Task : public SimpleRecycleItem<T>, public ITask<T> {
public:
    using Action = std::function<void()>;

    std::string name;

    TaskStatus status() const { return statusValue.load(); }
    bool autoRecycle() const { return autoRecycleFlag; }

    T& Name(std::string value) {
        name = std::move(value);
        return Self();
    }
    template <class... A>
    T& OnStart(A&&... actions) {
        (onStart.emplace_back(std::forward<A>(actions)), ...);
        return Self();
    }
    // The work. A coroutine task turns each action into one step.
    template <class A, class... More>
    T& Do(A&& action, More&&... more) {
        AddWork(Action(std::forward<A>(action)));
        (AddWork(Action(std::forward<More>(more))), ...);
        return Self();
    }
    template <class... A>
    T& OnFinish(A&&... actions) {
        (onFinish.emplace_back(std::forward<A>(actions)), ...);
        return Self();
    }
    template <class... A>
    T& OnCancel(A&&... actions) {
        (onCancel.emplace_back(std::forward<A>(actions)), ...);
        return Self();
    }
    T& AutoRecycle(bool flag) {
        autoRecycleFlag = flag;
        return Self();
    }

    T& Execute() override {
        ExecuteInternal();
        return Self();
    }
    // Only an executing task can be cancelled: its onCancel chain runs and it
    // goes back to its pool. Otherwise a warning and no change.
    T& Cancel() override {
        TaskStatus expected = TaskStatus::Executing;
        if (!statusValue.compare_exchange_strong(expected, TaskStatus::Canceled)) {
            Log::W(TypeOf<T>(), "cancel failed! you can only cancel executing task, current status is {0}",
                   std::string(TaskStatusName(expected)));
            return Self();
        }
        DoCancel();
        return Self();
    }

    virtual void ExecuteInternal() = 0;

    // Taken from the pool.
    void OnShow() override { statusValue = TaskStatus::Unexecuted; }
    // Back in the pool: the chains are cleared; name and autoRecycle stay.
    void OnRecycle() override {
        onStart.clear();
        doAction.clear();
        onFinish.clear();
        onCancel.clear();
    }

protected:
    virtual void DoCancel() {
        Run(onCancel);
        this->ReturnToPool();
    }
    virtual void AddWork(Action action) { doAction.push_back(std::move(action)); }

    void Start() {
        Run(onStart);
        statusValue = TaskStatus::Executing;
    }
    void Do() {
        if (statusValue == TaskStatus::Executing) Run(doAction);
    }
    // Only from Executing: Done, onFinish, then back to the pool when autoRecycle.
    void Finish() {
        TaskStatus expected = TaskStatus::Executing;
        if (!statusValue.compare_exchange_strong(expected, TaskStatus::Done)) return;
        Run(onFinish);
        if (autoRecycleFlag) this->ReturnToPool();
    }

    // By index, one copy at a time: an action may clear the chain (recycling).
    static void Run(std::vector<Action>& chain) {
        for (size_t i = 0; i < chain.size(); ++i) {
            Action a = chain[i];
            if (a) a();
        }
    }

    T& Self() { return static_cast<T&>(*this); }

    std::vector<Action> onStart, doAction, onFinish, onCancel;
    std::atomic<TaskStatus> statusValue{TaskStatus::Unexecuted};
    bool autoRecycleFlag = true;
};

// Runs start, work and finish at once, on the caller's thread.
class SimpleTask : public Task<SimpleTask> {
public:
    void ExecuteInternal() override {
        if (status() != TaskStatus::Unexecuted) return;
        Start();
        Do();
        Finish();
    }
};

}  // namespace tumbla
