/*
 * Computes where UI objects lie on the canvas by composing frames from the root canvas downwards.
 * ChildFrame is the single step from parent to child; FrameOf repeats it along an object's
 * ancestor chain, and UiRect turns the result into a rectangle. The current layout is one static
 * value behind UiScreen, used when a caller passes none.
 */
#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace tumbla {
namespace {

CanvasLayout& CurrentLayout() {
    static CanvasLayout layout;
    return layout;
}

}  // namespace

CanvasRect CanvasRect::Intersect(const CanvasRect& o) const {
    glm::vec2 lo = glm::max(min, o.min);
    glm::vec2 hi = glm::min(Max(), o.Max());
    CanvasRect r;
    r.min = lo;
    // Clamping each axis at zero keeps disjoint rectangles from getting a negative size.
    r.size = glm::max(hi - lo, glm::vec2(0.0f));
    return r;
}

CanvasRect UiFrame::Rect() const {
    glm::vec2 a = ToCanvas(local.min);
    glm::vec2 b = ToCanvas(local.min + local.size);
    CanvasRect r;
    r.min = glm::min(a, b);  // a negative scale mirrors the rectangle
    r.size = glm::abs(b - a);
    return r;
}

UiFrame RootCanvasFrame(glm::vec2 canvasSize) {
    UiFrame f;
    f.local.min = glm::vec2(0.0f);
    f.local.size = canvasSize;
    return f;
}

// The child's local space has its pivot at zero, so scale acts about the pivot. In an unscaled
// parent starting at 0, a child at min 10, size 20, pivot 0.5 gets origin 20 and local min -10,
// which maps back to 10.
UiFrame ChildFrame(const UiFrame& parent, const GameObject& child) {
    const Transform& t = child.transform;
    const glm::vec2 offset(t.LocalPosition().x, t.LocalPosition().y);
    const glm::vec2 scale(t.LocalScale().x, t.LocalScale().y);
    UiFrame f;
    f.scale = parent.scale * scale;
    if (const RectTransform* rt = child.Rect()) {
        const RectTransform::Rect r = rt->Compute(parent.local);
        const glm::vec2 pivotPoint = r.min + rt->pivot * r.size + offset;
        f.origin = parent.ToCanvas(pivotPoint);
        f.local.size = r.size;
        f.local.min = -rt->pivot * r.size;
    } else {
        f.origin = parent.ToCanvas(offset);
        // Keeps the parent's rectangle numbers, so with no offset and unit scale the child covers
        // its parent exactly.
        f.local = parent.local;
    }
    return f;
}

// Disabled canvases count too, both on the object and above it.
bool IsRootCanvas(const GameObject& object) {
    const Canvas* c = object.GetComponent<Canvas>();
    if (!c) return false;
    for (const Transform* p = object.transform.Parent(); p; p = p->Parent()) {
        if (p->Owner().GetComponent<Canvas>()) return false;
    }
    return true;
}

UiFrame FrameOf(const GameObject& object, const CanvasLayout& layout) {
    // The chain from the outermost canvas (or the tree root) down to the object.
    std::vector<const GameObject*> chain;
    for (const Transform* t = &object.transform; t; t = t->Parent()) {
        chain.push_back(&t->Owner());
        // Stops at the outermost canvas, since a nested one fails this test; without a canvas the
        // chain runs to the tree root.
        if (IsRootCanvas(t->Owner())) break;
    }
    UiFrame frame = RootCanvasFrame(layout.size);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // A root canvas is the starting frame itself, so its own transform is ignored. A tree root
        // without a canvas is placed like a child of the full canvas.
        if (it == chain.rbegin() && IsRootCanvas(**it)) continue;
        frame = ChildFrame(frame, **it);
    }
    return frame;
}

CanvasRect UiRect(const GameObject& object, const CanvasLayout& layout) { return FrameOf(object, layout).Rect(); }

CanvasRect UiRect(const GameObject& object) { return UiRect(object, UiScreen::Layout()); }

glm::vec2 CanvasToScreen(glm::vec2 canvasPoint, const CanvasLayout& layout) { return canvasPoint * layout.scale; }

glm::vec2 ScreenToCanvas(glm::vec2 screenPoint, const CanvasLayout& layout) {
    return layout.scale > 0.0f ? screenPoint / layout.scale : screenPoint;
}

const CanvasLayout& UiScreen::Layout() { return CurrentLayout(); }
void UiScreen::SetLayout(const CanvasLayout& layout) { CurrentLayout() = layout; }
void UiScreen::ResetForTests() { CurrentLayout() = CanvasLayout{}; }

}  // namespace tumbla
