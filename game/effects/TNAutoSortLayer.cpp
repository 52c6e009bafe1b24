/*
 * Moves the renderers of one sorting layer up or down as a block when the object is created, or
 * whenever Sort is called. Sorting again without other changes shifts by 0.
 */
#include "game/effects/TNAutoSortLayer.h"

#include <algorithm>
#include <climits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/graphics/RendererSorting.h"

namespace tumbla {

void TNAutoSortLayer::Awake() { Sort(); }

void TNAutoSortLayer::Sort() {
    std::vector<RendererSorting*> all;
    GetSortingsInChildren(Owner(), all, IncludeInactive::Yes);
    std::vector<RendererSorting*> onLayer;
    for (RendererSorting* s : all) {
        if (s->sortingLayerName == layer) onLayer.push_back(s);
    }
    // With nothing on the layer, lowest would stay INT_MAX and give a meaningless shift.
    if (onLayer.empty()) return;
    int lowest = INT_MAX;
    for (const RendererSorting* s : onLayer) lowest = std::min(lowest, s->sortingOrder);
    // Orders 5, 7 and 10 with baseOrder 0 give a shift of -5 and become 0, 2 and 5.
    const int shift = baseOrder - lowest;
    for (RendererSorting* s : onLayer) s->sortingOrder += shift;
}

void TNAutoSortLayer::ReadFields(const nlohmann::json& fields, const TemplateContext& context) {
    (void)context;
    if (fields.contains("layer") && fields["layer"].is_string()) layer = fields["layer"].get<std::string>();
    if (fields.contains("baseOrder") && fields["baseOrder"].is_number_integer()) {
        baseOrder = fields["baseOrder"].get<int>();
    }
}

}  // namespace tumbla
