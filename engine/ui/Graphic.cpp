/*
 * Fills images and texts from template JSON, finds an image's sprite on demand and reports natural
 * sizes for layout. The field readers pass the current member value as the default, so an absent
 * key changes nothing; the image and text readers run the Graphic reader before their own keys. An
 * image holds its sprite both as atlas and name and as a cached pointer, and the resolved flag
 * says whether that pointer answers for the names. Code that changes the names has to clear the
 * flag or set the pointer too.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/render/RichText.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiSprites.h"

namespace tumbla {
namespace {

void Warn(const std::string& what) { EngineLog::Write(LogSeverity::Warning, "ui: " + what); }

}  // namespace

void ReadColorField(const nlohmann::json& fields, const char* key, glm::vec4& out) {
    auto it = fields.find(key);
    if (it == fields.end()) return;
    if (it->is_string()) {
        glm::vec4 c;
        if (ParseColor(it->get<std::string>(), c)) {
            out = c;
        } else {
            Warn(std::string("bad colour in field ") + key);
        }
        return;
    }
    if (it->is_array() && (it->size() == 3 || it->size() == 4)) {
        // Starting at 1 gives a three-number colour full alpha: [1, 0.5, 0] becomes (1, 0.5, 0,
        // 1). Filling a local keeps `out` whole when a later element is not a number.
        glm::vec4 c{1.0f};
        for (size_t i = 0; i < it->size(); ++i) {
            if (!(*it)[i].is_number()) {
                Warn(std::string("bad colour in field ") + key);
                return;
            }
            c[static_cast<int>(i)] = (*it)[i].get<float>();
        }
        out = c;
        return;
    }
    Warn(std::string("bad colour in field ") + key);
}

void Graphic::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    ReadColorField(f, "color", color);
    raycastTarget = f.value("raycastTarget", raycastTarget);
    material = f.value("material", material);
}

void UiImage::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Graphic::ReadFields(f, context);
    atlas = f.value("atlas", atlas);
    spriteName = f.value("sprite", spriteName);
    // Empty stands for an absent key, so the current type stays and nothing is logged.
    const std::string t = f.value("type", std::string());
    if (t == "simple") type = UiImageType::Simple;
    else if (t == "sliced") type = UiImageType::Sliced;
    else if (t == "filled") type = UiImageType::Filled;
    else if (!t.empty()) Warn("unknown image type " + t);
    const std::string m = f.value("fillMethod", std::string());
    if (m == "horizontal") fillMethod = FillMethod::Horizontal;
    else if (m == "vertical") fillMethod = FillMethod::Vertical;
    else if (m == "radial360") fillMethod = FillMethod::Radial360;
    else if (!m.empty()) Warn("unknown fill method " + m);
    fillOrigin = f.value("fillOrigin", fillOrigin);
    fillAmount = f.value("fillAmount", fillAmount);
    fillClockwise = f.value("fillClockwise", fillClockwise);
    // The names may have changed, so the next GetSprite looks them up again.
    resolved = false;
}

// A null result is cached as well, so a missing sprite costs one lookup and not one per call.
SpritePtr UiImage::GetSprite() const {
    if (!resolved) {
        sprite = spriteName.empty() ? nullptr : UiSprites::Get(atlas, spriteName);
        resolved = true;
    }
    return sprite;
}

// Marks the given sprite resolved so that GetSprite returns it without a lookup. Null clears the
// name but keeps the atlas.
void UiImage::SetSprite(SpritePtr value) {
    sprite = std::move(value);
    spriteName = sprite ? sprite->name : std::string();
    if (sprite) atlas = sprite->atlasName;
    resolved = true;
}

void UiImage::SetSprite(const std::string& atlasPath, const std::string& name) {
    atlas = atlasPath;
    spriteName = name;
    resolved = false;
}

glm::vec2 UiImage::PreferredSize(float) const {
    SpritePtr s = GetSprite();
    if (!s) return glm::vec2(0.0f);
    return {float(s->rect.width), float(s->rect.height)};
}

void UiImage::SetNativeSize() {
    RectTransform* rt = Owner().Rect();
    SpritePtr s = GetSprite();
    if (!rt || !s) return;
    // With both anchors at one point the parent's size adds nothing, so sizeDelta alone is the
    // size. The return above leaves the anchors untouched when there is no sprite.
    rt->anchorMax = rt->anchorMin;
    rt->sizeDelta = PreferredSize(0.0f);
}

void UiText::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Graphic::ReadFields(f, context);
    text = f.value("text", text);
    fontSize = f.value("fontSize", fontSize);
    richText = f.value("richText", richText);
    wrap = f.value("wrap", wrap);
    lineSpacing = f.value("lineSpacing", lineSpacing);
    const std::string face = f.value("font", std::string());
    if (face == "japanese") font = FontFace::Japanese;
    else if (face == "sans") font = FontFace::Sans;
    else if (!face.empty()) Warn("unknown font " + face);
    const std::string a = f.value("alignment", std::string());
    if (!a.empty()) {
        // One word sets both axes: "LowerCenter" gives Bottom and Center. The match is exact, and
        // an unlisted spelling leaves both as they were.
        static const struct {
            const char* name;
            VerticalAlign v;
            HorizontalAlign h;
        } table[] = {
            {"UpperLeft", VerticalAlign::Top, HorizontalAlign::Left},
            {"UpperCenter", VerticalAlign::Top, HorizontalAlign::Center},
            {"UpperRight", VerticalAlign::Top, HorizontalAlign::Right},
            {"MiddleLeft", VerticalAlign::Middle, HorizontalAlign::Left},
            {"MiddleCenter", VerticalAlign::Middle, HorizontalAlign::Center},
            {"MiddleRight", VerticalAlign::Middle, HorizontalAlign::Right},
            {"LowerLeft", VerticalAlign::Bottom, HorizontalAlign::Left},
            {"LowerCenter", VerticalAlign::Bottom, HorizontalAlign::Center},
            {"LowerRight", VerticalAlign::Bottom, HorizontalAlign::Right},
        };
        bool found = false;
        for (const auto& row : table) {
            if (a == row.name) {
                verticalAlign = row.v;
                align = row.h;
                found = true;
            }
        }
        if (!found) Warn("unknown text alignment " + a);
    }
}

// Rich text is measured from its runs, without the markup, and one fontSize applies to the whole
// string.
glm::vec2 UiText::PreferredSize(float widthForWrap) const {
    std::string plain;
    if (richText) {
        for (const TextRun& run : ParseRichText(text, true)) plain += run.text;
    } else {
        plain = text;
    }
    TextMeasureRequest r;
    r.text = plain;
    r.fontSize = fontSize;
    r.lineSpacing = lineSpacing;
    r.characterSpacing = characterSpacing;
    // With wrap off the offered width is ignored and 0 stands for no wrapping.
    r.wrapWidth = wrap ? widthForWrap : 0.0f;
    return TextMetrics::Measure(r);
}

}  // namespace tumbla
