/*
 * Shows a pulsing hint over a button and keeps in a step counter whether it is still owed. An
 * event calls a GuideHints function, which raises the counter through Trigger and calls ShowGuide
 * on the registered button. If no button is registered, the counter stays at 1 and the button's
 * own Start shows the hint later. OnPointerClick ends both paths by hiding the hint and storing 2.
 * The hint subclasses differ in the counter they read and write.
 */
#include "game/tools/GuideButtons.h"

#include <functional>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"

namespace tumbla {

namespace {

void CollectGraphics(GameObject& o, std::vector<ComponentRef<Graphic>>& out) {
    std::vector<Graphic*> found;
    // Inactive children count too, so parts of the hint that are hidden at creation still join the
    // pulse.
    o.GetComponentsInChildren<Graphic>(found, IncludeInactive::Yes);
    for (Graphic* g : found) out.push_back(ComponentRef<Graphic>::From(g));
}

// The pulse: every graphic white, its alpha 1 -> 0 and back.
constexpr float kPulseDelay = 1.0f;
constexpr float kPulseSeconds = 1.0f;

template <class T>
void Trigger(ComponentRef<T> button, int32_t CounterInfo::*step) {
    auto counters = UserData::CounterInfo();
    // The counter is raised before the button is looked up, so a missing button loses nothing. A
    // counter at 1 passes both tests and asks ShowGuide again, which ignores a repeat; 2 stops
    // here.
    if ((*counters).*step == 0) (*counters).*step = 1;
    if ((*counters).*step != 1) return;
    if (T* b = button.Get()) b->ShowGuide();
}

}  // namespace

void GuideHintButton::Awake() {
    GameObject& self = Owner();
    if (Transform* guide = self.transform.FindChild("Guide")) {
        _guideImg = guide->Owner().Handle();
        CollectGraphics(guide->Owner(), _graphics);
        guide->Owner().SetActive(false);
    }
    if (auto* button = self.GetComponent<Button>()) {
        auto me = ComponentRef<GuideHintButton>::From(this);
        button->onClick.AddListener([me] {
            if (GuideHintButton* b = me.Get()) b->OnPointerClick();
        });
    }
}

void GuideHintButton::Start() {
    if (GuideStep() == 1) ShowGuide();
}

// The click listener goes with the button (it holds only a checked reference).
void GuideHintButton::OnDestroy() {
    _tween.Kill();
}

void GuideHintButton::ShowGuide() {
    if (isShowGuiding) return;
    isShowGuiding = true;
    isShowHand = true;
    GameObject* guide = _guideImg.Get();
    if (guide) guide->SetActive(true);
    // A killed pulse can leave the graphics at any alpha, so they begin opaque again; this also
    // replaces their own tint with white.
    for (auto& g : _graphics)
        if (Graphic* graphic = g.Get()) graphic->color = glm::vec4(1.0f);
    // The tween gets its own copy of the checked references, so its callback does not touch this
    // component.
    std::vector<ComponentRef<Graphic>> graphics = _graphics;
    // One pass takes 1 s, so after the first delay the hint fades out and back in 2 s.
    _tween = Tweens::Virtual(1.0f, 0.0f, kPulseSeconds,
                             [graphics](float alpha) {
                                 for (const auto& g : graphics)
                                     if (Graphic* graphic = g.Get()) graphic->color = glm::vec4(1.0f, 1.0f, 1.0f, alpha);
                             })
                 .SetDelay(kPulseDelay)
                 .SetEase(Ease::InCubic)
                 .SetLoops(-1, LoopType::Yoyo);
    if (guide) _tween.SetTarget(guide->Handle());
}

void GuideHintButton::OnPointerClick() {
    if (isShowGuiding) {
        if (GameObject* guide = _guideImg.Get()) guide->SetActive(false);
        _tween.Kill();
        isShowGuiding = false;
    }
    // Runs without a showing hint as well: a player who found the button alone reaches 2, and a
    // later Trigger stops there.
    SetGuideStep(2);
}

// ---- the four hints ----------------------------------------------------------------

void WallButton::Awake() {
    // The override replaces the base Awake, so it has to call it, or the Guide child and the click
    // would not be set up.
    instance = ComponentRef<WallButton>::From(this);
    GuideHintButton::Awake();
}
int32_t WallButton::GuideStep() const { return UserData::CounterInfo()->wallGuideStep; }
void WallButton::SetGuideStep(int32_t step) const { UserData::CounterInfo()->wallGuideStep = step; }

void ShakeButton::Awake() {
    instance = ComponentRef<ShakeButton>::From(this);
    GuideHintButton::Awake();
}
int32_t ShakeButton::GuideStep() const { return UserData::CounterInfo()->shakeGuideStep; }
void ShakeButton::SetGuideStep(int32_t step) const { UserData::CounterInfo()->shakeGuideStep = step; }

void FreeTimeButton::Awake() {
    instance = ComponentRef<FreeTimeButton>::From(this);
    GuideHintButton::Awake();
}
int32_t FreeTimeButton::GuideStep() const { return UserData::CounterInfo()->freeTimeGuideStep; }
void FreeTimeButton::SetGuideStep(int32_t step) const { UserData::CounterInfo()->freeTimeGuideStep = step; }

void OfferButton::Awake() {
    instance = ComponentRef<OfferButton>::From(this);
    GuideHintButton::Awake();
}
int32_t OfferButton::GuideStep() const { return UserData::CounterInfo()->offerGuideStep; }
void OfferButton::SetGuideStep(int32_t step) const { UserData::CounterInfo()->offerGuideStep = step; }

void LightHouseButton::Awake() {
    if (auto* button = Owner().GetComponent<Button>())
        Util::AddClick(*button, [] {
            if (PanelManager* panels = PanelManager::Instance()) panels->Show(UI::UI_FREETIME_PANEL);
        });
}

namespace GuideHints {
void ShowWall() { Trigger(WallButton::instance, &CounterInfo::wallGuideStep); }
void ShowShake() { Trigger(ShakeButton::instance, &CounterInfo::shakeGuideStep); }
void ShowFreeTime() { Trigger(FreeTimeButton::instance, &CounterInfo::freeTimeGuideStep); }
void ShowOffer() { Trigger(OfferButton::instance, &CounterInfo::offerGuideStep); }
void ResetForTests() {
    // Clears the references but leaves the step counters as they are.
    WallButton::instance = {};
    ShakeButton::instance = {};
    FreeTimeButton::instance = {};
    OfferButton::instance = {};
}
}  // namespace GuideHints

}  // namespace tumbla
