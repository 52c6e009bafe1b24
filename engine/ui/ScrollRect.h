#pragma once
// A scrolling list: dragging moves the content inside the viewport, the
// content stays clamped so it never leaves a gap at either end, and with
// inertia it keeps gliding after release, slowing down by
// decelerationRate per second.
//
// Template fields: "content" (path, required), "viewport" (path, default:
//   this object), "horizontal" (false), "vertical" (true), "inertia" (true),
//   "decelerationRate" (0.135). Elastic movement is not offered: the content
//   is always clamped.

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/ui/EventInterfaces.h"

namespace tumbla {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    ObjectHandle content;
    ObjectHandle viewport;
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;
    glm::vec2 velocity{0.0f};  // canvas units per second

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void LateUpdate() override;
    void OnDisable() override;

    // Moves the content by `delta` canvas units (on the enabled axes), clamped.
    void ScrollBy(glm::vec2 delta);
    // 1 = top of the content showing, 0 = bottom.
    float VerticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    bool IsDragging() const { return dragging; }

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

private:
    void Clamp();
    bool dragging = false;
    glm::vec2 dragVelocity{0.0f};
};

}  // namespace tumbla
