/*
 * Flattens the UI tree into UiDraw records. Collect stores the layout in UiScreen and hands a
 * DrawVisitor to WalkUi, which calls back for each object; the visitor appends draws as it is
 * called, so list order is walk order. Mask callbacks add push and pop records around the
 * children's draws. The vector is only appended to, so emptying it between frames is up to the
 * caller.
 */
#include "engine/ui/UiCollector.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSprites.h"
#include "engine/ui/UiTree.h"

namespace tumbla {
namespace {

class DrawVisitor final : public UiVisitor {
public:
    explicit DrawVisitor(std::vector<UiDraw>& drawList) : out(drawList) {}

    void Visit(const UiNode& node) override {
        const GameObject& object = *node.object;
        // A Mask with showMaskGraphic off hides every graphic on its own object, text included.
        // Its children still draw, since the walk visits them separately.
        if (const Mask* m = object.GetComponent<Mask>(); m && m->Enabled() && !m->showMaskGraphic) return;
        for (const auto& c : object.Components()) {
            if (!c->Enabled() || c->IsDestroyRequested()) continue;
            if (auto* image = dynamic_cast<const UiImage*>(c.get())) {
                AddImage(node, *image);
            } else if (auto* text = dynamic_cast<const UiText*>(c.get())) {
                AddText(node, *text);
            }
        }
    }
    void BeginMask(const UiNode&, const CanvasRect& clip) override {
        UiDraw d;
        d.kind = UiDrawKind::PushMask;
        d.rect = clip.AsVec4();
        out.push_back(std::move(d));
    }
    void EndMask(const UiNode&) override {
        UiDraw d;
        d.kind = UiDrawKind::PopMask;
        out.push_back(std::move(d));
    }

private:
    // Fills the fields that images and text share; on false the caller drops d. Alphas multiply:
    // colour 0.8, tint 0.5 and group 0.5 give 0.2.
    bool Begin(const UiNode& node, const Graphic& g, UiDraw& d) {
        d.color = g.color * g.tint;
        d.color.a *= node.alpha;
        if (d.color.a <= 0.0f) return false;
        // Masks that do not overlap intersect to a zero-size clip, so nothing beneath them is
        // emitted.
        if (node.clipped && (node.clip.size.x <= 0 || node.clip.size.y <= 0)) return false;
        d.rect = node.rect.AsVec4();
        d.rotation = node.rotation;
        d.effect.name = g.material;
        d.effect.params = g.materialParams;
        return true;
    }
    void AddImage(const UiNode& node, const UiImage& image) {
        UiDraw d;
        d.kind = UiDrawKind::Image;
        if (!Begin(node, image, d)) return;
        // Without a sprite the draw is still appended, with d.sprite left at its default.
        if (SpritePtr s = image.GetSprite()) d.sprite = UiSprites::ToRef(*s);
        d.type = image.type;
        d.fillMethod = image.fillMethod;
        d.fillOrigin = image.fillOrigin;
        d.fillAmount = image.fillAmount;
        d.fillClockwise = image.fillClockwise;
        out.push_back(std::move(d));
    }
    void AddText(const UiNode& node, const UiText& text) {
        if (text.text.empty()) return;
        UiDraw d;
        d.kind = UiDrawKind::Text;
        if (!Begin(node, text, d)) return;
        d.text = text.text;
        d.fontSize = text.fontSize;
        d.font = text.font;
        d.align = text.align;
        d.verticalAlign = text.verticalAlign;
        d.wrap = text.wrap;
        d.richText = text.richText;
        d.lineSpacing = text.lineSpacing;
        out.push_back(std::move(d));
    }

    std::vector<UiDraw>& out;
};

}  // namespace

void UiCollector::Collect(World& world, const CanvasLayout& layout, std::vector<UiDraw>& out) {
    // Argument-less UiRect and WorldToCanvasPoint read this layout until the next SetLayout.
    UiScreen::SetLayout(layout);
    DrawVisitor visitor(out);
    WalkUi(world, layout, visitor);
}

}  // namespace tumbla
