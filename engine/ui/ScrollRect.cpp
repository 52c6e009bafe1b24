/*
 * Scrolls by changing the content's anchoredPosition. Drags, inertia and
 * SetVerticalNormalizedPosition all go through ScrollBy, which ends in Clamp, so limits are
 * enforced in one place. During a drag OnDrag keeps a smoothed dragVelocity; OnEndDrag hands it to
 * velocity, and LateUpdate glides with it until it decays or Clamp stops it at an edge.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/ui/UiLayout.h"

namespace tumbla {
namespace {

// Canvas units per unit of the content's anchoredPosition.
glm::vec2 ParentScale(const GameObject& content) {
    // anchoredPosition is measured in the parent's space, so the content's own scale is divided
    // out of its frame's scale.
    const UiFrame f = FrameOf(content, UiScreen::Layout());
    const glm::vec3 s = content.transform.LocalScale();
    return {s.x != 0 ? f.scale.x / s.x : 1.0f, s.y != 0 ? f.scale.y / s.y : 1.0f};
}

}  // namespace

void ScrollRect::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    if (f.contains("content")) content = context.FindHandle(f.value("content", ""));
    else EngineLog::Write(LogSeverity::Warning, "ui: ScrollRect without content");
    if (f.contains("viewport")) viewport = context.FindHandle(f.value("viewport", ""));
    horizontal = f.value("horizontal", horizontal);
    vertical = f.value("vertical", vertical);
    inertia = f.value("inertia", inertia);
    decelerationRate = f.value("decelerationRate", decelerationRate);
}

void ScrollRect::ScrollBy(glm::vec2 delta) {
    GameObject* c = content.Get();
    if (!c || !c->Rect()) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    const glm::vec2 s = ParentScale(*c);
    // Converts canvas units to the parent's: a delta of 30 under a parent scale of 1.5 moves the
    // content by 20.
    c->Rect()->anchoredPosition += glm::vec2(s.x != 0 ? delta.x / s.x : 0.0f, s.y != 0 ? delta.y / s.y : 0.0f);
    Clamp();
}

void ScrollRect::Clamp() {
    GameObject* c = content.Get();
    if (!c || !c->Rect()) return;
    const GameObject& view = viewport ? *viewport.Get() : Owner();
    const CanvasRect v = UiRect(view), r = UiRect(*c);
    glm::vec2 fix{0.0f};
    // Vertical lists start at the top: content shorter than the view sticks
    // to the top; taller content may not leave a gap at either end.
    if (vertical) {
        // y points up, so Max().y is the top edge. If tall content has its top at 90 in a view
        // ending at 100, fix.y is 10.
        if (r.size.y <= v.size.y) fix.y = v.Max().y - r.Max().y;
        else if (r.Max().y < v.Max().y) fix.y = v.Max().y - r.Max().y;
        else if (r.min.y > v.min.y) fix.y = v.min.y - r.min.y;
    }
    if (horizontal) {
        if (r.size.x <= v.size.x) fix.x = v.min.x - r.min.x;
        else if (r.min.x > v.min.x) fix.x = v.min.x - r.min.x;
        else if (r.Max().x < v.Max().x) fix.x = v.Max().x - r.Max().x;
    }
    if (fix == glm::vec2(0.0f)) return;
    const glm::vec2 s = ParentScale(*c);
    c->Rect()->anchoredPosition += glm::vec2(s.x != 0 ? fix.x / s.x : 0.0f, s.y != 0 ? fix.y / s.y : 0.0f);
    // Hitting an edge ends the glide on that axis only.
    if (fix.x != 0) velocity.x = 0;
    if (fix.y != 0) velocity.y = 0;
}

float ScrollRect::VerticalNormalizedPosition() const {
    const GameObject* c = content.Get();
    if (!c) return 1.0f;
    const GameObject& view = viewport ? *viewport.Get() : Owner();
    const CanvasRect v = UiRect(view), r = UiRect(*c);
    const float range = r.size.y - v.size.y;
    if (range <= 0) return 1.0f;
    // With content 300 high in a view of 100 the range is 200; a content top 50 above the view's
    // gives 0.75.
    return 1.0f - (r.Max().y - v.Max().y) / range;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    const float now = VerticalNormalizedPosition();
    const GameObject* c = content.Get();
    if (!c) return;
    const GameObject& view = viewport ? *viewport.Get() : Owner();
    const float range = UiRect(*c).size.y - UiRect(view).size.y;
    if (range <= 0) return;
    const bool wasVertical = vertical;
    // ScrollBy drops y movement and Clamp skips the axis while vertical is off, so it is switched
    // on for this call.
    vertical = true;
    ScrollBy({0.0f, (now - value) * range});
    vertical = wasVertical;
}

void ScrollRect::LateUpdate() {
    if (dragging || !inertia || velocity == glm::vec2(0.0f)) return;
    const float dt = Time::UnscaledDeltaTime();
    if (dt <= 0) return;
    ScrollBy(velocity * dt);
    // Raising the rate to dt makes the decay independent of frame rate: 0.135 leaves 13.5% of the
    // speed after one second, however many frames that took.
    velocity *= std::pow(decelerationRate, dt);
    if (glm::length(velocity) < 1.0f) velocity = glm::vec2(0.0f);
}

void ScrollRect::OnDisable() {
    // A drag flag left set would keep LateUpdate from gliding after the component is enabled
    // again.
    dragging = false;
    velocity = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
    dragging = true;
    velocity = glm::vec2(0.0f);
    dragVelocity = glm::vec2(0.0f);
}

void ScrollRect::OnDrag(PointerEventData& data) {
    ScrollBy(data.delta);
    const float dt = Time::UnscaledDeltaTime();
    // Averages the running value with the newest sample, so one jerky frame does not decide the
    // release speed: samples of 400 from rest give 200, then 300.
    if (dt > 0) dragVelocity = glm::mix(dragVelocity, data.delta / dt, 0.5f);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging = false;
    velocity = inertia ? dragVelocity : glm::vec2(0.0f);
    if (!horizontal) velocity.x = 0;
    if (!vertical) velocity.y = 0;
}

}  // namespace tumbla
