/*
 * Wires the developer panel's buttons to direct changes of the game state. The energy, token,
 * dollar and card shortcuts write the player's data first, then set the server's side, and post
 * their update event last, so listeners find both sides changed. Awake also subscribes to the
 * weight event and OnDestroy takes that subscription back, so the two must stay paired.
 */
#include "game/ui/UIDebugPanel.h"

#include <algorithm>
#include <climits>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/board/BoardDoors.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/state/ServerSeams.h"
#include "game/state/UserData.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIMainWidgets.h"

namespace tumbla {

namespace {
constexpr const char* kTag = "UIDebugPanel";
constexpr int32_t kNight = 1;
}  // namespace

void UIDebugPanel::Awake() {
    GameObject& self = Owner();
    // The click handlers hold this reference instead of `this`, so a click that comes after the
    // component is gone gets null and does nothing.
    auto me = ComponentRef<UIDebugPanel>::From(this);
    // Serves the methods without arguments; the Scale methods need a direction and so get their
    // own lambdas.
    auto bind = [&](const char* name, void (UIDebugPanel::*fn)()) {
        BindButton(self, name, [me, fn] {
            if (UIDebugPanel* p = me.Get()) (p->*fn)();
        });
    };
    BindButton(self, "closeBtn", [] {
        if (PanelManager* m = PanelManager::Instance()) m->Close(UI::UI_DEBUG_PANEL);
    });
    bind("addPhysicalBtn", &UIDebugPanel::AddPhysical);
    bind("subPhysicalBtn", &UIDebugPanel::SubPhysical);
    BindButton(self, "addTokenBtn", [me] {
        if (auto* p = me.Get()) p->ScaleTokens(true);
    });
    BindButton(self, "subTokenBtn", [me] {
        if (auto* p = me.Get()) p->ScaleTokens(false);
    });
    BindButton(self, "addDollarBtn", [me] {
        if (auto* p = me.Get()) p->ScaleDollars(true);
    });
    BindButton(self, "subDollarBtn", [me] {
        if (auto* p = me.Get()) p->ScaleDollars(false);
    });
    BindButton(self, "addCardBtn", [me] {
        if (auto* p = me.Get()) p->ScaleCards(true);
    });
    BindButton(self, "subCardBtn", [me] {
        if (auto* p = me.Get()) p->ScaleCards(false);
    });
    bind("slotBtn", &UIDebugPanel::AddSpin);
    bind("loginBtn", &UIDebugPanel::NextLoginDay);
    bind("tapjoyBtn", &UIDebugPanel::Night);
    bind("endlessBtn", &UIDebugPanel::AddSavedCoin);
    bind("energyBtn", &UIDebugPanel::AddLuckyEnergy);
    bind("speedBtn", &UIDebugPanel::ToggleSpeed);
    bind("subsBtn", &UIDebugPanel::NoVideoRefills);
    ShowLoginDay();
    // Fills the label at once, since otherwise it would keep the template's text until the next
    // WEIGHT event.
    OnWeight();
    EventCenter::AddListener(EventID::WEIGHT, NotificationDelegate::Bind(this, &UIDebugPanel::OnWeight));
}

void UIDebugPanel::OnDestroy() {
    // The delegate is built anew, so it must name the same object and method as the one added in
    // Awake.
    EventCenter::RemoveListener(EventID::WEIGHT, NotificationDelegate::Bind(this, &UIDebugPanel::OnWeight));
}

void UIDebugPanel::AddPhysical() {
    UserData::PhysicalAdd(1, 40);
    MainServerDoor::Get().SetServerPhysical(40);
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
}

void UIDebugPanel::SubPhysical() {
    // The slots array is shared with the store: replaced in place.
    UserData::Physical()->assign(kEmptySlots, 0);
    MainServerDoor::Get().SetServerPhysical(0);
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
}

void UIDebugPanel::ScaleTokens(bool up) {
    const int64_t t = UserData::Token();
    // Computed in 64 bits so that doubling cannot overflow before the clamp: 1,500,000,000 becomes
    // 3,000,000,000 and is stored as 2,147,483,647. Zero goes to 1 because doubling it would
    // change nothing; halving drops the fraction, so 1 goes to 0.
    const int64_t next = up ? (t == 0 ? 1 : t * 2) : t / 2;
    UserData::SetToken(static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX)));
    // The value is read back from UserData, so the mirror receives what the setter kept.
    UserData::ServerMirror().SetToken(UserData::Token());
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
}

void UIDebugPanel::ScaleDollars(bool up) {
    const float d = UserData::Coin();
    // The player's dollars are a float while the mirror takes cents, hence the conversion below.
    // From zero the first step is 0.01, one cent.
    UserData::SetCoin(up ? (d == 0.0f ? 0.01f : d * 2.0f) : d / 2.0f);
    UserData::ServerMirror().SetCoinChips(MainFormats::DollarsToCents(UserData::Coin()));
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
}

void UIDebugPanel::ScaleCards(bool up) {
    const int32_t c = UserData::AmazonCard();
    // Upwards from zero the counts run 1, 2, 4; downwards integer division takes 3 to 1 and 1 to
    // 0.
    UserData::SetAmazonCard(up ? (c == 0 ? 1 : c * 2) : c / 2);
    UserData::ServerMirror().SetAmazonCard(UserData::AmazonCard());
    EventCenter::PostDispatchEvent(EventID::UPDATE_AMAZON_CARD);
}

void UIDebugPanel::AddSpin() {
    // The kind of spin follows the board's current phase, and each branch posts the event that
    // belongs to the counter it changed.
    if (BoardCycleDoor::Get().IsNight()) {
        UserData::AddSlotsNum(1);
        EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_NUM);
    } else {
        UserData::AddRouletteNum(1);
        EventCenter::PostDispatchEvent(EventID::ON_ADD_ROULETTE_NUM);
    }
}

void UIDebugPanel::NextLoginDay() {
    MainServerDoor& server = MainServerDoor::Get();
    server.SetLoginDay(server.LoginDay() + 1);
    // The label is filled by asking the door again, so it shows the day the server holds.
    ShowLoginDay();
}

void UIDebugPanel::ShowLoginDay() {
    SetPanelText(Owner(), "loginText", std::to_string(MainServerDoor::Get().LoginDay()));
}

void UIDebugPanel::Night() {
    BoardCycleDoor::Get().ChangeSceneState(kNight, kNightSeconds, false);
}

void UIDebugPanel::AddSavedCoin() {
    UserData::AddSavedCoinNum(1);
}

void UIDebugPanel::AddLuckyEnergy() {
    // The door's default answers false, so without an installed owner the button only leaves this
    // warning.
    if (!UIDebugDoor::Get().AddLuckyEnergy(10)) Log::W(kTag, "no lucky energy to add to");
}

void UIDebugPanel::ToggleSpeed() {
    // The exact comparison works because 1.0f and 8.0f are stored without rounding. At a scale
    // other than 1 the button returns to normal speed.
    Time::SetTimeScale(Time::TimeScale() == 1.0f ? kFastSpeed : 1.0f);
}

void UIDebugPanel::NoVideoRefills() {
    // Sets the player's and the mirror's count together; unlike the currency shortcuts, this
    // method posts no event itself.
    UserData::SetGetTokenByVideoCount(0);
    UserData::ServerMirror().SetGetTokenByVideoCount(0);
}

// The payload is ignored and the text comes from UserData, which lets Awake call this without an
// event.
void UIDebugPanel::OnWeight(const EventPayload&) {
    SetPanelText(Owner(), "weightText", UserData::weight);
}

}  // namespace tumbla
