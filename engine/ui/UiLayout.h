#pragma once
// Where UI objects are on the canvas, and the conversions the event system,
// the draw-list collector and the automation driver share.
//
// Canvas space: canvas units (reference 750x1334 scaled to fit the window,
// see CanvasLayout), origin bottom-left, y up. A root canvas covers the
// whole canvas. Every other object's rectangle comes from its RectTransform
// inside its parent's rectangle; on top of that the object's Transform
// local position (x, y) moves it and its local scale (x, y) scales it about
// its pivot, children included (panel tweens move and scale that way). An
// object without a RectTransform fills its parent. Rotation is drawn (about
// the rect centre, see UiDraw::rotation) but not used for layout or hits.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Transform.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class GameObject;

struct CanvasRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 Max() const { return min + size; }
    glm::vec2 Center() const { return min + size * 0.5f; }
    // Inclusive of the lower-left edges, exclusive of the upper-right ones.
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    glm::vec4 AsVec4() const { return {min.x, min.y, size.x, size.y}; }
    // The overlap (size zero when there is none).
    CanvasRect Intersect(const CanvasRect& other) const;
    bool operator==(const CanvasRect&) const = default;
};

// How an object's local space maps to the canvas: canvas = origin + scale * p.
// `local` is the object's rectangle in its local space (pivot at 0, 0).
struct UiFrame {
    glm::vec2 origin{0.0f};
    glm::vec2 scale{1.0f};
    RectTransform::Rect local;
    glm::vec2 ToCanvas(glm::vec2 p) const { return origin + scale * p; }
    CanvasRect Rect() const;
};

// The frame of a root canvas for a canvas of `canvasSize` units.
UiFrame RootCanvasFrame(glm::vec2 canvasSize);
// The frame of `child` inside its parent's frame.
UiFrame ChildFrame(const UiFrame& parent, const GameObject& child);
// True when the object is a canvas root: a Canvas with none above it.
bool IsRootCanvas(const GameObject& object);

// The object's rectangle in canvas space for a canvas of layout.size units.
// Layout groups and fitters are applied by the collector and the event
// system each frame; this reads the values they left.
CanvasRect UiRect(const GameObject& object, const CanvasLayout& layout);
// Same with the layout last used by the collector or the event system.
CanvasRect UiRect(const GameObject& object);
// The object's frame (local space to canvas), as UiRect walks it.
UiFrame FrameOf(const GameObject& object, const CanvasLayout& layout);

// Canvas units <-> window pixels (both bottom-left origin).
glm::vec2 CanvasToScreen(glm::vec2 canvasPoint, const CanvasLayout& layout);
glm::vec2 ScreenToCanvas(glm::vec2 screenPoint, const CanvasLayout& layout);

// The layout of the last Collect/Process call (default: the reference
// canvas at scale 1). Main thread.
class UiScreen {
public:
    static const CanvasLayout& Layout();
    static void SetLayout(const CanvasLayout& layout);
    static void ResetForTests();
};

}  // namespace tumbla
