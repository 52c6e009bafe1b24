#pragma once
// A sprite: a rectangle of an atlas page plus how to place and slice it.
// CPU-side only; the renderer uploads `texture` (keyed by its Image id).

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Image.h"

namespace tumbla {

struct PixelRect {
    int x = 0;  // from the page's left edge
    int y = 0;  // from the page's top edge
    int width = 0;
    int height = 0;
};

struct Sprite {
    std::string atlasName;  // "SpriteAtlas/UIAtlas"
    std::string name;       // "btn_red_162"
    ImagePtr texture;       // the atlas page, shared by every sprite on it
    PixelRect rect;
    glm::vec2 pivot{0.5f, 0.5f};  // normalised, (0, 0) = bottom-left of the sprite
    glm::vec4 border{0.0f};       // nine-slice insets in pixels: left, bottom, right, top

    bool IsSliced() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

// Sprites are immutable once loaded and shared by everyone who shows them.
using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace tumbla
