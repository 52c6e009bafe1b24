#pragma once
// Everything the renderer draws in one frame, as plain data. The scene (or a
// sample, or a test) fills it each frame; the renderer reads it and keeps
// nothing of it but GPU caches (textures by Image id, text by content).
// Transient: pointers and spans in here must outlive the Render() call only.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/base/Image.h"
#include "engine/render/Camera.h"
#include "engine/render/Particles.h"

namespace tumbla {

// A picture inside an image (an atlas sprite). `rect` is in image pixels,
// top-left origin (x, y, width, height); width 0 means the whole image.
// `border` is the nine-slice border in pixels (left, bottom, right, top).
struct SpriteRef {
    ImagePtr image;
    glm::vec4 rect{0.0f};
    glm::vec4 border{0.0f};
};

// Meshes: the built-in shapes have fixed ids; Renderer::AddMesh gives more.
using MeshId = std::uint32_t;
namespace builtin_mesh {
inline constexpr MeshId Box = 1;       // 1x1x1
inline constexpr MeshId Cylinder = 2;  // radius 0.5, height 1, axis +Y
inline constexpr MeshId Plane = 3;     // 1x1 in XZ facing +Y
inline constexpr MeshId Sphere = 4;    // radius 0.5
inline constexpr MeshId Quad = 5;      // 1x1 in XY facing +Z
}  // namespace builtin_mesh

struct Material {
    glm::vec4 color{1.0f};  // alpha < 1 only shows for transparent draws
    ImagePtr texture;       // null: plain colour
    glm::vec2 textureOffset{0.0f};
    glm::vec2 textureScale{1.0f};
    glm::vec3 emissive{0.0f};  // added after lighting
    float specular = 0.0f;     // 0..1 strength of a white highlight (metal coins)
    bool unlit = false;
};

struct MeshDraw {
    MeshId mesh = builtin_mesh::Box;
    Material material;
    glm::mat4 model{1.0f};
};

// Many copies of one mesh with one material (coins, pins). `colors`, when
// not empty, has one tint per model multiplied into the material colour.
struct MeshBatch {
    MeshId mesh = builtin_mesh::Cylinder;
    Material material;
    std::vector<glm::mat4> models;
    std::vector<glm::vec4> colors;
    bool transparent = false;  // sorted as a whole by its first model
};

// A textured quad in the world, drawn with the transparent objects.
struct WorldSprite {
    SpriteRef sprite;
    glm::mat4 model{1.0f};  // the quad is 1x1 in local XY facing +Z before this
    glm::vec4 color{1.0f};
    bool billboard = false;  // face the camera, keep the model's position and scale
};

enum class BlendMode { Alpha, Additive };

struct ParticleDraw {
    std::span<const Particle> particles;
    SpriteRef sprite;  // empty: a soft round dot
    BlendMode blend = BlendMode::Alpha;
};

struct DirectionalLight {
    glm::vec3 direction{-0.3f, -1.0f, -0.4f};  // the way the light travels
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
};

// A named effect shader and its inputs (uniform name -> value). Known names:
// "" (default), "Gray", "UI/Unlit/Flowlight" (inputs "_FlowlightColor",
// "_Power", "_MoveSpeed", "_LargeWidth", "_LittleWidth", "_SkewRadio",
// "_Lengthlitandlar", "_MoveTime", "_WidthRate", "_HeightRate", "_XOffset",
// "_YOffset"; scalars in .x; the last four, the sprite's rect inside its
// texture with y from the top, are filled from the sprite when absent) and "UI/RoundHole" (inputs "_Origin" =
// hole centre in pixels from the screen centre, radius in .z; "_Color" = tint). Unknown names fall back to
// the default shader with one warning.
struct EffectParam {
    std::string name;
    glm::vec4 value{0.0f};
};

struct Effect {
    std::string name;
    std::vector<EffectParam> params;
};

enum class UiImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Fill origins: Horizontal 0 = left, 1 = right; Vertical 0 = bottom, 1 = top;
// Radial360 0 = bottom, 1 = right, 2 = top, 3 = left.
enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
enum class FontFace { Sans, Japanese };

enum class UiDrawKind { Image, Text, PushMask, PopMask };

// One UI element in canvas units: origin bottom-left of the canvas, y up.
// The canvas is the reference 750x1334 scaled to fit the window (see
// CanvasLayout). `color.a` already includes every group alpha above it.
struct UiDraw {
    UiDrawKind kind = UiDrawKind::Image;
    glm::vec4 rect{0.0f};   // x, y, width, height
    float rotation = 0.0f;  // degrees counter-clockwise about the rect centre
    glm::vec4 color{1.0f};
    Effect effect;

    // Image
    SpriteRef sprite;  // empty image: white
    UiImageType type = UiImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;

    // Text (rich-text markup unless richText is false)
    std::string text;
    float fontSize = 28.0f;  // canvas units
    FontFace font = FontFace::Sans;
    HorizontalAlign align = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.0f;
};

struct RenderFrame {
    Camera camera;
    DirectionalLight light;
    glm::vec3 ambient{0.35f};
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;  // depth-sorted back to front by the renderer
    std::vector<MeshBatch> batches;
    std::vector<WorldSprite> sprites;
    std::vector<ParticleDraw> particles;
    std::vector<UiDraw> ui;  // painter's order
};

// The canvas for a drawable size: the reference size scaled uniformly to fit
// inside, and the canvas extended on the longer axis so it covers the window.
struct CanvasLayout {
    float scale = 1.0f;               // pixels per canvas unit
    glm::vec2 size{750.0f, 1334.0f};  // canvas units covering the whole window
    static CanvasLayout Fit(glm::vec2 drawable, glm::vec2 reference = {750.0f, 1334.0f});
};

}  // namespace tumbla
