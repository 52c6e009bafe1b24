#pragma once
// The drawable UI widgets: Graphic (colour, material, raycast target) and
// its two kinds, UiImage ("Image" in templates) and UiText ("Text").
//
// Template fields (all optional):
//   Graphic: "color" [r,g,b,a] (0-1) or "#RRGGBB[AA]", "raycastTarget" (true),
//            "material" (effect name, e.g. "Gray"; "" = default)
//   Image:   "atlas" ("SpriteAtlas/UIAtlas"), "sprite" (name), "type"
//            ("simple" | "sliced" | "filled"), "fillMethod" ("horizontal" |
//            "vertical" | "radial360"), "fillOrigin" (int), "fillAmount"
//            (0-1), "fillClockwise" (true)
//   Text:    "text", "fontSize" (28), "alignment" ("UpperLeft" ..
//            "MiddleCenter" .. "LowerRight"), "richText" (true), "wrap"
//            (true), "lineSpacing" (1), "font" ("sans" | "japanese")
// The object's tag "NoGray" keeps an image coloured when a tree is grayed
// (see Util::ImageToGray).

#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;
    // Effect shader name the renderer knows ("Gray", "UI/Unlit/Flowlight"), "" for the default.
    std::string material;
    std::vector<EffectParam> materialParams;
    // Multiplied into `color` when drawn; owned by the Selectable transition
    // of a button (normal/hover/pressed/disabled) so `color` stays the
    // designer's colour.
    glm::vec4 tint{1.0f};

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

    // Natural size in canvas units for layout (sprite size, text extent).
    virtual glm::vec2 PreferredSize(float widthForWrap) const { (void)widthForWrap; return glm::vec2(0.0f); }
};

class UiImage : public Graphic {
public:
    std::string atlas = "SpriteAtlas/UIAtlas";
    std::string spriteName;
    UiImageType type = UiImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

    // The sprite, looked up by atlas/name on first use; nothing = white.
    SpritePtr GetSprite() const;
    void SetSprite(SpritePtr value);
    // Looks up `name` in `atlasPath` (nothing found: the image turns white).
    void SetSprite(const std::string& atlasPath, const std::string& name);
    // Resizes the rect to the sprite's pixel size (one pixel = one canvas unit).
    void SetNativeSize();
    glm::vec2 PreferredSize(float widthForWrap) const override;

private:
    mutable SpritePtr sprite;
    mutable bool resolved = false;
};

class UiText : public Graphic {
public:
    std::string text;
    float fontSize = 28.0f;
    FontFace font = FontFace::Sans;
    HorizontalAlign align = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool richText = true;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Extra space between characters in canvas units (TextSpacing); used by
    // layout; the renderer draws characters at their natural advance.
    float characterSpacing = 0.0f;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    glm::vec2 PreferredSize(float widthForWrap) const override;
};

// A component that owns the material its object's graphic shows when it is
// not grayed out (a flow-light sweep). Un-graying asks it to set it back.
class IGraphicMaterialOwner {
public:
    virtual ~IGraphicMaterialOwner() = default;
    virtual void ApplyMaterial(Graphic& graphic) = 0;
};

// Reads a colour field: [r,g,b] / [r,g,b,a] in 0-1, or "#RRGGBB[AA]". Keeps
// `out` and logs when malformed.
void ReadColorField(const nlohmann::json& fields, const char* key, glm::vec4& out);

}  // namespace tumbla
