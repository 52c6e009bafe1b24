#pragma once
// Turns the UI scene into the renderer's draw list.
//
// Called once per frame after the world's frame (the scene renderer does it
// through its UI contributor hook; samples and tests call it directly):
//   std::vector<UiDraw> ui;
//   UiCollector::Collect(world, CanvasLayout::Fit(drawableSize), ui);
// Appends, in painter's order: every enabled Image and Text of every active
// object of every root canvas (canvases by sortingOrder), with colour =
// color x tint x group alpha, the image's material as its effect ("Gray"),
// fills and slicing; a PushMask (canvas rect, nested masks intersected)
// before a RectMask2D/Mask object's children and a PopMask after them.
// Fully transparent draws are left out. Also records `layout` as the
// current UI layout (UiScreen).

#include <vector>

#include "engine/render/RenderFrame.h"

namespace tumbla {

class World;

class UiCollector {
public:
    static void Collect(World& world, const CanvasLayout& layout, std::vector<UiDraw>& out);
};

}  // namespace tumbla
