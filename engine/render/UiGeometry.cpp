/*
 * Turns a UI image draw into a plain triangle list and computes how the canvas fits the drawable.
 * BuildImageGeometry finds the sprite's texture rectangle, lets the image type choose how the rect
 * is cut up, appends the vertices and finally rotates those it added. Canvas y grows upwards while
 * texture v grows downwards, so the bottom of a rect takes the larger v.
 */
#include "engine/render/UiGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

namespace tumbla {

namespace {

// Carries the state shared by the shape functions. `out` may already hold other draws' vertices;
// `first` is the index where this one's begin.
struct Builder {
    const UiDraw& draw;
    glm::vec4 uv;  // u0, v0 (top), u1, v1 (bottom)
    std::vector<UiVertex>& out;
    size_t first;

    // Texture coordinates by linear mapping of a canvas point inside the rect.
    glm::vec2 UvAt(glm::vec2 p) const {
        const glm::vec4& r = draw.rect;
        // A rect without extent maps to its left or bottom edge instead of dividing by zero.
        float fx = r.z != 0.0f ? (p.x - r.x) / r.z : 0.0f;
        float fy = r.w != 0.0f ? (p.y - r.y) / r.w : 0.0f;
        return {uv.x + (uv.z - uv.x) * fx, uv.w + (uv.y - uv.w) * fy};
    }
    void Tri(glm::vec2 a, glm::vec2 ua, glm::vec2 b, glm::vec2 ub, glm::vec2 c, glm::vec2 uc) {
        out.push_back({a, ua, draw.color});
        out.push_back({b, ub, draw.color});
        out.push_back({c, uc, draw.color});
    }
    // Axis-aligned quad from (x0,y0) to (x1,y1) with uvs (u0,vBottom)-(u1,vTop).
    void Quad(float x0, float y0, float x1, float y1, float u0, float vb, float u1, float vt) {
        // Drops empty pieces, such as the cells a sliced sprite has for a zero border.
        if (x1 <= x0 || y1 <= y0) return;
        Tri({x0, y0}, {u0, vb}, {x1, y0}, {u1, vb}, {x1, y1}, {u1, vt});
        Tri({x0, y0}, {u0, vb}, {x1, y1}, {u1, vt}, {x0, y1}, {u0, vt});
    }
};

void Simple(Builder& b) {
    const glm::vec4& r = b.draw.rect;
    b.Quad(r.x, r.y, r.x + r.z, r.y + r.w, b.uv.x, b.uv.w, b.uv.z, b.uv.y);
}

// Cuts rect and texture into a 3 by 3 grid: corners keep their size, with one image pixel per
// canvas unit, while edges and centre stretch.
void Sliced(Builder& b, glm::vec2 imageSize) {
    const glm::vec4& r = b.draw.rect;
    glm::vec4 border = glm::max(b.draw.sprite.border, glm::vec4(0.0f));  // left, bottom, right, top
    // Borders larger than the rect shrink in proportion so the corners meet.
    float sx = border.x + border.z > r.z && border.x + border.z > 0 ? r.z / (border.x + border.z) : 1.0f;
    // Borders of 30 and 30 in a height of 40 are scaled by 2/3 to 20 each. The texture cuts stay
    // unscaled, so the whole corner art is squeezed in.
    float sy = border.y + border.w > r.w && border.y + border.w > 0 ? r.w / (border.y + border.w) : 1.0f;
    float xs[4] = {r.x, r.x + border.x * sx, r.x + r.z - border.z * sx, r.x + r.z};
    float ys[4] = {r.y, r.y + border.y * sy, r.y + r.w - border.w * sy, r.y + r.w};
    float du = imageSize.x > 0 ? 1.0f / imageSize.x : 0.0f;
    float dv = imageSize.y > 0 ? 1.0f / imageSize.y : 0.0f;
    float us[4] = {b.uv.x, b.uv.x + border.x * du, b.uv.z - border.z * du, b.uv.z};
    // Runs from bottom to top like `ys`, so v decreases along the array.
    float vs[4] = {b.uv.w, b.uv.w - border.y * dv, b.uv.y + border.w * dv, b.uv.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            b.Quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
}

// Builds a fan around the centre, for fills strictly between 0 and 1. Angles are in degrees,
// counter-clockwise from the right.
void Radial(Builder& b, float fill) {
    const glm::vec4& r = b.draw.rect;
    glm::vec2 c{r.x + r.z * 0.5f, r.y + r.w * 0.5f};
    float hw = r.z * 0.5f, hh = r.w * 0.5f;
    if (hw <= 0 || hh <= 0) return;
    static const float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
    float start = kStart[std::clamp(b.draw.fillOrigin, 0, 3)];
    float dir = b.draw.fillClockwise ? -1.0f : 1.0f;
    float sweep = fill * 360.0f;
    // Between two corners the rim is one straight edge, so a fan whose spokes
    // stop at the corners is exact.
    std::vector<float> steps{0.0f, sweep};
    float cornerDeg = glm::degrees(std::atan2(hh, hw));
    for (float corner : {cornerDeg, 180.0f - cornerDeg, 180.0f + cornerDeg, 360.0f - cornerDeg}) {
        // Converts a corner's angle to its distance along the sweep; adding 720 keeps fmod's
        // argument positive. In a square filled clockwise from the bottom, the lower left corner
        // at 225 gives 405, hence 45. Corners outside the sweep are left out.
        float s = std::fmod(dir * (corner - start) + 720.0f, 360.0f);
        if (s > 0.0f && s < sweep) steps.push_back(s);
    }
    // The corners are found in angle order, not sweep order, and the fan needs neighbouring spokes
    // next to each other.
    std::sort(steps.begin(), steps.end());
    auto rim = [&](float s) {
        float a = glm::radians(start + dir * s);
        glm::vec2 d{std::cos(a), std::sin(a)};
        float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
        float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        glm::vec2 p0 = rim(steps[i]), p1 = rim(steps[i + 1]);
        b.Tri(c, b.UvAt(c), p0, b.UvAt(p0), p1, b.UvAt(p1));
    }
}

// Crops the sprite instead of squashing it, since the texture coordinates follow the visible part.
void Filled(Builder& b) {
    float fill = std::clamp(b.draw.fillAmount, 0.0f, 1.0f);
    if (fill <= 0.0f) return;
    const glm::vec4& r = b.draw.rect;
    switch (b.draw.fillMethod) {
        case FillMethod::Horizontal: {
            // Origin 1 anchors the fill at the right: a width of 200 filled to 0.25 covers 150 to
            // 200.
            float x0 = b.draw.fillOrigin == 1 ? r.x + r.z * (1.0f - fill) : r.x;
            float x1 = x0 + r.z * fill;
            glm::vec2 uv0 = b.UvAt({x0, r.y}), uv1 = b.UvAt({x1, r.y + r.w});
            b.Quad(x0, r.y, x1, r.y + r.w, uv0.x, uv0.y, uv1.x, uv1.y);
            break;
        }
        case FillMethod::Vertical: {
            // Origin 1 anchors the fill at the top, other values at the bottom.
            float y0 = b.draw.fillOrigin == 1 ? r.y + r.w * (1.0f - fill) : r.y;
            float y1 = y0 + r.w * fill;
            glm::vec2 uv0 = b.UvAt({r.x, y0}), uv1 = b.UvAt({r.x + r.z, y1});
            b.Quad(r.x, y0, r.x + r.z, y1, uv0.x, uv0.y, uv1.x, uv1.y);
            break;
        }
        case FillMethod::Radial360:
            if (fill >= 1.0f)
                Simple(b);
            else
                Radial(b, fill);
            break;
    }
}

}  // namespace

glm::vec4 SpriteUvRect(const SpriteRef& sprite, glm::vec2 imageSize) {
    // Without a usable sprite rect or image size the whole texture is used, which also avoids
    // dividing by zero.
    if (!sprite.image || sprite.rect.z <= 0.0f || sprite.rect.w <= 0.0f || imageSize.x <= 0 ||
        imageSize.y <= 0)
        return {0.0f, 0.0f, 1.0f, 1.0f};
    // A rect at (64, 0) of 32 by 32 in a 128 by 64 image gives (0.5, 0, 0.75, 0.5).
    return {sprite.rect.x / imageSize.x, sprite.rect.y / imageSize.y,
            (sprite.rect.x + sprite.rect.z) / imageSize.x, (sprite.rect.y + sprite.rect.w) / imageSize.y};
}

void BuildImageGeometry(const UiDraw& draw, glm::vec2 imageSize, std::vector<UiVertex>& out) {
    Builder b{draw, SpriteUvRect(draw.sprite, imageSize), out, out.size()};
    switch (draw.type) {
        case UiImageType::Simple:
            Simple(b);
            break;
        case UiImageType::Sliced:
            Sliced(b, imageSize);
            break;
        case UiImageType::Filled:
            Filled(b);
            break;
    }
    if (draw.rotation != 0.0f) {
        glm::vec2 c{draw.rect.x + draw.rect.z * 0.5f, draw.rect.y + draw.rect.w * 0.5f};
        float a = glm::radians(draw.rotation);
        float cs = std::cos(a), sn = std::sin(a);
        // Starts at `first` so that vertices of earlier draws stay put. Positive angles turn
        // counter-clockwise, and texture coordinates are unaffected.
        for (size_t i = b.first; i < out.size(); ++i) {
            glm::vec2 d = out[i].position - c;
            out[i].position = c + glm::vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
        }
    }
}

CanvasLayout CanvasLayout::Fit(glm::vec2 drawable, glm::vec2 reference) {
    CanvasLayout layout;
    if (drawable.x <= 0 || drawable.y <= 0 || reference.x <= 0 || reference.y <= 0) return layout;
    // The smaller ratio keeps the whole reference area visible, and the other axis gains room:
    // 1600 by 1200 over 1280 by 720 gives scale 1.25 and a canvas of 1280 by 960.
    layout.scale = std::min(drawable.x / reference.x, drawable.y / reference.y);
    layout.size = drawable / layout.scale;
    return layout;
}

}  // namespace tumbla
