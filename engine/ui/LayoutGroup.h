#pragma once
// Automatic layout: layout groups place their active children in a row or
// a column, content-size fitters size an object to its content, and layout
// elements override what a child asks for. RebuildLayout applies them; the
// collector and the event system run it on every canvas each frame before
// reading rectangles, so values set in code show up the same frame.
//
// Sizes are canvas units. A child placed by a group gets its anchors set to
// the group's top-left corner (anchorMin = anchorMax = (0, 1)), its
// anchoredPosition set, and its sizeDelta set on the axes the group controls.
//
// Template fields:
//   LayoutElement: "ignoreLayout" (false), "preferredWidth"/"preferredHeight"
//     (-1 = not set)
//   ContentSizeFitter: "horizontalFit"/"verticalFit": "Unconstrained" |
//     "MinSize" | "PreferredSize" (MinSize is treated as PreferredSize: this
//     UI has no separate minimum sizes)
//   HorizontalLayoutGroup / VerticalLayoutGroup: "spacing" (0), "padding"
//     [left, right, top, bottom], "childAlignment" ("UpperLeft" ..
//     "LowerRight"), "childControlWidth", "childControlHeight" (false),
//     "childForceExpandWidth", "childForceExpandHeight" (false)

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace tumbla {

class GameObject;

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float preferredWidth = -1.0f;
    float preferredHeight = -1.0f;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

class ContentSizeFitter : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

class LayoutGroup : public Component {
public:
    float spacing = 0.0f;
    glm::vec4 padding{0.0f};  // left, right, top, bottom
    // Fractions along x (0 left .. 1 right) and down from the top (0 upper .. 1 lower).
    glm::vec2 childAlignment{0.0f, 0.0f};
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    // Axis the children are stacked along: 0 = x (horizontal), 1 = y (vertical).
    virtual int MainAxis() const = 0;

    // The size this group wants for its children (padding included).
    glm::vec2 Preferred(float wrapWidth) const;
    // Places the children inside a rectangle of `size` (this object's size).
    void Arrange(glm::vec2 size) const;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    int MainAxis() const override { return 0; }
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    int MainAxis() const override { return 1; }
};

// What an object asks for in a layout: a LayoutElement's values, else its
// layout group's, else its graphic's (sprite size, text extent wrapped at
// `wrapWidth`, <= 0 unwrapped), else zero.
glm::vec2 PreferredSize(const GameObject& object, float wrapWidth);

// Applies fitters and groups to `root` (a root canvas) and every active
// object below it, parents before children.
void RebuildLayout(GameObject& root, glm::vec2 canvasSize);

}  // namespace tumbla
