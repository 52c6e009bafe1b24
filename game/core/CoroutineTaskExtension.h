#pragma once
// Coroutine tasks hosted on a given component, taken from the pool and
// named after the host's object. The caller adds steps and executes them.

#include <functional>
#include <memory>

#include "game/core/CoroutineTask.h"

namespace tumbla::CoroutineTaskExtension {

// One nested-routine wait; name "<host>_enumerator".
std::shared_ptr<CoroutineTask> Delay(Component& self, Routine enumerator);
// One instruction wait; name "<host>_yieldInstruction".
std::shared_ptr<CoroutineTask> Delay(Component& self, WaitInstruction yieldInstruction);
// One delay; name "<host>_delay_<seconds>".
std::shared_ptr<CoroutineTask> Delay(Component& self, float seconds);
// One predicate wait; name "<host>_waitUntil".
std::shared_ptr<CoroutineTask> DelayUntil(Component& self, std::function<bool()> waitUntil);
// No steps; name "<host>".
std::shared_ptr<CoroutineTask> CreatCoroutineTask(Component& self);

}  // namespace tumbla::CoroutineTaskExtension
