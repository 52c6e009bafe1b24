/*
 * Rescales particle systems in two steps: Awake records the scale and definition of each, and
 * Start writes those records back multiplied by one factor. Start works from the records and not
 * from the live values, so running it again does not compound the factor.
 */
#include "game/effects/UIParticleScale.h"

#include "engine/core/GameObject.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Screen.h"
#include "game/core/ConstStr.h"

namespace tumbla {

float UIParticleScale::ScaleFor(float width, float height) {
    // A screen without area gets the neutral factor. Against a 750 x 1334 reference, 1500 x 1334
    // gives 2.
    if (width <= 0.0f || height <= 0.0f) return 1.0f;
    return (width / height) / (ConstStr::UI_SIZE.x / ConstStr::UI_SIZE.y);
}

void UIParticleScale::Awake() {
    std::vector<ParticleSystem*> found;
    Owner().GetComponentsInChildren(found, IncludeInactive::Yes);
    systems.clear();
    for (ParticleSystem* ps : found) {
        systems.push_back({ComponentRef<ParticleSystem>::From(ps), ps->OwnerTransform().LocalScale(), ps->def});
    }
}

void UIParticleScale::Start() {
    const float k = ScaleFor(Screen::Width(), Screen::Height());
    for (const Remembered& r : systems) {
        ParticleSystem* ps = r.system.Get();
        if (!ps) continue;
        ps->OwnerTransform().SetLocalScale(r.scale * k);
        ParticleSystemDef def = r.def;
        def.startSize *= k;
        def.endSize *= k;
        def.speed *= k;
        def.speedRandom *= k;
        def.gravity *= k;
        ps->SetDef(def);
    }
}

}  // namespace tumbla
