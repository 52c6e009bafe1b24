#pragma once
// One walk over every active UI object in drawing order, shared by the
// draw-list collector and the event system's raycast.
//
// Order: root canvases by sortingOrder (ties in tree order), then each
// canvas's subtree depth first, children in sibling order. Inactive objects
// and their subtrees are skipped. The walk only reads the tree (layout is
// rebuilt first): visitors must not change it; collect handles and act
// after the walk.

#include <vector>

#include "engine/ui/UiLayout.h"

namespace tumbla {

class World;
class GameObject;

struct UiNode {
    GameObject* object = nullptr;  // valid during the visit only
    UiFrame frame;
    CanvasRect rect;
    float rotation = 0.0f;  // degrees, sum of the local z rotations from the canvas down
    float alpha = 1.0f;     // group alpha
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;  // inside a mask: only `clip` is visible and hittable
    CanvasRect clip;
};

class UiVisitor {
public:
    virtual ~UiVisitor() = default;
    // Each object, before its children.
    virtual void Visit(const UiNode& node) = 0;
    // A mask object's children follow, clipped to `clip` (already
    // intersected with the masks above); EndMask after the last of them.
    virtual void BeginMask(const UiNode& node, const CanvasRect& clip) { (void)node, (void)clip; }
    virtual void EndMask(const UiNode& node) { (void)node; }
};

// The active root canvases in drawing order.
std::vector<GameObject*> RootCanvases(const World& world);

// Rebuilds the layout of every root canvas, then walks them.
void WalkUi(World& world, const CanvasLayout& layout, UiVisitor& visitor);

}  // namespace tumbla
