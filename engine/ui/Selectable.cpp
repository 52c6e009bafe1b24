/*
 * Turns pointer events into widget state and colour. The handlers only record pressed and hovered;
 * RefreshTint derives the tint from them and from IsInteractable. Because Update also calls it, a
 * change in a CanvasGroup above shows without a pointer event. Button and Toggle check
 * IsInteractable at the click itself, before invoking or flipping anything.
 */
#include "engine/ui/Selectable.h"

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace tumbla {

void Selectable::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    interactable = f.value("interactable", interactable);
    if (f.contains("targetGraphic")) targetGraphic = context.FindComponent<Graphic>(f.value("targetGraphic", ""));
    const std::string t = f.value("transition", std::string());
    if (t == "None") transition = Transition::None;
    else if (t == "ColorTint") transition = Transition::ColorTint;
    else if (!t.empty()) EngineLog::Write(LogSeverity::Warning, "ui: unknown transition " + t);
    ReadColorField(f, "normalColor", normalColor);
    ReadColorField(f, "highlightedColor", highlightedColor);
    ReadColorField(f, "pressedColor", pressedColor);
    ReadColorField(f, "disabledColor", disabledColor);
}

void Selectable::Awake() {
    // Runs after the template fields were read, so a targetGraphic named there wins over the
    // object's own Graphic.
    if (!targetGraphic) targetGraphic = ComponentRef<Graphic>::From(Owner().GetComponent<Graphic>());
}

void Selectable::OnDisable() {
    // Cleared here so that a widget disabled in mid-press does not come back looking pressed or
    // hovered.
    pressed = false;
    hovered = false;
    RefreshTint();
}

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && EffectiveGroupState(Owner()).interactable;
}

void Selectable::SetInteractable(bool value) {
    interactable = value;
    RefreshTint();
}

void Selectable::RefreshTint() {
    Graphic* g = targetGraphic.Get();
    if (!g) return;
    if (transition == Transition::None) {
        // Writes white on each refresh, so a tint set on the target from elsewhere does not last.
        g->tint = glm::vec4(1.0f);
        return;
    }
    // The order is the priority: disabled beats pressed, and pressed beats hovered.
    if (!IsInteractable()) g->tint = disabledColor;
    else if (pressed) g->tint = pressedColor;
    else if (hovered) g->tint = highlightedColor;
    else g->tint = normalColor;
}

void Selectable::OnPointerDown(PointerEventData&) {
    pressed = true;
    RefreshTint();
}
void Selectable::OnPointerUp(PointerEventData&) {
    pressed = false;
    RefreshTint();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    hovered = true;
    RefreshTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    hovered = false;
    RefreshTint();
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Selectable::ReadFields(f, context);
    // Set directly, without notifying; Awake brings the check mark into line.
    isOn = f.value("isOn", isOn);
    if (f.contains("graphic")) graphic = context.FindComponent<Graphic>(f.value("graphic", ""));
}

void Toggle::Awake() {
    Selectable::Awake();
    RefreshGraphic();
}

void Toggle::SetIsOn(bool value) {
    if (value == isOn) return;
    // The state and check mark are updated before the event, so listeners calling IsOn see the new
    // value.
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn = value;
    RefreshGraphic();
}

void Toggle::RefreshGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn);
}

}  // namespace tumbla
