/*
 * Restarts one effect object chosen by index, either on a direct call or when something enters
 * this object's trigger. ReadFields fills the handle list and the enter index, and both routes end
 * in ShowEffect, which does the bounds check.
 */
#include "game/effects/TNTrigerEffect.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "game/effects/EffectParticles.h"

namespace tumbla {

void TNTrigerEffect::ShowEffect(int index) {
    GameObject* effect = index >= 0 && index < static_cast<int>(effects.size()) ? effects[index].Get() : nullptr;
    if (!effect) {
        EngineLog::Write(LogSeverity::Warning, "[TNTrigerEffect] '" + Owner().name + "' has no effect " +
                                                   std::to_string(index));
        return;
    }
    // An effect that is already showing is switched off first, so that switching it on is a real
    // change.
    effect->SetActive(false);
    effect->SetActive(true);
    RestartParticles(*effect);
}

void TNTrigerEffect::OnTriggerEnter(ObjectHandle other, const CollisionInfo& info) {
    (void)other, (void)info;
    if (enterEffect >= 0) ShowEffect(enterEffect);
}

void TNTrigerEffect::ReadFields(const nlohmann::json& fields, const TemplateContext& context) {
    if (fields.contains("effects") && fields["effects"].is_array()) {
        // The old list is dropped only when the field is an array; otherwise the effects set
        // before stay.
        effects.clear();
        for (const auto& path : fields["effects"]) {
            if (!path.is_string()) {
                EngineLog::Write(LogSeverity::Warning, "[TNTrigerEffect] effect paths must be strings");
                continue;
            }
            // A missing object keeps its slot so the indices of the rest hold.
            effects.push_back(context.FindHandle(path.get<std::string>()));
        }
    }
    if (fields.contains("enterEffect") && fields["enterEffect"].is_number_integer()) {
        enterEffect = fields["enterEffect"].get<int>();
    }
}

}  // namespace tumbla
