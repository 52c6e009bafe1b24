/*
 * Sizes and places UI children in two directions. Wanted sizes come up the tree: PreferredSize
 * asks an object's group, whose Preferred sums its children through ChildSize, which may call
 * PreferredSize again. Final rectangles go down: RebuildLayout starts at the canvas, and
 * LayoutNode arranges a node's children, applies each child's fitter, then descends with the
 * resulting frame. The parent must be finished first because a child's group arranges within the
 * size it was just given. Results are written straight into each child's RectTransform.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"

namespace tumbla {
namespace {

// The fallback is the field's current value, so a missing key and an unknown name both leave the
// fitter as it was; only the unknown name logs a warning.
ContentSizeFitter::FitMode ReadFit(const nlohmann::json& f, const char* key, ContentSizeFitter::FitMode fallback) {
    const std::string v = f.value(key, std::string());
    if (v.empty()) return fallback;
    if (v == "Unconstrained") return ContentSizeFitter::FitMode::Unconstrained;
    if (v == "MinSize") return ContentSizeFitter::FitMode::MinSize;
    if (v == "PreferredSize") return ContentSizeFitter::FitMode::PreferredSize;
    EngineLog::Write(LogSeverity::Warning, std::string("ui: unknown fit mode ") + v);
    return fallback;
}

// Preferred and Arrange both filter through this, so the measured size and the placed row cover
// the same children. A disabled LayoutElement has no say: its ignoreLayout is not honoured.
bool Participates(const GameObject& child) {
    if (!child.ActiveSelf() || !child.Rect()) return false;
    const LayoutElement* e = child.GetComponent<LayoutElement>();
    return !(e && e->Enabled() && e->ignoreLayout);
}

// The child's size along both axes as the group sees it: preferred on the
// controlled axes, its own size on the others.
glm::vec2 ChildSize(const LayoutGroup& g, const GameObject& child, float crossWrap) {
    const RectTransform& rt = *child.Rect();
    glm::vec2 size = rt.sizeDelta;
    // A child that fits its own content counts with the size its fitter will give it.
    bool fitW = false, fitH = false;
    if (const ContentSizeFitter* f = child.GetComponent<ContentSizeFitter>(); f && f->Enabled()) {
        fitW = f->horizontalFit != ContentSizeFitter::FitMode::Unconstrained;
        fitH = f->verticalFit != ContentSizeFitter::FitMode::Unconstrained;
    }
    const bool controlW = g.childControlWidth || fitW, controlH = g.childControlHeight || fitH;
    if (controlW || controlH) {
        // Height can depend on width, as with wrapped text, so the wrap width must match the width
        // the child will have: the group's inner width if the group controls it, unwrapped (0) if
        // the child's fitter picks the width, otherwise the child's own width.
        const float wrap = g.childControlWidth ? crossWrap : fitW ? 0.0f : rt.sizeDelta.x;
        const glm::vec2 pref = PreferredSize(child, wrap);
        if (controlW) size.x = pref.x;
        if (controlH) size.y = pref.y;
    }
    return size;
}

}  // namespace

void LayoutElement::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    ignoreLayout = f.value("ignoreLayout", ignoreLayout);
    // Negative means not set, as PreferredSize tests for >= 0, so an explicit 0 is a real override
    // that collapses the axis.
    preferredWidth = f.value("preferredWidth", preferredWidth);
    preferredHeight = f.value("preferredHeight", preferredHeight);
}

void ContentSizeFitter::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    horizontalFit = ReadFit(f, "horizontalFit", horizontalFit);
    verticalFit = ReadFit(f, "verticalFit", verticalFit);
}

void LayoutGroup::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    spacing = f.value("spacing", spacing);
    if (auto it = f.find("padding"); it != f.end()) {
        if (it->is_array() && it->size() == 4) {
            // Stored as x = left, y = right, z = top, w = bottom; the sums x + y and z + w in
            // Preferred and Arrange rely on this order.
            for (int i = 0; i < 4; ++i) padding[i] = (*it)[i].get<float>();
        } else {
            EngineLog::Write(LogSeverity::Warning, "ui: padding wants [left, right, top, bottom]");
        }
    }
    const std::string a = f.value("childAlignment", std::string());
    if (!a.empty()) {
        // The vertical word must open the name, while the horizontal one may stand anywhere after
        // it. "MiddleCenter" gives (0.5, 0.5) and "LowerRight" gives (1, 1).
        const bool upper = a.rfind("Upper", 0) == 0, middle = a.rfind("Middle", 0) == 0, lower = a.rfind("Lower", 0) == 0;
        const bool left = a.find("Left") != std::string::npos, center = a.find("Center") != std::string::npos,
                   right = a.find("Right") != std::string::npos;
        if ((upper || middle || lower) && (left || center || right)) {
            childAlignment = {left ? 0.0f : center ? 0.5f : 1.0f, upper ? 0.0f : middle ? 0.5f : 1.0f};
        } else {
            EngineLog::Write(LogSeverity::Warning, "ui: unknown child alignment " + a);
        }
    }
    childControlWidth = f.value("childControlWidth", childControlWidth);
    childControlHeight = f.value("childControlHeight", childControlHeight);
    childForceExpandWidth = f.value("childForceExpandWidth", childForceExpandWidth);
    childForceExpandHeight = f.value("childForceExpandHeight", childForceExpandHeight);
}

// Adds sizes along the main axis and takes the largest across it. A horizontal group with children
// 100, 50 and 50 wide, spacing 10 and side paddings of 5 wants 200 + 20 + 10 = 230. Without
// participating children the result is the padding alone.
glm::vec2 LayoutGroup::Preferred(float wrapWidth) const {
    const int main = MainAxis(), cross = 1 - main;
    const glm::vec2 pad{padding.x + padding.y, padding.z + padding.w};
    const float innerWrap = wrapWidth > 0 ? std::max(0.0f, wrapWidth - pad.x) : 0.0f;
    glm::vec2 total{0.0f};
    int count = 0;
    for (const Transform* t : OwnerTransform().Children()) {
        const GameObject& child = t->Owner();
        if (!Participates(child)) continue;
        const glm::vec2 s = ChildSize(*this, child, innerWrap);
        total[main] += s[main];
        total[cross] = std::max(total[cross], s[cross]);
        ++count;
    }
    if (count > 1) total[main] += spacing * float(count - 1);
    return total + pad;
}

void LayoutGroup::Arrange(glm::vec2 size) const {
    const int main = MainAxis(), cross = 1 - main;
    const glm::vec2 inner = glm::max(size - glm::vec2{padding.x + padding.y, padding.z + padding.w}, glm::vec2(0.0f));
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};

    std::vector<GameObject*> kids;
    std::vector<glm::vec2> sizes;
    for (Transform* t : OwnerTransform().Children()) {
        GameObject& child = t->Owner();
        if (!Participates(child)) continue;
        kids.push_back(&child);
        sizes.push_back(ChildSize(*this, child, childControlWidth ? inner.x : 0.0f));
    }
    // Needed before the arithmetic below: size() - 1 is unsigned and would wrap around for an
    // empty list.
    if (kids.empty()) return;

    float used = spacing * float(kids.size() - 1);
    for (const glm::vec2& s : sizes) used += s[main];
    // Negative when the children overflow. The alignment then spreads the overflow: -40 with a
    // centred row starts it 20 before the inner edge, while a left or top alignment lets it run
    // off the far end.
    const float extra = inner[main] - used;
    // Force-expand hands the spare room out in equal slots (and to the
    // children's sizes when the group controls them); otherwise the row as a
    // whole is placed by the alignment.
    float slotExtra = 0.0f, start = 0.0f;
    if (expand[main] && extra > 0) {
        // With 300 inside, two children of 100 and spacing 20, extra is 80 and each slot grows by
        // 40 to 140.
        slotExtra = extra / float(kids.size());
    } else {
        start = extra * childAlignment[main];
    }

    // Positions are measured from the group's top-left corner, x right, y down.
    float cursor = (main == 0 ? padding.x : padding.z) + start;
    for (size_t i = 0; i < kids.size(); ++i) {
        RectTransform& rt = *kids[i]->Rect();
        glm::vec2 s = sizes[i];
        float slot = s[main] + slotExtra;
        // A controlled child fills its slot, so the alignment term below becomes zero; an
        // uncontrolled one keeps its size and is aligned within the slot.
        if (control[main]) s[main] = slot;
        // Only controlled children are stretched or limited across the row; others keep their size
        // and may stick out.
        if (control[cross] && expand[cross]) s[cross] = inner[cross];
        else if (control[cross]) s[cross] = std::min(s[cross], inner[cross]);

        glm::vec2 offset;  // top-left corner of the child
        offset[main] = cursor + (slot - s[main]) * childAlignment[main];
        offset[cross] = (cross == 0 ? padding.x : padding.z) + (inner[cross] - s[cross]) * childAlignment[cross];
        cursor += slot + spacing;

        rt.anchorMin = rt.anchorMax = glm::vec2(0.0f, 1.0f);
        // With both anchors on one point the parent's size adds nothing, so sizeDelta is the full
        // size.
        rt.sizeDelta = s;
        // anchoredPosition locates the pivot with y up, hence the negated y. A 100 x 40 child with
        // a centred pivot and offset (10, 20) lands at (60, -40).
        rt.anchoredPosition = {offset.x + rt.pivot.x * s.x, -(offset.y + (1.0f - rt.pivot.y) * s.y)};
        // The layout owns the position: a Transform offset would double it.
        glm::vec3 lp = kids[i]->transform.LocalPosition();
        if (lp.x != 0.0f || lp.y != 0.0f) kids[i]->transform.SetLocalPosition({0.0f, 0.0f, lp.z});
    }
}

// An enabled group hides the object's graphic. The LayoutElement comes last and overrides each
// axis separately, so a fixed width can be combined with a measured height.
glm::vec2 PreferredSize(const GameObject& object, float wrapWidth) {
    glm::vec2 pref{0.0f};
    if (const LayoutGroup* g = object.GetComponent<LayoutGroup>(); g && g->Enabled()) {
        pref = g->Preferred(wrapWidth);
    } else if (const Graphic* gr = object.GetComponent<Graphic>(); gr && gr->Enabled()) {
        pref = gr->PreferredSize(wrapWidth);
    }
    if (const LayoutElement* e = object.GetComponent<LayoutElement>(); e && e->Enabled()) {
        if (e->preferredWidth >= 0) pref.x = e->preferredWidth;
        if (e->preferredHeight >= 0) pref.y = e->preferredHeight;
    }
    return pref;
}

namespace {

void LayoutNode(GameObject& node, const UiFrame& frame) {
    if (const LayoutGroup* g = node.GetComponent<LayoutGroup>(); g && g->Enabled()) g->Arrange(frame.local.size);
    for (Transform* t : node.transform.Children()) {
        GameObject& child = t->Owner();
        if (!child.ActiveSelf()) continue;
        if (RectTransform* rt = child.Rect()) {
            if (const ContentSizeFitter* f = child.GetComponent<ContentSizeFitter>(); f && f->Enabled()) {
                using Fit = ContentSizeFitter::FitMode;
                // The part of the parent covered by the anchors. The rectangle's size is span +
                // sizeDelta, so a child stretched over a 400 wide parent that prefers 150 needs a
                // sizeDelta of -250.
                const glm::vec2 span = frame.local.size * (rt->anchorMax - rt->anchorMin);
                const bool fitW = f->horizontalFit != Fit::Unconstrained;
                const bool fitH = f->verticalFit != Fit::Unconstrained;
                const float currentWidth = span.x + rt->sizeDelta.x;
                const glm::vec2 pref = PreferredSize(child, fitW ? 0.0f : currentWidth);
                if (fitW) rt->sizeDelta.x = pref.x - span.x;
                if (fitH) rt->sizeDelta.y = pref.y - span.y;
            }
        }
        // Must follow the fitter, so that the child's frame is built from its fitted size.
        // Children without a rectangle are still descended into.
        LayoutNode(child, ChildFrame(frame, child));
    }
}

}  // namespace

// The root's own fitter is not applied, since LayoutNode fits children only; its size is the
// canvas size passed in.
void RebuildLayout(GameObject& root, glm::vec2 canvasSize) {
    LayoutNode(root, RootCanvasFrame(canvasSize));
}

}  // namespace tumbla
