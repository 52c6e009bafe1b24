/*
 * Keeps the main screen's shared parts and lets the board reach them without knowing the panel.
 * Awake publishes the panel as the current one, collects its parts, then registers it with the
 * panel manager, installs the board's door and adds the event listeners; OnDestroy takes back the
 * reference, the door, the listeners and the two banner timers. Calls from the board go through
 * the door, which looks up the current panel on every call that needs it. The click flags and the
 * baffle count live in the tool buttons and are only passed through here.
 */
#include "game/ui/UIMainPanel.h"

#include "engine/core/GameObject.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Graphic.h"
#include "game/board/BoardDoors.h"
#include "game/board/TNGameSystem.h"
#include "game/core/EventID.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIMainHourglass.h"
#include "game/ui/UIMainToolButtons.h"

namespace tumbla {

namespace {

ComponentRef<UIMainPanel> current;

ObjectHandle Part(GameObject& panel, std::string_view name) {
    GameObject* o = FindInPanel(panel, name);
    return o ? o->Handle() : ObjectHandle{};
}

// The reference is empty when either the object or the component on it is missing; the accessors
// further down test for that.
template <class T>
ComponentRef<T> PartComponent(GameObject& panel, std::string_view name) {
    GameObject* o = FindInPanel(panel, name);
    return ComponentRef<T>::From(o ? o->GetComponent<T>() : nullptr);
}

// What the board reads from and shows on the main screen.
class MainScreenBoardDoor : public BoardScreenDoor {
public:
    // The count is a static of the hourglass class, so this answers even while no hourglass
    // exists, with 0 before the first count.
    int32_t HourglassCount() override { return UIMainHourglass::countTime; }
    void ShowNightHint(bool visible) override {
        if (UIMainPanel* main = UIMainPanel::Instance())
            visible ? main->ShowNightHint() : main->HideNightHint();
    }
    // True only while the no-baffle button still has seconds to count; without a main screen or
    // button the answer is false.
    bool IsNoBaffleCounting() override {
        UIMainPanel* main = UIMainPanel::Instance();
        return main && main->BaffleCount() > 0;
    }
    void ShowJarLabels(const std::string& saved, const std::string& energy) override {
        if (UIMainPanel* main = UIMainPanel::Instance()) main->ShowJarLabels(saved, energy);
    }
};

}  // namespace

UIMainPanel* UIMainPanel::Instance() {
    return current.Get();
}

void UIMainPanel::SetActive(ObjectHandle h, bool active) {
    if (GameObject* o = h.Get()) o->SetActive(active);
}

void UIMainPanel::Awake() {
    // Set before the door is installed, so that the door's lookups find this panel from its first
    // call.
    current = ComponentRef<UIMainPanel>::From(this);
    GameObject& self = Owner();
    wallBtn = PartComponent<UIMainWallButton>(self, "wallBtn");
    shakeBtn = PartComponent<UIMainShakeButton>(self, "shakeBtn");
    noBaffleBtn = PartComponent<UIMainNoBaffleButton>(self, "noBaffleBtn");
    topBar = Part(self, "topBar");
    if (GameObject* bar = topBar.Get())
        if (Transform* home = bar->transform.Parent()) barHome = home->Owner().Handle();
    // The lookup above records the bar's parent while the bar still sits in its original place.
    // SetBar can move it later, and then this handle is the only way back.
    freeTimePanel = Part(self, "freeTimePanel");
    bigWinPanel = Part(self, "bigWinPanel");
    imgIcon = Part(self, "imgIcon");
    taptapHint = Part(self, "taptapHint");
    nightHint = Part(self, "nightHint");
    txtSaved = Part(self, "txtSaved");
    txtEnergy = Part(self, "txtEnergy");
    for (ObjectHandle h : {freeTimePanel, bigWinPanel, taptapHint, nightHint}) SetActive(h, false);
    SetActive(Part(self, "videoAdBtn"), false);
    SetActive(Part(self, "debugBtn"), Settings::Global().GetBool(kDebugSetting, false));
    BindButton(self, "debugBtn", [] {
        if (PanelManager* m = PanelManager::Instance()) m->Show(UI::UI_DEBUG_PANEL);
    });
    // The board may have set its label texts before this screen existed, so they are copied once
    // here; later changes arrive through the door.
    if (TNGameSystem* board = TNGameSystem::Instance) ShowJarLabels(board->txtSaved, board->txtEnergy);

    if (PanelManager* panels = PanelManager::Instance()) panels->SetMainPanel(this);
    BoardScreenDoor::Install(std::make_unique<MainScreenBoardDoor>());
    EventCenter::AddListener(EventID::SLOTSAGAIN,
                             NotificationDelegate::Bind(this, &UIMainPanel::OnSlotsAgain));
    EventCenter::AddListener(EventID::ROULETTEAGAIN,
                             NotificationDelegate::Bind(this, &UIMainPanel::OnRouletteAgain));
}

void UIMainPanel::Start() {
    // Once the main screen's own show is over, so these open above it.
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return;
    // The two panels are independent: a player with both offline tokens and offline chips gets the
    // offline panel first and the celebrate panel after it.
    if (UserData::OfflineToken > 0) panels->Show(UI::UIOFFLINEPANEL);
    if (UserData::OfflineChips > 0) panels->Show(UI::UI_CELEBRATE_PANEL, 2);
}

void UIMainPanel::OnDestroy() {
    if (current.Get() == this) current = {};
    // Only a door of this file's type is removed; if other code has installed its own door since,
    // that one stays.
    if (dynamic_cast<MainScreenBoardDoor*>(BoardScreenDoor::Installed())) BoardScreenDoor::Reset();
    EventCenter::RemoveListener(EventID::SLOTSAGAIN,
                                NotificationDelegate::Bind(this, &UIMainPanel::OnSlotsAgain));
    EventCenter::RemoveListener(EventID::ROULETTEAGAIN,
                                NotificationDelegate::Bind(this, &UIMainPanel::OnRouletteAgain));
    TimerManager::Stop(kBigWinTimer);
    TimerManager::Stop(kFreeTimeTimer);
}

// Moves the balance bar to the panel that needs it. The panel's own object as parent means "bring
// it home"; another parent must have a "Top" child, otherwise the bar stays where it is. Without a
// bar nothing happens.
void UIMainPanel::SetBar(GameObject& parent, int32_t) {
    GameObject* bar = topBar.Get();
    if (!bar) return;
    Transform* slot = nullptr;
    if (&parent == &Owner()) {
        if (GameObject* home = barHome.Get()) slot = &home->transform;
    } else {
        // Only into a "Top" slot: the manager brings the bar back from there
        // before the panel is destroyed, anywhere else it would go with it.
        slot = parent.transform.FindChild("Top");
    }
    // A bar that is already in the slot is left alone, so SET_BAR is sent only after a real move.
    if (!slot || bar->transform.Parent() == slot) return;
    // Both the bar's home and every "Top" slot span the whole screen, so the
    // local pose is the on-screen one.
    bar->transform.SetParent(slot, ParentMode::KeepLocalPose);
    bar->transform.SetAsLastSibling();
    EventCenter::PostDispatchEvent(EventID::SET_BAR, EventPayload(topBar));
}

void UIMainPanel::ShowBigWin(int32_t slotsRewardType) {
    if (GameObject* o = imgIcon.Get())
        if (auto* img = o->GetComponent<UiImage>())
            img->SetSprite("SpriteAtlas/SlotsAtlas",
                           slotsRewardType == kCoins100 ? "slots_icon4" : "slots_icon3");
    SetActive(bigWinPanel, true);
    TimerManager::Start(
        kBigWinTimer,
        [h = bigWinPanel] {
            if (GameObject* o = h.Get()) o->SetActive(false);
        },
        kBannerSeconds, 0.0f, 1);
}

// The banner leads into the tap hint: after kBannerSeconds the callback hides the banner and shows
// the hint, which then stays until HideTapTap.
void UIMainPanel::ShowFreeTimePanel() {
    SetActive(freeTimePanel, true);
    TimerManager::Start(
        kFreeTimeTimer,
        [] {
            // The panel is looked up when the timer fires, so no pointer to a destroyed panel is
            // kept.
            if (UIMainPanel* main = Instance()) {
                SetActive(main->freeTimePanel, false);
                main->ShowTapTap();
            }
        },
        kBannerSeconds, 0.0f, 1);
}

void UIMainPanel::ShowTapTap() {
    SetActive(taptapHint, true);
}
void UIMainPanel::HideTapTap() {
    SetActive(taptapHint, false);
}
void UIMainPanel::ShowNightHint() {
    SetActive(nightHint, true);
}
void UIMainPanel::HideNightHint() {
    SetActive(nightHint, false);
}

// The texts are written as given, without formatting; a missing label is skipped and the other is
// still set.
void UIMainPanel::ShowJarLabels(const std::string& saved, const std::string& energy) {
    if (GameObject* o = txtSaved.Get())
        if (auto* t = o->GetComponent<UiText>()) t->text = saved;
    if (GameObject* o = txtEnergy.Get())
        if (auto* t = o->GetComponent<UiText>()) t->text = energy;
}

// Without the button the flag reads as false, and the setter does nothing. The same holds for the
// shake and baffle pairs below. UIMainToolButton::OnClick ignores clicks while this flag is false.
bool UIMainPanel::wallClickFlag() const {
    return wallBtn.Get() && wallBtn.Get()->clickFlag;
}
void UIMainPanel::setWallClickFlag(bool v) {
    if (auto* b = wallBtn.Get()) b->clickFlag = v;
}
bool UIMainPanel::shakeClickFlag() const {
    return shakeBtn.Get() && shakeBtn.Get()->clickFlag;
}
void UIMainPanel::setShakeClickFlag(bool v) {
    if (auto* b = shakeBtn.Get()) b->clickFlag = v;
}
bool UIMainPanel::baffleClickFlag() const {
    return noBaffleBtn.Get() && noBaffleBtn.Get()->clickFlag;
}
void UIMainPanel::setBaffleClickFlag(bool v) {
    if (auto* b = noBaffleBtn.Get()) b->clickFlag = v;
}
int32_t UIMainPanel::BaffleCount() const {
    return noBaffleBtn.Get() ? noBaffleBtn.Get()->count : 0;
}

// A spin that won nothing with no spins left: the offer is made once; a
// second empty result in a row (after the offer's extra spin) only clears
// the flag. A win or a declined offer clears it elsewhere.
void UIMainPanel::OnSlotsAgain(const EventPayload&) {
    if (slotsAgainFlag) {
        slotsAgainFlag = false;
        return;
    }
    if (PanelManager* m = PanelManager::Instance()) m->Show(UI::UI_SLOTSAGAIN_PANEL);
    slotsAgainFlag = true;
}

// Works like OnSlotsAgain but with its own flag, so an offer in one game does not use up the offer
// in the other. The first event opens the panel and sets the flag, the second only clears it, and
// a third would open the panel again.
void UIMainPanel::OnRouletteAgain(const EventPayload&) {
    if (rouletteAgainFlag) {
        rouletteAgainFlag = false;
        return;
    }
    if (PanelManager* m = PanelManager::Instance()) m->Show(UI::UI_ROULETTEAGAIN_PANEL);
    rouletteAgainFlag = true;
}

}  // namespace tumbla
