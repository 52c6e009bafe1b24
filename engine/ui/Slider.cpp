/*
 * Maps a pointer position to a number and shows it through anchors. A press or drag goes through
 * SetFromPointer to SetValue, which stores the clamped value, refreshes the fill and handle, and
 * notifies if the value changed. Code that must not trigger listeners uses SetValueWithoutNotify,
 * which shares the same path.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/UiLayout.h"

namespace tumbla {

void Slider::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Selectable::ReadFields(f, context);
    minValue = f.value("minValue", minValue);
    maxValue = f.value("maxValue", maxValue);
    wholeNumbers = f.value("wholeNumbers", wholeNumbers);
    // Stored raw; Awake clamps it once the limits are known.
    value = f.value("value", value);
    if (f.value("direction", std::string()) == "BottomToTop") direction = Direction::BottomToTop;
    if (f.contains("fillRect")) fillRect = context.FindHandle(f.value("fillRect", ""));
    if (f.contains("handleRect")) handleRect = context.FindHandle(f.value("handleRect", ""));
}

void Slider::Awake() {
    Selectable::Awake();
    value = Clamp(value);
    RefreshVisuals();
}

float Slider::Clamp(float v) const {
    // std::clamp requires lo <= hi, so the limits are sorted here. A slider with minValue above
    // maxValue still works and runs backwards.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero.
    return maxValue == minValue ? 0.0f : (value - minValue) / (maxValue - minValue);
}

void Slider::SetValueWithoutNotify(float v) {
    value = Clamp(v);
    RefreshVisuals();
}

void Slider::SetValue(float v) {
    const float old = value;
    SetValueWithoutNotify(v);
    // Compared after clamping and rounding: with wholeNumbers, going from 3 to 3.2 stores 3 again
    // and stays silent.
    if (value != old) onValueChanged.Invoke(value);
}

void Slider::RefreshVisuals() {
    const int axis = direction == Direction::LeftToRight ? 0 : 1;
    const float t = NormalizedValue();
    if (GameObject* fill = fillRect.Get(); fill && fill->Rect()) {
        fill->Rect()->anchorMin[axis] = 0.0f;
        fill->Rect()->anchorMax[axis] = t;
    }
    if (GameObject* handle = handleRect.Get(); handle && handle->Rect()) {
        handle->Rect()->anchorMin[axis] = t;
        handle->Rect()->anchorMax[axis] = t;
    }
}

void Slider::SetFromPointer(glm::vec2 p) {
    if (!IsInteractable()) return;
    // The track is the fill's parent area when there is one, else the slider.
    const GameObject* area = &Owner();
    // Anchors are fractions of the parent, so measuring against the fill's parent puts the fill's
    // edge under the pointer.
    if (GameObject* fill = fillRect.Get(); fill && fill->transform.Parent()) area = &fill->transform.Parent()->Owner();
    const CanvasRect r = UiRect(*area);
    const int axis = direction == Direction::LeftToRight ? 0 : 1;
    if (r.size[axis] <= 0) return;
    // On a track starting at 100 and 200 long, a pointer at 150 gives 0.25; limits 0 and 8 then
    // give 2.
    const float t = std::clamp((p[axis] - r.min[axis]) / r.size[axis], 0.0f, 1.0f);
    SetValue(minValue + t * (maxValue - minValue));
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    SetFromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) { SetFromPointer(data.position); }

}  // namespace tumbla
