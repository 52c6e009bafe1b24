/*
 * Loads sorting fields from JSON and gathers pointers to the `sorting` of sprite, mesh and
 * particle renderers in a subtree, parent before children, so callers can renumber them in place.
 */
#include "engine/graphics/RendererSorting.h"

#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SpriteRenderer.h"

namespace tumbla {

void RendererSorting::Read(const nlohmann::json& f, std::string_view what) {
    fields::ReadString(f, "sortingLayer", sortingLayerName, what);
    fields::ReadInt(f, "sortingOrder", sortingOrder, what);
}

namespace {
void Collect(const GameObject& obj, std::vector<RendererSorting*>& out, IncludeInactive inactive) {
    // Leaves the whole subtree: nothing below an inactive object is active in the hierarchy
    // either.
    if (!obj.ActiveInHierarchy() && inactive == IncludeInactive::No) return;
    for (const auto& c : obj.Components()) {
        // A component marked for destruction can still be in the list; a pointer into it would not
        // stay valid.
        if (c->IsDestroyRequested()) continue;
        if (auto* s = dynamic_cast<SpriteRenderer*>(c.get())) out.push_back(&s->sorting);
        else if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) out.push_back(&m->sorting);
        else if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) out.push_back(&p->sorting);
    }
    for (Transform* child : obj.transform.Children()) Collect(child->Owner(), out, inactive);
}
}  // namespace

void GetSortingsInChildren(const GameObject& root, std::vector<RendererSorting*>& out, IncludeInactive inactive) {
    Collect(root, out, inactive);
}

}  // namespace tumbla
