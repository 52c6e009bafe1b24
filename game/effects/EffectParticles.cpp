/*
 * Restarts the self-starting particle systems of an object tree.
 */
#include "game/effects/EffectParticles.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/graphics/ParticleSystem.h"

namespace tumbla {

void RestartParticles(GameObject& root) {
    std::vector<ParticleSystem*> systems;
    root.GetComponentsInChildren(systems);
    for (ParticleSystem* ps : systems) {
        if (!ps->playOnAwake) continue;
        // Clearing first removes particles left over from the previous run, which would otherwise
        // mix with the new ones.
        ps->Clear();
        ps->Play();
    }
}

}  // namespace tumbla
