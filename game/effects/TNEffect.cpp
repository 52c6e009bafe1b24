/*
 * Plays an effect object and hands it back to its pool through a countdown routine. Play ends a
 * running countdown before it starts the next, so at most one is pending. The fields playing and
 * waiting describe that countdown and are reset together by DeInit, by OnDisable and when the time
 * is up.
 */
#include "game/effects/TNEffect.h"

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/framework/ObjectPoolManager.h"
#include "game/effects/EffectParticles.h"

namespace tumbla {

void TNEffect::Play() {
    if (!IsActiveAndEnabled()) {
        EngineLog::Write(LogSeverity::Warning, "[TNEffect] '" + Owner().name + "' played while inactive");
        return;
    }
    DeInit();
    // The name is fixed at the first play, so renaming the object later doesn't change the pool it
    // returns to.
    if (poolName.empty()) poolName = Owner().name;
    playing = true;
    RestartParticles(Owner());
    waiting = StartRoutine(RecycleAfter(timeLength));
}

void TNEffect::DeInit() {
    if (playing) StopRoutine(waiting);
    waiting = {};
    playing = false;
}

bool TNEffect::IsPlaying() const { return playing; }

// The engine stops our routines on disable; the state follows.
void TNEffect::OnDisable() {
    playing = false;
    waiting = {};
}

Routine TNEffect::RecycleAfter(double seconds) {
    co_await WaitSeconds{seconds};
    // The state is cleared before recycling because the code after that call is not reached.
    playing = false;
    waiting = {};
    // Deactivates the object, which stops this routine: nothing may follow.
    ObjectPoolManager::RecycleObj(poolName, &Owner());
}

void TNEffect::ReadFields(const nlohmann::json& fields, const TemplateContext& context) {
    (void)context;
    if (fields.contains("timeLength") && fields["timeLength"].is_number()) {
        timeLength = fields["timeLength"].get<float>();
    }
    if (fields.contains("poolName") && fields["poolName"].is_string()) {
        poolName = fields["poolName"].get<std::string>();
    }
}

}  // namespace tumbla
