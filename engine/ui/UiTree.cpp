/*
 * Gathers the enabled outermost canvases, sorts them, then rebuilds and walks one canvas at a
 * time. WalkNode hands inherited state (frame, rotation, group values, clip) down in a UiNode
 * passed by value, so siblings cannot affect each other and nothing has to be restored on the way
 * back up.
 */
#include "engine/ui/UiTree.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"

namespace tumbla {
namespace {

void FindCanvases(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.ActiveInHierarchy()) return;
    // The search ends at the first canvas even if it is disabled, so a disabled canvas hides its
    // whole subtree, nested canvases included.
    if (const Canvas* c = object.GetComponent<Canvas>()) {
        if (c->Enabled()) out.push_back(&object);
        return;  // canvases below belong to this one
    }
    for (Transform* t : object.transform.Children()) FindCanvases(t->Owner(), out);
}

bool IsMask(const GameObject& object) {
    const RectMask2D* r = object.GetComponent<RectMask2D>();
    if (r && r->Enabled()) return true;
    const Mask* m = object.GetComponent<Mask>();
    return m && m->Enabled();
}

// Expects object, frame, rotation and the inherited values to be set; applies the object's own
// group and fills in rect before visiting. Under a 0.5 group, another 0.5 group gives alpha 0.25,
// or 0.5 with ignoreParentGroups.
void WalkNode(UiNode node, UiVisitor& visitor) {
    GameObject& object = *node.object;
    if (const CanvasGroup* g = object.GetComponent<CanvasGroup>(); g && g->Enabled()) {
        if (g->ignoreParentGroups) {
            node.alpha = g->alpha;
            node.interactable = g->interactable;
            node.blocksRaycasts = g->blocksRaycasts;
        } else {
            node.alpha *= g->alpha;
            node.interactable = node.interactable && g->interactable;
            node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
        }
    }
    node.rect = node.frame.Rect();
    visitor.Visit(node);

    const bool mask = IsMask(object);
    // Only the children get the narrowed clip; the mask object itself was visited with the clip
    // from above.
    UiNode childBase = node;
    if (mask) {
        childBase.clip = node.clipped ? node.clip.Intersect(node.rect) : node.rect;
        childBase.clipped = true;
        visitor.BeginMask(node, childBase.clip);
    }
    for (Transform* t : object.transform.Children()) {
        GameObject& child = t->Owner();
        // ActiveSelf is enough here: the canvas was active in the hierarchy, and inactive branches
        // are cut on the way down.
        if (!child.ActiveSelf()) continue;
        UiNode c = childBase;
        c.object = &child;
        c.frame = ChildFrame(node.frame, child);
        c.rotation = node.rotation + glm::degrees(glm::roll(child.transform.LocalRotation()));
        WalkNode(c, visitor);
    }
    if (mask) visitor.EndMask(node);
}

}  // namespace

std::vector<GameObject*> RootCanvases(const World& world) {
    std::vector<GameObject*> out;
    for (Transform* root : world.RootTransforms()) FindCanvases(root->Owner(), out);
    // The canvas lookups cannot be null, because FindCanvases only adds objects that have one.
    std::stable_sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) {
        return a->GetComponent<Canvas>()->sortingOrder < b->GetComponent<Canvas>()->sortingOrder;
    });
    return out;
}

void WalkUi(World& world, const CanvasLayout& layout, UiVisitor& visitor) {
    for (GameObject* canvas : RootCanvases(world)) {
        RebuildLayout(*canvas, layout.size);
        UiNode node;
        node.object = canvas;
        node.frame = RootCanvasFrame(layout.size);
        WalkNode(node, visitor);
    }
}

}  // namespace tumbla
