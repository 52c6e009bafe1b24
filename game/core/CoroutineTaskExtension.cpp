/*
 * Shortcuts that create a task already bound to a component and holding at most one wait. The
 * Delay and DelayUntil functions build on CreatCoroutineTask, then add the wait and a more telling
 * name. Nothing runs until the caller calls Execute on the result.
 */
#include "game/core/CoroutineTaskExtension.h"

#include "engine/core/GameObject.h"
#include "game/core/TaskHelper.h"
#include "game/foundation/StringExtension.h"

namespace tumbla::CoroutineTaskExtension {

std::shared_ptr<CoroutineTask> CreatCoroutineTask(Component& self) {
    auto task = TaskHelper::Create<CoroutineTask>();
    // Creation can yield nothing; the null is passed on by every function below, so callers must
    // test the result before chaining on it.
    if (!task) return nullptr;
    task->SetBehaviour(&self).Name(self.Owner().name);
    return task;
}

std::shared_ptr<CoroutineTask> Delay(Component& self, Routine enumerator) {
    auto task = CreatCoroutineTask(self);
    if (task) task->Delay(std::move(enumerator)).Name(self.Owner().name + "_enumerator");
    return task;
}

std::shared_ptr<CoroutineTask> Delay(Component& self, WaitInstruction yieldInstruction) {
    auto task = CreatCoroutineTask(self);
    if (task) task->Delay(std::move(yieldInstruction)).Name(self.Owner().name + "_yieldInstruction");
    return task;
}

std::shared_ptr<CoroutineTask> Delay(Component& self, float seconds) {
    auto task = CreatCoroutineTask(self);
    if (task) task->Delay(seconds).Name(StringExtension::Format("{0}_delay_{1}", self.Owner().name, seconds));
    return task;
}

std::shared_ptr<CoroutineTask> DelayUntil(Component& self, std::function<bool()> waitUntil) {
    auto task = CreatCoroutineTask(self);
    if (task) task->DelayUntil(std::move(waitUntil)).Name(self.Owner().name + "_waitUntil");
    return task;
}

}  // namespace tumbla::CoroutineTaskExtension
