#pragma once
// Sorting layer and order of a see-through renderer (SpriteRenderer,
// MeshRenderer, ParticleSystem each carry one as `sorting`). Fields of those
// components: "sortingLayer" (name, default "Default"), "sortingOrder" (int).
// Effects renumber orders (TNAutoSortLayer) so a prefab's parts keep their
// relative order wherever it is placed.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/GameObject.h"

namespace tumbla {

struct RendererSorting {
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    // Reads "sortingLayer" and "sortingOrder"; malformed values are logged and kept.
    void Read(const nlohmann::json& fields, std::string_view what);
};

// The sorting of every renderer on `root` and below, in tree order.
void GetSortingsInChildren(const GameObject& root, std::vector<RendererSorting*>& out,
                           IncludeInactive inactive = IncludeInactive::No);

}  // namespace tumbla
