#pragma once
// Turns UI image draws into triangles: simple, nine-sliced and filled
// (horizontal, vertical, radial). Pure: no GL.

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderFrame.h"

namespace tumbla {

struct UiVertex {
    glm::vec2 position;  // canvas units
    glm::vec2 uv;        // texture coordinates, v = 0 at the top row of the image
    glm::vec4 color;
};

// Appends triangles (three vertices each) for an Image draw. `imageSize` is
// the texture size in pixels (1x1 for the white texture).
void BuildImageGeometry(const UiDraw& draw, glm::vec2 imageSize, std::vector<UiVertex>& out);

// The sprite's uv rectangle (u0, v0 top-left, u1, v1 bottom-right).
glm::vec4 SpriteUvRect(const SpriteRef& sprite, glm::vec2 imageSize);

}  // namespace tumbla
