/*
 * Fills the small bonus panels from saved state in their Awake and wires their buttons, found by
 * child name. Most buttons only close their panel or open another. Two carry an action: one spends
 * the saved coins on the roulette's free time, the other starts the crazy night on the board. Both
 * check their own condition again at the tap, since the look of a button alone does not block it.
 */
#include "game/bonus/UIBonusInfoPanels.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/LuckyEnergy.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/StringExtension.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

namespace {

constexpr const char* kAtlas = "SpriteAtlas/UIAtlas";

// Without a PanelManager this does nothing, so a button tapped then has no effect.
void Close(const char* name) {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(name);
}

// A missing child, or one without an image, is skipped silently. The clamp keeps the bar valid for
// counts outside the range.
void SetFill(GameObject& panel, const char* name, float fill) {
    if (GameObject* o = FindInPanel(panel, name))
        if (auto* img = o->GetComponent<UiImage>()) img->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

void SetButtonSprite(GameObject& panel, const char* name, const char* sprite) {
    if (GameObject* o = FindInPanel(panel, name))
        if (auto* img = o->GetComponent<UiImage>()) img->SetSprite(kAtlas, sprite);
}

}  // namespace

// ---- free time ------------------------------------------------------------

void UIFreeTimePanel::Awake() {
    GameObject& self = Owner();
    // The saved count may be above the maximum, so it is capped before it is shown. The 6 and the
    // 3 in the two texts below are literals and must be kept in step with SavedCoinMax and
    // kMaxUsesPerDay.
    const int32_t n = std::min(UserData::SavedCoinNum(), UserData::SavedCoinMax);
    const int32_t uses = UserData::CounterInfo()->endlessTimes;
    SetFill(self, "bar", static_cast<float>(n) / static_cast<float>(UserData::SavedCoinMax));
    SetPanelText(self, "barText", StringExtension::Format("<color=#FF8C04>{0}/</color>6", n));
    SetPanelText(self, "timesText", StringExtension::Format("(<color=#FF8C04>{0}/</color>3)", uses));
    // Only the sprite changes here; the button stays tappable and OnClickGet decides what a tap
    // does.
    SetButtonSprite(self, "btnGet",
                    n == UserData::SavedCoinMax && uses <= kMaxUsesPerDay - 1 ? "btn_red_162" : "btn_grey_162");
    // The handler holds a ComponentRef instead of this, so a tap after the panel is gone finds
    // nothing to call.
    auto ref = ComponentRef<UIFreeTimePanel>::From(this);
    BindButton(self, "btnGet", [ref] {
        if (UIFreeTimePanel* p = ref.Get()) p->OnClickGet();
    });
    BindButton(self, "btnClose", [] { Close(UI::UI_FREETIME_PANEL); });
}

// Reads the coins and uses afresh, as they may have changed since Awake drew them. With 6 coins
// and 2 uses the free time starts, the uses become 3 and the coins 0.
void UIFreeTimePanel::OnClickGet() {
    const int32_t n = std::min(UserData::SavedCoinNum(), UserData::SavedCoinMax);
    auto counter = UserData::CounterInfo();
    if (n > 5 && counter->endlessTimes != kMaxUsesPerDay) {
        LuckyRoulette::StartFreeTime();
        counter->endlessTimes += 1;
        UserData::SetSavedCoinNum(0);
        // Posted after the count is written, so a listener that reads the saved coins finds 0.
        EventCenter::PostDispatchEvent(EventID::ON_SAVEDCOIN);
    }
    Close(UI::UI_FREETIME_PANEL);
}

// ---- lucky energy -----------------------------------------------------------

void UILuckyEnergyPanel::Awake() {
    Refresh(LuckyEnergy::LuckyPower());
    BindButton(Owner(), "btnClose", [] { Close(UI::UI_LUCKYENERGY_PANEL); });
    BindButton(Owner(), "btnOK", [] { Close(UI::UI_LUCKYENERGY_PANEL); });
}

// Power 37 of 100 gives fill 0.37 and the text 37/100; power 130 shows as 100/100.
void UILuckyEnergyPanel::Refresh(int32_t power) {
    const int32_t p = std::min(power, LuckyEnergy::kMaxPower);
    SetFill(Owner(), "bar", static_cast<float>(p) / static_cast<float>(LuckyEnergy::kMaxPower));
    SetPanelText(Owner(), "barText", StringExtension::Format("<color=#FF8C04>{0}/</color>100", p));
}

// ---- crazy night ------------------------------------------------------------

void UICrazyNightPanel::Awake() {
    auto ref = ComponentRef<UICrazyNightPanel>::From(this);
    BindButton(Owner(), "btnQuestion", [] {
        if (PanelManager* panels = PanelManager::Instance()) panels->Show(UI::UI_LUCKYENERGY_PANEL);
    });
    BindButton(Owner(), "btnStart", [ref] {
        if (UICrazyNightPanel* p = ref.Get()) p->OnClickStart();
    });
    BindButton(Owner(), "btnNotNow", [] { Close(UI::UI_CRAZYNIGHT_PANEL); });
    // Needed before the first tap: nightsLeft starts at 0, and OnClickStart refuses until this
    // sets it.
    Refresh(LuckyEnergy::Times());
}

// With 4 nights a day, times 1 leaves 3 and uses the plural text, times 3 leaves 1 and uses the
// singular, and times 4 or more shows 0 with the button off.
void UICrazyNightPanel::Refresh(int32_t times) {
    GameObject& self = Owner();
    nightsLeft = LuckyEnergy::kMaxNightsPerDay - times;
    std::string text;
    if (nightsLeft <= 0) {
        text = StringExtension::Format(UiTextFor(4051, "Crazy Night left today: {0}"), 0);
        // Cuts the s from each "times" in the localized text, so "0 times" reads "0 time". Each
        // pass shortens the text, so the loop ends; a text without the word is unchanged.
        for (size_t at = text.find("times"); at != std::string::npos; at = text.find("times", at))
            text.erase(at + 4, 1);
        SetButtonSprite(self, "btnStart", "btn_grey_84");
    } else {
        text = times == 3 ? StringExtension::Format(UiTextFor(4051, "Crazy Night left today: {0}"), nightsLeft)
                          : StringExtension::Format(UiTextFor(4050, "Crazy Nights left today: {0}"), nightsLeft);
        SetButtonSprite(self, "btnStart", "btn_red_134");
    }
    if (GameObject* start = FindInPanel(self, "btnStart"))
        if (auto* button = start->GetComponent<Button>()) button->interactable = nightsLeft > 0;
    SetPanelText(self, "leftTimeText", text);
}

void UICrazyNightPanel::OnClickStart() {
    // Uses the count from the last Refresh and does not ask LuckyEnergy again, so Refresh must
    // follow a change in the nights used.
    if (nightsLeft <= 0) return;
    if (TNGameSystem* board = TNGameSystem::Instance) {
        board->StartCrazyNight();
    } else {
        Log::W("UICrazyNightPanel", "no board: the crazy night does not start");
    }
    // Closes even when there was no board to start the night on.
    Close(UI::UI_CRAZYNIGHT_PANEL);
}

// ---- lighthouse and celebration ---------------------------------------------

void UILightHousePanel::Awake() {
    // Unlike the free-time panel, this shows the saved coins uncapped.
    SetPanelText(Owner(), "countText",
                 StringExtension::Format("<color=#FF8B02>{0}</color>/100", UserData::SavedCoinNum()));
    BindButton(Owner(), "btnClose", [] { Close(UI::UI_LIGHTHOUSE_PANEL); });
}

void UICelebratePanel::Awake() {
    BindButton(Owner(), "btnClose", [] { Close(UI::UI_CELEBRATE_PANEL); });
    BindButton(Owner(), "btnConfirm", [] { Close(UI::UI_CELEBRATE_PANEL); });
}

}  // namespace tumbla
