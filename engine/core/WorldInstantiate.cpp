// World: building objects from templates and copying live objects.
#include "engine/base/EngineLog.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace tumbla {

// Creates the object for tmpl, then recurses into its children, so built lists each parent before
// its descendants. Components are not attached here; AttachTemplateComponents adds them from built
// once the tree exists. The pairs in built point into the template, which must therefore outlive
// that second step.
GameObject* World::BuildNode(const ObjectTemplate& tmpl, Transform* parent, Built& built) {
    GameObject& o = CreateObject(tmpl.name, parent);
    o.tag = tmpl.tag;
    o.layer = tmpl.layer;
    o.transform.localPosition = tmpl.position;
    o.transform.localRotation = tmpl.rotation;
    o.transform.localScale = tmpl.scale;
    if (tmpl.rect) o.AddRect() = *tmpl.rect;
    if (!tmpl.active) SetActive(o, false);
    built.emplace_back(&o, &tmpl);
    for (const ObjectTemplate& child : tmpl.children) BuildNode(child, &o.transform, built);
    return &o;
}

// Needs the complete list from BuildNode, and callers keep their batch open until it returns. A
// component of unknown type is logged and left out, while the rest of its object is still set up.
void World::AttachTemplateComponents(const Built& built, const TemplateContext& context) {
    // Attach everything first so references to components of other objects resolve.
    std::vector<std::pair<Component*, const ComponentTemplate*>> made;
    for (const auto& [object, node] : built) {
        for (const ComponentTemplate& ct : node->components) {
            std::unique_ptr<Component> c = ComponentRegistry::Create(ct.type);
            if (!c) {
                EngineLog::Write(LogSeverity::Warning,
                                 "[Template] unknown component type '" + ct.type + "' on '" + object->name + "'");
                continue;
            }
            c->enabled = ct.enabled;
            // Ownership moves to the object; made keeps plain pointers for the second pass.
            made.emplace_back(&AttachComponent(*object, std::move(c)), &ct);
        }
    }
    for (const auto& [component, ct] : made) component->ReadFields(ct->fields, context);
}

GameObject* World::Instantiate(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent) {
    if (!tmpl) return nullptr;
    BeginBatch();
    Built built;
    built.reserve(16);
    GameObject* root = BuildNode(*tmpl, parent, built);
    // Lets a later Instantiate of this object rebuild from the template. BuildNode sets no such
    // link on children, so copying a child on its own goes through CopyNode.
    root->sourceTemplate = tmpl;
    AttachTemplateComponents(built, TemplateContext({root}, false));
    EndBatch();
    return root;
}

// With a source template, the copy is built from that template and only the root values assigned
// below come from the live object. Runtime changes to its components or children are not carried
// over on this path.
GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    BeginBatch();
    GameObject* root;
    if (original.sourceTemplate) {
        Built built;
        root = BuildNode(*original.sourceTemplate, parent, built);
        root->sourceTemplate = original.sourceTemplate;
        root->name = original.name;
        root->tag = original.tag;
        root->layer = original.layer;
        root->transform.localPosition = original.transform.localPosition;
        root->transform.localRotation = original.transform.localRotation;
        root->transform.localScale = original.transform.localScale;
        // Set in both directions, because BuildNode may have left the root inactive while the
        // original has since been activated.
        SetActive(*root, original.activeSelf);
        AttachTemplateComponents(built, TemplateContext({root}, false));
    } else {
        root = CopyNode(original, parent);
    }
    EndBatch();
    return root;
}

// Copies the live state, component by component, and recurses directly, so a child that has its
// own sourceTemplate is still copied from its current state.
GameObject* World::CopyNode(const GameObject& original, Transform* parent) {
    GameObject& o = CreateObject(original.name, parent);
    o.tag = original.tag;
    o.layer = original.layer;
    o.transform.localPosition = original.transform.localPosition;
    o.transform.localRotation = original.transform.localRotation;
    o.transform.localScale = original.transform.localScale;
    if (original.rect) o.AddRect() = *original.rect;
    if (!original.activeSelf) SetActive(o, false);
    for (const auto& c : original.components) {
        if (c->destroyed) continue;
        std::unique_ptr<Component> copy = ComponentRegistry::Copy(*c);
        if (!copy) {
            EngineLog::Write(LogSeverity::Warning, "[World] Instantiate: a component of '" + original.name +
                                                       "' is not a registered copyable type; skipped");
            continue;
        }
        AttachComponent(o, std::move(copy));
    }
    for (Transform* child : original.transform.children) CopyNode(child->Owner(), &o.transform);
    return &o;
}

}  // namespace tumbla
