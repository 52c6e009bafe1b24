/*
 * Reads canvas, group and mask settings from template JSON and works out the group state that
 * applies to an object. A missing key keeps the member's current value, while a present key of the
 * wrong type makes the JSON library throw.
 */
#include "engine/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"

namespace tumbla {

void Canvas::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    sortingOrder = f.value("sortingOrder", sortingOrder);
    const std::string mode = f.value("renderMode", std::string("overlay"));
    if (mode != "overlay")
        EngineLog::Write(LogSeverity::Warning, "ui: canvas render mode " + mode + " drawn as overlay");
}

void CanvasGroup::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    alpha = f.value("alpha", alpha);
    interactable = f.value("interactable", interactable);
    blocksRaycasts = f.value("blocksRaycasts", blocksRaycasts);
    ignoreParentGroups = f.value("ignoreParentGroups", ignoreParentGroups);
}

void Mask::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    showMaskGraphic = f.value("showMaskGraphic", showMaskGraphic);
}

// Walks from the object itself to the root on every call, with nothing cached. Alphas of 0.5 and
// 0.8 on the way give 0.4; with no groups the result is fully opaque and interactive.
GroupState EffectiveGroupState(const GameObject& object) {
    GroupState s;
    for (const Transform* t = &object.transform; t; t = t->Parent()) {
        const CanvasGroup* g = t->Owner().GetComponent<CanvasGroup>();
        // A disabled group is passed over entirely, so its ignoreParentGroups does not stop the
        // walk either.
        if (!g || !g->Enabled()) continue;
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        // Comes after the group's own values are applied: it shuts out its ancestors, not itself.
        if (g->ignoreParentGroups) break;
    }
    return s;
}

}  // namespace tumbla
