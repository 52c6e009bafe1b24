#pragma once
// Widgets that react to the pointer: the Selectable base (interactable
// flag, colour-tint transition), Button and Toggle.
//
// Template fields:
//   Selectable: "interactable" (true), "targetGraphic" (path, default: the
//     Graphic on this object), "transition" ("ColorTint" | "None"),
//     "normalColor", "highlightedColor", "pressedColor", "disabledColor"
//   Toggle: "isOn" (true), "graphic" (path of the check mark's Graphic)
// A widget acts only when IsInteractable(): its own flag, every CanvasGroup
// above it interactable, and the component active and enabled.

#include "engine/core/Handles.h"
#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UiEvent.h"

#include <glm/vec4.hpp>

namespace tumbla {

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ComponentRef<Graphic> targetGraphic;
    glm::vec4 normalColor{1.0f};
    glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnEnable() override { RefreshTint(); }
    void OnDisable() override;
    void Update() override { RefreshTint(); }

    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }
    bool IsHovered() const { return hovered; }
    void SetInteractable(bool value);

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    // Sets the target graphic's tint from the current state.
    void RefreshTint();

private:
    bool pressed = false;
    bool hovered = false;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;
    void OnPointerClick(PointerEventData& data) override;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    ComponentRef<Graphic> graphic;  // shown while on
    UiEvent<bool> onValueChanged;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    bool IsOn() const { return isOn; }
    // Notifies onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void OnPointerClick(PointerEventData& data) override;

private:
    void RefreshGraphic();
    bool isOn = true;
};

}  // namespace tumbla
