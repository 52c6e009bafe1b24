/*
 * Passes a component's enable and routine requests to its owner's World, which holds the scheduler
 * and delivers the hooks.
 */
#include "engine/core/Component.h"

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tumbla {

Transform& Component::OwnerTransform() const { return owner->transform; }

ObjectHandle Component::OwnerHandle() const { return owner ? owner->Handle() : ObjectHandle{}; }

void Component::SetEnabled(bool value) {
    if (!owner) {
        // Without an owner there is no World to deliver hooks, so only the flag changes.
        enabled = value;
        return;
    }
    owner->GetWorld().SetComponentEnabled(*this, value);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Tick checks this same flag through IsActiveAndEnabled, so a routine accepted without it
    // would be released at the next tick.
    if (!owner || !enableDelivered) {
        EngineLog::Write(LogSeverity::Warning, "[Routine] cannot start a routine on an inactive or disabled host" +
                                                   (owner ? " '" + owner->name + "'" : std::string()));
        return {};
    }
    return owner->GetWorld().Routines().Start(std::move(routine), *this);
}

void Component::StopRoutine(RoutineHandle handle) {
    if (owner) owner->GetWorld().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (owner) owner->GetWorld().Routines().StopAllFor(*this);
}

}  // namespace tumbla
