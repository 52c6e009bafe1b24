/*
 * Drives the offerwall screens by polling: one-second timers copy each wall's readiness into its
 * button and spinner, and the main screen's button waits for the gate in the same way. The list
 * does not know its host; the host sets two callbacks, and a click runs the matching one before
 * the wall opens. Timer callbacks and the list's click handlers hold a ComponentRef instead of a
 * bare this, so a late call finds nothing and does nothing. Timers are started and stopped by
 * name, so OnDestroy must use the names that Start used.
 */
#include "game/ads/OfferwallPanels.h"

#include "engine/base/NumberFormat.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "game/ads/IronsourceManager.h"
#include "game/ads/OfferwallManager.h"
#include "game/ads/TapjoyManager.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"

namespace tumbla {
namespace {

// An absent child gives an empty handle. Users test Get() first, so a template without that child
// loses only that part.
ObjectHandle PartOf(GameObject& root, const char* name) {
    GameObject* found = FindInPanel(root, name);
    return found ? found->Handle() : ObjectHandle{};
}

// Button and spinner take opposite states, and each is tested by itself, so a list without a
// spinner still gets a working button.
void SetReady(const ObjectHandle& button, const ObjectHandle& spinner, bool ready) {
    if (GameObject* b = button.Get())
        if (Button* btn = b->GetComponent<Button>()) btn->SetInteractable(ready);
    if (GameObject* s = spinner.Get()) s->SetActive(!ready);
}

void ClosePanel(const char* name) {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(name);
}

}  // namespace

// --- The list ---------------------------------------------------------------------

void OfferwallListController::Awake() {
    GameObject& self = Owner();
    btnTapjoy = PartOf(self, "btnTapjoy");
    goTapjoyLoad = PartOf(self, "goTapjoyLoad");
    btnIronsource = PartOf(self, "btnIronsource");
    goIronsourceLoad = PartOf(self, "goIronsourceLoad");
}

void OfferwallListController::Start() {
    const auto self = ComponentRef<OfferwallListController>::From(this);
    // Sets the first state at once instead of leaving it to the timer.
    UpdateTapjoyButton();
    TimerManager::Start(
        kTapjoyChecker,
        [self] {
            if (auto* c = self.Get()) c->UpdateTapjoyButton();
        },
        0.0f, 1.0f, TimerManager::Endless);
    if (GameObject* b = btnTapjoy.Get())
        if (Button* btn = b->GetComponent<Button>())
            Util::AddClick(*btn, [self] {
                if (auto* c = self.Get()) c->ClickTapjoy();
            });

    UpdateIronsourceButton();
    TimerManager::Start(
        kIronsourceChecker,
        [self] {
            if (auto* c = self.Get()) c->UpdateIronsourceButton();
        },
        0.0f, 1.0f, TimerManager::Endless);
    if (GameObject* b = btnIronsource.Get())
        if (Button* btn = b->GetComponent<Button>())
            Util::AddClick(*btn, [self] {
                if (auto* c = self.Get()) c->ClickIronsource();
            });
}

void OfferwallListController::OnDestroy() {
    TimerManager::Stop(kTapjoyChecker);
    TimerManager::Stop(kIronsourceChecker);
}

void OfferwallListController::UpdateTapjoyButton() {
    // No manager yet, or a placement it does not know, both count as not ready.
    TJPlacement* placement =
        TapjoyManager::instance ? TapjoyManager::instance->GetPlacement(TapjoyManager::kPlacement) : nullptr;
    SetReady(btnTapjoy, goTapjoyLoad, placement && placement->IsContentReady());
}

void OfferwallListController::UpdateIronsourceButton() {
    SetReady(btnIronsource, goIronsourceLoad, IronsourceManager::IsOfferwallAvailable());
}

void OfferwallListController::ClickTapjoy() {
    // The callback may close the hosting panel (and this list): keep what is needed.
    auto click = onTapjoyDidClick;
    // Nothing after this call may read a member; the placement is looked up again through the
    // static instance.
    if (click) click();
    if (TapjoyManager::instance)
        if (TJPlacement* placement = TapjoyManager::instance->GetPlacement(TapjoyManager::kPlacement))
            placement->ShowContent();
}

void OfferwallListController::ClickIronsource() {
    // Copied because closing the host could destroy the member function object while it is still
    // running.
    auto click = onIronsourceDidClick;
    if (click) click();
    IronsourceManager::ShowOfferwall();
}

// --- The list panel -----------------------------------------------------------------

void UIOfferwallListPanel::Awake() {
    BindButton(Owner(), "closeBtn", [] { ClosePanel(UI::UIOFFERWALLLISTPANEL); });
    if (auto* list = Owner().GetComponentInChildren<OfferwallListController>(IncludeInactive::Yes)) {
        list->onTapjoyDidClick = [] { ClosePanel(UI::UIOFFERWALLLISTPANEL); };
        list->onIronsourceDidClick = [] { ClosePanel(UI::UIOFFERWALLLISTPANEL); };
    }
}

// --- The reward panel ---------------------------------------------------------------

UIOfferwallRewardPanel& UIOfferwallRewardPanel::SetNum(int64_t num) {
    strNum = NumberFormat::Format(num, "N0");
    Refresh();
    return *this;
}

UIOfferwallRewardPanel& UIOfferwallRewardPanel::setContent(const std::string& str) {
    content = str;
    Refresh();
    return *this;
}

void UIOfferwallRewardPanel::Awake() {
    BindButton(Owner(), "btnClose", [] { ClosePanel(UI::UIOFFERWALLREWARDPANEL); });
    BindButton(Owner(), "btnConfirm", [] { ClosePanel(UI::UIOFFERWALLREWARDPANEL); });
}

void UIOfferwallRewardPanel::Refresh() {
    SetPanelText(Owner(), "txtNum", strNum);
    // Empty content leaves the template's own text standing, while txtNum is written even when
    // strNum is empty.
    if (!content.empty()) SetPanelText(Owner(), "txtContent", content);
}

// --- The main screen's button -----------------------------------------------------------

void UIMainOfferwallButton::Start() {
    btnOfferwall = Owner().Handle();
    if (Button* btn = Owner().GetComponent<Button>())
        Util::AddClick(*btn, [] {
            if (PanelManager* panels = PanelManager::Instance()) panels->Show(UI::UIOFFERWALLLISTPANEL);
        });
    // Must come before Check, which may switch the object on; the other way round the button would
    // stay hidden while shown says true.
    Owner().SetActive(false);
    if (Check()) return;
    const auto self = ComponentRef<UIMainOfferwallButton>::From(this);
    TimerManager::Start(
        kChecker,
        [self] {
            if (auto* b = self.Get(); b && b->Check()) TimerManager::Stop(kChecker);
        },
        0.0f, 1.0f, TimerManager::Endless);
}

void UIMainOfferwallButton::OnDestroy() {
    TimerManager::Stop(kChecker);
}

// The result latches: once shown, the gate is not asked again, so a later configuration cannot
// hide the button. With a time of 3600 and a first login 3500 seconds ago this returns false, and
// about 100 seconds later a tick shows the button and ends the timer.
bool UIMainOfferwallButton::Check() {
    if (shown) return true;
    if (!OfferwallManager::shouldShowOfferwall()) return false;
    shown = true;
    if (GameObject* b = btnOfferwall.Get()) b->SetActive(true);
    return true;
}

}  // namespace tumbla
