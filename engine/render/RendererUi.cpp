// The UI pass: the canvas drawn over the 3D pass in painter's order, with
// batching of consecutive draws that share texture, effect and mask.

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/base/EngineLog.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererGpu.h"

namespace tumbla {

namespace {

// Decides the shader program, which uniforms are uploaded per draw, and whether a draw may share a
// batch.
enum class EffectKind { None, Gray, Flowlight, RoundHole };

// An unknown name falls back to None, so the draw still appears through the plain sprite program.
// The insert into warnedEffects succeeds just the first time, which limits the warning to one per
// name rather than one per frame.
EffectKind KindOf(const std::string& name, Renderer::Gpu& gpu) {
    if (name.empty()) return EffectKind::None;
    if (name == "Gray") return EffectKind::Gray;
    if (name == "UI/Unlit/Flowlight") return EffectKind::Flowlight;
    if (name == "UI/RoundHole") return EffectKind::RoundHole;
    if (gpu.warnedEffects.insert(name).second)
        EngineLog::Write(LogSeverity::Warning, "[render] unknown effect \"" + name + "\", drawing it plain");
    return EffectKind::None;
}

// None leaves the switch and takes the sprite program. The pointers are dereferenced unchecked, so
// the programs must exist before the UI pass runs.
ShaderProgram& ProgramOf(EffectKind kind, Renderer::Gpu& gpu) {
    switch (kind) {
        case EffectKind::Gray:
            return *gpu.gray;
        case EffectKind::Flowlight:
            return *gpu.flowlight;
        case EffectKind::RoundHole:
            return *gpu.roundHole;
        case EffectKind::None:
            break;
    }
    return *gpu.sprite;
}

// The first match wins when a name occurs twice. The pointer refers into the effect's own list, so
// it must not outlive the effect.
const glm::vec4* FindParam(const Effect& effect, const char* name) {
    for (const EffectParam& p : effect.params)
        if (p.name == name) return &p.value;
    return nullptr;
}

// Inputs with their defaults; sprite-rect inputs come from the draw's sprite.
void SetEffectUniforms(EffectKind kind, ShaderProgram& p, const UiDraw& d, glm::vec2 imageSize,
                       glm::ivec2 size) {
    // Even single numbers are sent as a vec4 with the value in all four components, so the shaders
    // have to declare these inputs as vec4. glUniform writes to the program in use, hence the
    // caller selects the program first.
    auto set = [&](const char* name, glm::vec4 fallback) {
        const glm::vec4* v = FindParam(d.effect, name);
        glUniform4fv(p.Location(name), 1, glm::value_ptr(v ? *v : fallback));
    };
    if (kind == EffectKind::Flowlight) {
        // The rectangle holds two corners, so the sizes below are differences: corners 0.25 and
        // 0.75 give a rate of 0.5 and an offset of 0.25. A parameter of the same name in the
        // effect still takes precedence.
        glm::vec4 uv = SpriteUvRect(d.sprite, imageSize);
        set("_FlowlightColor", glm::vec4(1.0f));
        set("_Power", glm::vec4(0.8f));
        set("_MoveSpeed", glm::vec4(1.0f));
        set("_LargeWidth", glm::vec4(0.015f));
        set("_LittleWidth", glm::vec4(-0.06f));
        set("_SkewRadio", glm::vec4(-0.72f));
        set("_Lengthlitandlar", glm::vec4(0.15f));
        set("_MoveTime", glm::vec4(0.0f));
        set("_WidthRate", glm::vec4(uv.z - uv.x));
        set("_HeightRate", glm::vec4(uv.w - uv.y));
        set("_XOffset", glm::vec4(uv.x));
        set("_YOffset", glm::vec4(uv.y));
    } else if (kind == EffectKind::RoundHole) {
        set("_Origin", glm::vec4(0.0f));
        set("_Color", glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
        // This is the drawable size in pixels, not in canvas units.
        glUniform2f(p.Location("uViewportSize"), static_cast<float>(size.x), static_cast<float>(size.y));
    }
}

}  // namespace

void Renderer::DrawUi(const RenderFrame& frame, glm::ivec2 size) {
    if (frame.ui.empty()) return;
    CanvasLayout canvas = CanvasLayout::Fit(glm::vec2(size));
    glm::mat4 ortho = glm::ortho(0.0f, canvas.size.x, 0.0f, canvas.size.y, -1.0f, 1.0f);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that blending keeps an opaque target opaque: 0.5 over 1 gives
    // 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA for both would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    Gpu& g = *gpu;
    std::vector<glm::ivec4>& masks = g.masks;  // pixel rects x0, y0, x1, y1
    masks.clear();
    ShaderProgram* current = nullptr;
    const Image* boundImage = nullptr;
    std::vector<SpriteVertex>& batch = g.spriteVertices;
    batch.clear();

    // Draws what has gathered under the current program, texture and scissor box. It has to run
    // before any of these changes, or earlier quads would be drawn with the later state.
    auto flush = [&]() {
        if (!batch.empty()) g.DrawSprites(batch.data(), batch.size(), stats);
        batch.clear();
    };
    auto use = [&](ShaderProgram& p) {
        // The matrix and texture unit stay stored in the program, so they are uploaded only on a
        // switch.
        if (current == &p) return;
        flush();
        current = &p;
        glUseProgram(p.Id());
        glUniformMatrix4fv(p.Location("uMvp"), 1, GL_FALSE, glm::value_ptr(ortho));
        glUniform1i(p.Location("uTexture"), 0);
    };
    auto applyMask = [&]() {
        if (masks.empty()) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        const glm::ivec4& m = masks.back();
        glEnable(GL_SCISSOR_TEST);
        // Masks that don't overlap produce a negative extent, which glScissor rejects while
        // keeping the old box. Clamping to zero clips everything instead.
        glScissor(m.x, m.y, std::max(0, m.z - m.x), std::max(0, m.w - m.y));
    };

    for (const UiDraw& d : frame.ui) {
        switch (d.kind) {
            case UiDrawKind::PushMask: {
                flush();
                // Floor on the low edges and ceil on the high ones widen the mask to whole pixels,
                // so a partly covered edge pixel stays visible.
                glm::ivec4 m{static_cast<int>(std::floor(d.rect.x * canvas.scale)),
                             static_cast<int>(std::floor(d.rect.y * canvas.scale)),
                             static_cast<int>(std::ceil((d.rect.x + d.rect.z) * canvas.scale)),
                             static_cast<int>(std::ceil((d.rect.y + d.rect.w) * canvas.scale))};
                if (!masks.empty()) {  // masks nest: the visible area only shrinks
                    const glm::ivec4& o = masks.back();
                    // Intersection with the parent: 0,0,100,100 and 50,50,200,80 give
                    // 50,50,100,80. Since each entry already includes its parents, applyMask needs
                    // just the top one.
                    m = {std::max(m.x, o.x), std::max(m.y, o.y), std::min(m.z, o.z), std::min(m.w, o.w)};
                }
                masks.push_back(m);
                applyMask();
                continue;
            }
            case UiDrawKind::PopMask:
                flush();
                // A pop without a matching push is ignored; otherwise the enclosing mask comes
                // back into force.
                if (!masks.empty()) masks.pop_back();
                applyMask();
                continue;
            case UiDrawKind::Image:
            case UiDrawKind::Text:
                break;
        }
        // Tested after the switch, so a mask with zero alpha still clips.
        if (d.color.a <= 0.0f) continue;

        UiDraw quad;
        const UiDraw* source = &d;
        if (d.kind == UiDrawKind::Text) {
            ImagePtr image = text->Get(d, canvas.scale);
            if (!image) continue;
            // The text image is rect-wide; it sits in the rect by vertical alignment.
            quad.rect = d.rect;
            // The text image is measured in pixels, so dividing by the scale returns canvas units:
            // 30 pixels at scale 1.5 are 20 units. With y pointing up, a rect at y 100 and height
            // 60 puts that text at 140 for Top, 120 for Middle and 100 otherwise.
            quad.rect.w = static_cast<float>(image->height) / canvas.scale;
            quad.rect.z = static_cast<float>(image->width) / canvas.scale;
            if (d.verticalAlign == VerticalAlign::Top)
                quad.rect.y = d.rect.y + d.rect.w - quad.rect.w;
            else if (d.verticalAlign == VerticalAlign::Middle)
                quad.rect.y = d.rect.y + (d.rect.w - quad.rect.w) * 0.5f;
            // Keep glyphs on whole pixels.
            quad.rect.x = std::round(quad.rect.x * canvas.scale) / canvas.scale;
            quad.rect.y = std::round(quad.rect.y * canvas.scale) / canvas.scale;
            quad.rotation = d.rotation;
            // White with the draw's alpha, so the quad passes on the fade but not the draw's RGB.
            quad.color = glm::vec4(1.0f, 1.0f, 1.0f, d.color.a);
            quad.sprite.image = image;
            quad.effect = d.effect;
            source = &quad;
        }

        EffectKind kind = KindOf(source->effect.name, g);
        ShaderProgram& program = ProgramOf(kind, g);
        const ImagePtr& image = source->sprite.image;
        bool ownBatch = kind == EffectKind::Flowlight || kind == EffectKind::RoundHole;
        // Effects with their own uniforms can't share a batch, because one draw call sees a single
        // set of values. For the rest, a change of texture or program ends the batch, and this
        // must happen before Bind replaces the texture on unit 0.
        if (ownBatch || image.get() != boundImage || current != &program) flush();
        use(program);
        const GpuTexture& tex = g.Bind(image, Wrap::Clamp, stats);
        boundImage = image.get();
        glm::vec2 imageSize(tex.width, tex.height);
        if (kind != EffectKind::None) SetEffectUniforms(kind, program, *source, imageSize, size);

        g.uiVertices.clear();
        // Without an image the white texture is bound, but the geometry is built for a 1x1 image,
        // so the white texture's real size doesn't matter.
        BuildImageGeometry(*source, image ? imageSize : glm::vec2(1.0f), g.uiVertices);
        for (const UiVertex& v : g.uiVertices) batch.push_back({glm::vec3(v.position, 0.0f), v.uv, v.color});
        if (ownBatch) {
            flush();
            boundImage = nullptr;
        }
    }
    flush();
    // Needed even after balanced masks are gone from the list: a push left open would otherwise
    // keep clipping later passes, including glClear.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

}  // namespace tumbla
