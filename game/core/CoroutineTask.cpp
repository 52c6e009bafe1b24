/*
 * Builds a task from pooled steps and plays them in one engine routine on a host component. The
 * Delay overloads turn each kind of wait into a Routine and queue it through AddWait, while
 * AddWork queues actions. Execute goes through the manager, which calls back ExecuteInternal to
 * start StepRoutine. Because task objects are reused, each routine remembers the `run` number it
 * was started with and stops acting once OnRecycle has raised it.
 */
#include "game/core/CoroutineTask.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/core/CoroutineTaskManager.h"

namespace tumbla {
namespace {

// Real-time slack so that 120 frames of 1/60 s meet a 2 s minimum.
constexpr double kMinEpsilon = 1e-6;

// The list is taken by value so that the coroutine frame owns it; a reference could dangle after
// the first suspension. The two helpers below do the same.
Routine WaitDelays(std::vector<float> delays) {
    if (delays.empty()) co_await NextFrame{};
    for (float d : delays) co_await WaitSeconds{d};
}

Routine WaitRoutines(std::vector<Routine> routines) {
    if (routines.empty()) co_await NextFrame{};
    for (Routine& r : routines) co_await std::move(r);
}

Routine WaitInstructions(std::vector<WaitInstruction> waits) {
    if (waits.empty()) co_await NextFrame{};
    for (WaitInstruction& w : waits) {
        if (auto* s = std::get_if<WaitSeconds>(&w)) {
            co_await *s;
        } else if (auto* r = std::get_if<WaitRealSeconds>(&w)) {
            co_await *r;
        } else if (auto* u = std::get_if<WaitUntil>(&w); u && u->predicate) {
            // A WaitUntil without a predicate fails this test and falls to the last branch, where
            // it waits one frame like NextFrame.
            co_await *u;
        } else {
            co_await NextFrame{};
        }
    }
}

}  // namespace

CoroutineTask& CoroutineTask::SetBehaviour(Component* host) {
    behaviour = ComponentRef<Component>::From(host);
    return *this;
}

CoroutineTask& CoroutineTask::SetMin(float seconds) {
    min = seconds;
    return *this;
}

// When the pool yields nothing the step is dropped silently and the chain of calls goes on.
void CoroutineTask::AddWait(Routine wait) {
    auto s = PoolHelper::Pop<CoroutineTaskStream>();
    if (!s) return;
    s->streamType = CoroutineTaskStream::StreamType::Wait;
    s->enumerator = std::move(wait);
    streams.push_back(std::move(s));
}

void CoroutineTask::AddWork(Action action) {
    auto s = PoolHelper::Pop<CoroutineTaskStream>();
    if (!s) return;
    s->streamType = CoroutineTaskStream::StreamType::Action;
    s->action = std::move(action);
    streams.push_back(std::move(s));
}

CoroutineTask& CoroutineTask::Delay(float seconds) {
    AddWait(WaitDelays({seconds}));
    return *this;
}
CoroutineTask& CoroutineTask::Delay(std::vector<float> delays) {
    AddWait(WaitDelays(std::move(delays)));
    return *this;
}
CoroutineTask& CoroutineTask::Delay(Routine enumerator) {
    std::vector<Routine> one;
    one.push_back(std::move(enumerator));
    AddWait(WaitRoutines(std::move(one)));
    return *this;
}
CoroutineTask& CoroutineTask::Delay(std::vector<Routine> enumerators) {
    AddWait(WaitRoutines(std::move(enumerators)));
    return *this;
}
CoroutineTask& CoroutineTask::Delay(WaitInstruction instruction) {
    AddWait(WaitInstructions({std::move(instruction)}));
    return *this;
}
CoroutineTask& CoroutineTask::Delay(std::vector<WaitInstruction> instructions) {
    AddWait(WaitInstructions(std::move(instructions)));
    return *this;
}
CoroutineTask& CoroutineTask::DelayUntil(std::function<bool()> waitUntil) {
    AddWait(WaitInstructions({WaitUntil{std::move(waitUntil)}}));
    return *this;
}

bool CoroutineTask::ShouldRecycle() const {
    const Component* host = behaviour.Get();
    return !host || !host->Owner().ActiveInHierarchy();
}

CoroutineTask& CoroutineTask::Execute() {
    // shared_from_this() requires the task to be owned by a shared_ptr already, so a task on the
    // stack cannot be executed.
    if (auto* manager = CoroutineTaskManager::instance()) manager->Execute(shared_from_this());
    return *this;
}

void CoroutineTask::ExecuteInternal() {
    if (status() != TaskStatus::Unexecuted) return;  // a task runs once
    Start();
    Component* host = behaviour.Get();
    if (!host || !host->IsActiveAndEnabled() || status() != TaskStatus::Executing) return;
    const uint64_t thisRun = run;
    const RoutineHandle h = host->StartRoutine(StepRoutine(shared_from_this(), thisRun));
    // The first steps ran inside StartRoutine and may have ended the task.
    if (IsRun(thisRun)) coroutine = h;
}

// `self` keeps the task alive while its routine runs; `run` tells whether the
// task is still the use that started this routine.
Routine CoroutineTask::StepRoutine(std::shared_ptr<CoroutineTask> self, uint64_t run) {
    const double started = Time::RealtimeSinceStartup();
    if (self->streams.empty()) {
        co_await WaitRealSeconds{self->min};
    } else {
        // The run is checked again after every step, as a step may end or recycle the task. The
        // size is also read anew, so steps appended meanwhile are still played.
        for (size_t i = 0; self->IsRun(run) && i < self->streams.size(); ++i) {
            // Holding a reference keeps the step object alive if the task is recycled and its list
            // cleared during the step.
            std::shared_ptr<CoroutineTaskStream> step = self->streams[i];
            if (step->streamType == CoroutineTaskStream::StreamType::Wait) {
                // Moved into this frame because recycling the step resets its enumerator, which
                // would destroy the wait in progress.
                Routine wait = std::move(step->enumerator);
                co_await std::move(wait);
            } else if (step->action) {
                // A copy is called, since the action may recycle its own task; that clears
                // step->action while the callable is still running.
                std::function<void()> action = step->action;
                action();
            }
        }
        // Covers what is left of the minimum: with min = 2 and steps that took 0.5 s, it idles for
        // about 1.5 s more.
        while (self->IsRun(run) && Time::RealtimeSinceStartup() - started + kMinEpsilon < self->min) {
            co_await NextFrame{};
        }
    }
    if (!self->IsRun(run)) co_return;
    // Cleared before Finish(), so that a recycle from there on finds no handle and does not try to
    // stop the routine that is still executing this code.
    self->coroutine = {};
    if (auto* manager = CoroutineTaskManager::instance()) manager->Remove(self.get());
    self->Finish();
}

void CoroutineTask::OnRecycle() {
    Task::OnRecycle();
    // Raised before the routine is stopped, so that IsRun is already false for the old use
    // whatever the calls below set off.
    ++run;
    if (Component* host = behaviour.Get(); host && coroutine.generation != 0) host->StopRoutine(coroutine);
    behaviour = {};
    coroutine = {};
    // The list is emptied before any step goes back to the pool, so code reached from ReturnToPool
    // sees a task without steps.
    std::vector<std::shared_ptr<CoroutineTaskStream>> old = std::move(streams);
    streams.clear();
    for (auto& s : old) s->ReturnToPool();
    if (auto* manager = CoroutineTaskManager::instance()) manager->Remove(this);
}

}  // namespace tumbla
