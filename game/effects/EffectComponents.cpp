/*
 * Ties seven type names to component classes, so that a component can be made from its name. The
 * strings are lookup keys and don't follow a class rename; whoever asks for "TNTrigerEffect" must
 * use that exact spelling, with one g.
 */
#include "game/effects/EffectComponents.h"

#include "engine/core/Template.h"
#include "game/effects/TNEffect.h"
#include "game/effects/TNEffectSystem.h"
#include "game/effects/TNImageEffect.h"
#include "game/effects/TNAutoSortLayer.h"
#include "game/effects/TNTrigerEffect.h"
#include "game/effects/UIFlowLightInSA.h"
#include "game/effects/UIParticleScale.h"

namespace tumbla {

void RegisterEffectComponents() {
    ComponentRegistry::Register<TNEffect>("TNEffect");
    ComponentRegistry::Register<TNEffectSystem>("TNEffectSystem");
    ComponentRegistry::Register<TNTrigerEffect>("TNTrigerEffect");
    ComponentRegistry::Register<TNAutoSortLayer>("TNAutoSortLayer");
    ComponentRegistry::Register<UIParticleScale>("UIParticleScale");
    ComponentRegistry::Register<TNImageEffect>("TNImageEffect");
    ComponentRegistry::Register<UIFlowLightInSA>("UIFlowLightInSA");
}

}  // namespace tumbla
