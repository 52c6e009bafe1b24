#pragma once
// Small behaviours that sit beside a Button (or any raycast-target graphic)
// and give it feedback or extra events. All of them react to the event
// system's pointer events and ignore them while a Selectable on the same
// object is not interactable.
//
// Template fields:
//   ButtonEffect:    "image" (path of the overlay Image shown while pressed),
//                    "isChangeScale" (false), "pressScale" (0.9)
//   ButtonHover:     "target" (path of the graphic to scale; default this object)
//   ButtonLongPress: "holdTime" (0.5), "isRepeat" (false), "acc" (true),
//                    "repeatRate" (0.2), "minRate" (0.05), "factor" (0.02)
//   ButtonPressDown / ButtonPressUp: no fields
//   ToggleMenu:      no fields; the tabs are the children carrying a Button

#include <climits>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UiEvent.h"

namespace tumbla {

class UiImage;

// Shows an overlay image while the pointer holds the button down and, with
// isChangeScale, scales the button by pressScale meanwhile.
class ButtonEffect : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    ComponentRef<UiImage> image;
    bool isChangeScale = false;
    float pressScale = 0.9f;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnDisable() override { Release(); }
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

private:
    void Release();
    bool down = false;
    glm::vec3 restScale{1.0f};
};

// Scales the target to 1.05 while the pointer is over it, back to 1 after.
class ButtonHover : public Component, public IPointerEnterHandler, public IPointerExitHandler {
public:
    static constexpr float kHoverScale = 1.05f;
    ObjectHandle target;  // empty: this object

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void OnDisable() override { SetScale(1.0f); }
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

private:
    void SetScale(float s);
};

// Holding the button for holdTime (real seconds) fires `action(true)`; a
// release before that fires `action(false)` as a plain click. Without
// isRepeat it fires once and the release that follows is not a click (a
// Button on the same object does not see it); with isRepeat it keeps firing,
// every repeatRate seconds, the interval shrinking by `factor` per repeat
// down to minRate when `acc`. Each firing plays "sounds/beat". Leaving the
// button, disabling or destroying it cancels the hold.
class ButtonLongPress : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerExitHandler {
public:
    static constexpr const char* kSound = "sounds/beat";
    float holdTime = 0.5f;
    bool isRepeat = false;
    bool acc = true;
    float repeatRate = 0.2f;
    float minRate = 0.05f;
    float factor = 0.02f;
    // Receives true for a long press (or a repeat), false for a plain click.
    std::function<void(bool longPress)> action;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Update() override;
    void OnDisable() override { holding = false; }
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    bool IsHolding() const { return holding; }

private:
    void Fire(bool longPress);
    bool holding = false;
    bool fired = false;
    float held = 0.0f;
    float sinceFire = 0.0f;
    float interval = 0.0f;
};

class ButtonPressDown : public Component, public IPointerDownHandler {
public:
    UiEvent<> onPress;
    void OnPointerDown(PointerEventData& data) override;
};

class ButtonPressUp : public Component, public IPointerUpHandler {
public:
    UiEvent<> onRelease;
    void OnPointerUp(PointerEventData& data) override;
};

// The child buttons form a tab bar: a click on tab i calls
// onSelect(i, previous) unless tab i is already selected. Before the first
// selection `previous` is INT_MIN.
class ToggleMenu : public Component {
public:
    static constexpr int kNone = INT_MIN;
    std::function<void(int index, int previous)> onSelect;

    void Start() override;
    // Selects tab `index` as a click would (nothing when already selected).
    void Select(int index);
    int Selected() const { return selected; }

private:
    int selected = kNone;
    bool bound = false;
};

// Registers the behaviours under their class names (RegisterUiComponents calls it).
void RegisterButtonBehaviours();

}  // namespace tumbla
