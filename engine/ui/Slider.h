#pragma once
// A value between minValue and maxValue set by pressing or dragging along
// the slider's rectangle (left to right, or bottom to top).
//
// Template fields: "minValue" (0), "maxValue" (1), "value" (0),
//   "wholeNumbers" (false), "direction" ("LeftToRight" | "BottomToTop"),
//   "fillRect" (path: its anchorMax follows the value), "handleRect" (path:
//   its anchors follow the value), plus the Selectable fields.

#include "engine/core/Handles.h"
#include "engine/ui/Selectable.h"

namespace tumbla {

class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
public:
    enum class Direction { LeftToRight, BottomToTop };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    ObjectHandle fillRect;
    ObjectHandle handleRect;
    UiEvent<float> onValueChanged;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;

    float Value() const { return value; }
    // Clamped (and rounded with wholeNumbers); notifies when it changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0..1 position of the value between min and max.
    float NormalizedValue() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override { (void)data; }
    void OnDrag(PointerEventData& data) override;

private:
    float Clamp(float v) const;
    void SetFromPointer(glm::vec2 canvasPoint);
    void RefreshVisuals();
    float value = 0.0f;
};

}  // namespace tumbla
