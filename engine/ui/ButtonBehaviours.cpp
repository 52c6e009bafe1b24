/*
 * Turns pointer events into feedback and callbacks: scale changes, overlays, hold timing and tab
 * selection. The down, up, enter and exit handlers keep a little state per component, and the hold
 * timer alone advances in Update. Handlers that start or fire something first ask Acts, while
 * those that undo something run regardless, so a button muted in mid-press still returns to rest.
 * ButtonEffect and ButtonHover may write the scale of the same object, so the first checks who
 * wrote last before restoring it.
 */
#include "engine/ui/ButtonBehaviours.h"

#include <algorithm>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSound.h"

namespace tumbla {
namespace {

// A Selectable on the object that is not interactable, or a canvas group
// above that is not, mutes its behaviours.
bool Acts(const Component& c) {
    // The component's own state comes first. A Selectable on the object then decides alone, and
    // only without one are the canvas groups walked here.
    if (!c.IsActiveAndEnabled()) return false;
    if (const Selectable* s = c.Owner().GetComponent<Selectable>()) return s->IsInteractable();
    return EffectiveGroupState(c.Owner()).interactable;
}

}  // namespace

// ---- ButtonEffect ----------------------------------------------------------

void ButtonEffect::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    if (f.contains("image")) image = context.FindComponent<UiImage>(f.value("image", ""));
    isChangeScale = f.value("isChangeScale", isChangeScale);
    pressScale = f.value("pressScale", pressScale);
}

void ButtonEffect::Awake() {
    if (UiImage* i = image.Get()) i->Owner().SetActive(false);
}

void ButtonEffect::OnPointerDown(PointerEventData&) {
    // A second press while held must not get through: it would record the shrunken scale as the
    // rest scale, so 0.9 would become 0.81 and never return to 1.
    if (!Acts(*this) || down) return;
    down = true;
    if (UiImage* i = image.Get()) i->Owner().SetActive(true);
    if (isChangeScale) {
        // Taken at press time, so a hover scale survives the press: 1.05 shrinks to 0.945 and goes
        // back to 1.05.
        restScale = Owner().transform.LocalScale();
        Owner().transform.SetLocalScale(restScale * pressScale);
    }
}

void ButtonEffect::OnPointerUp(PointerEventData&) { Release(); }

// Reached from both the pointer release and OnDisable; `down` makes the second call do nothing.
void ButtonEffect::Release() {
    if (!down) return;
    down = false;
    if (UiImage* i = image.Get()) i->Owner().SetActive(false);
    // Give the size back only if it is still the pressed one: a ButtonHover on
    // the same object that rescaled it meanwhile (the pointer left or came
    // back while held) owns the size now.
    if (isChangeScale) {
        const glm::vec3 pressed = restScale * pressScale;
        const glm::vec3 now = Owner().transform.LocalScale();
        // All three axes must match, within a tolerance for float rounding. If the pointer left
        // meanwhile, the scale is 1.0 rather than 0.945, so it stays.
        if (glm::all(glm::lessThan(glm::abs(now - pressed), glm::vec3(1e-4f))))
            Owner().transform.SetLocalScale(restScale);
    }
}

// ---- ButtonHover -----------------------------------------------------------

void ButtonHover::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    if (f.contains("target")) target = context.FindHandle(f.value("target", ""));
}

void ButtonHover::OnPointerEnter(PointerEventData&) {
    if (Acts(*this)) SetScale(kHoverScale);
}

// No Acts check here: a button muted while hovered would otherwise stay enlarged.
void ButtonHover::OnPointerExit(PointerEventData&) { SetScale(1.0f); }

// Writes an absolute scale with z at 1 instead of multiplying, so repeated calls cannot build up,
// but a target's own scale other than 1 is lost.
void ButtonHover::SetScale(float s) {
    GameObject* t = target ? target.Get() : &Owner();
    if (t) t->transform.SetLocalScale(glm::vec3(s, s, 1.0f));
}

// ---- ButtonLongPress -------------------------------------------------------

void ButtonLongPress::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    holdTime = f.value("holdTime", holdTime);
    isRepeat = f.value("isRepeat", isRepeat);
    acc = f.value("acc", acc);
    repeatRate = f.value("repeatRate", repeatRate);
    minRate = f.value("minRate", minRate);
    factor = f.value("factor", factor);
}

void ButtonLongPress::OnPointerDown(PointerEventData&) {
    if (!Acts(*this)) return;
    holding = true;
    fired = false;
    held = 0.0f;
    sinceFire = 0.0f;
    // Each hold starts again at the full interval, whatever speed the previous one reached.
    interval = repeatRate;
}

void ButtonLongPress::Update() {
    if (!holding) return;
    const float dt = Time::UnscaledDeltaTime();
    held += dt;
    if (!fired) {
        if (held < holdTime) return;
        fired = true;
        // The overshoot counts towards the first repeat: firing at 0.52 s with a holdTime of 0.5
        // leaves 0.02 s already elapsed.
        sinceFire = held - holdTime;
        Fire(true);
        return;
    }
    if (!isRepeat) return;
    sinceFire += dt;
    // A repeat rate of 0 would fire forever within one frame.
    const float floor = std::max(minRate, 0.01f);
    // A long frame can owe several repeats. `holding` is tested again each time because the action
    // may disable this component. With the defaults the intervals run 0.2, 0.18, 0.16 and so on
    // down to 0.05; the lower bound applies even without `acc`.
    while (holding && sinceFire >= std::max(interval, floor)) {
        sinceFire -= std::max(interval, floor);
        Fire(true);
        if (acc) interval = std::max(floor, interval - factor);
    }
}

void ButtonLongPress::OnPointerUp(PointerEventData& data) {
    if (!holding) return;
    holding = false;
    if (fired) {
        // The EventSystem passes its own press record by reference and reads this flag right after
        // the release handlers, before it sends the click.
        data.used = true;  // the release after a long press is not a click
        return;
    }
    if (Acts(*this)) Fire(false);
}

void ButtonLongPress::OnPointerExit(PointerEventData&) { holding = false; }

void ButtonLongPress::Fire(bool longPress) {
    UiSound::Play(kSound);
    if (action) action(longPress);
}

// ---- press / release events ------------------------------------------------

void ButtonPressDown::OnPointerDown(PointerEventData&) {
    if (Acts(*this)) onPress.Invoke();
}

// The release goes to the object that took the press, so this needs a pointer-down or click
// handler on the same object to be called.
void ButtonPressUp::OnPointerUp(PointerEventData&) {
    if (Acts(*this)) onRelease.Invoke();
}

// ---- ToggleMenu ------------------------------------------------------------

void ToggleMenu::Start() {
    // Guards against adding the listeners twice, which would call Select twice per click.
    if (bound) return;
    bound = true;
    int index = 0;
    for (Transform* child : Owner().transform.Children()) {
        Button* b = child->Owner().GetComponent<Button>();
        if (!b) continue;
        const ComponentRef<ToggleMenu> self = ComponentRef<ToggleMenu>::From(this);
        // The weak reference lets a button outlive the menu. `index` counts only children with a
        // Button, so a label placed first does not shift the tabs.
        b->onClick.AddListener([self, index] {
            if (ToggleMenu* m = self.Get()) m->Select(index);
        });
        ++index;
    }
}

void ToggleMenu::Select(int index) {
    if (index == selected) return;
    const int previous = selected;
    // Stored before the callback, so Selected() already gives the new tab there and selecting the
    // same tab again from inside it ends at once.
    selected = index;
    if (onSelect) onSelect(index, previous);
}

void RegisterButtonBehaviours() {
    ComponentRegistry::Register<ButtonEffect>("ButtonEffect");
    ComponentRegistry::Register<ButtonHover>("ButtonHover");
    ComponentRegistry::Register<ButtonLongPress>("ButtonLongPress");
    ComponentRegistry::Register<ButtonPressDown>("ButtonPressDown");
    ComponentRegistry::Register<ButtonPressUp>("ButtonPressUp");
    ComponentRegistry::Register<ToggleMenu>("ToggleMenu");
}

}  // namespace tumbla
