/*
 * Runs a panel that offers a reward for a video, with the shared flow in AgainPanel and the
 * differences in virtual methods. Awake wires the buttons, Update reveals the close button after a
 * delay, and OnConfirm hands the ad manager one listener for the reward and one for the closing.
 * Declining, by the button or by leaving the video early, clears the again flag on the main panel
 * and then calls AfterClose. The listeners may run after the panel has closed, so they work from
 * captured copies and a checked reference.
 */
#include "game/tools/AgainPanels.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/ads/ADManager.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/SceneStateManager.h"
#include "game/core/ConstStr.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/net/AnalyticsUtil.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIMainPanel.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

namespace {
void LogEvent(const char* name, const char* key) {
    AnalyticsUtil::Log(name, key, std::string("-1"));
}
void CloseByName(const std::string& name) {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(name);
}
}  // namespace

void AgainPanel::Awake() {
    GameObject& self = Owner();
    if (GameObject* close = FindInPanel(self, "closeBtn")) {
        closeBtn = close->Handle();
        close->SetActive(false);
    }
    auto me = ComponentRef<AgainPanel>::From(this);
    BindButton(self, "closeBtn", [me] {
        if (AgainPanel* p = me.Get()) p->OnClose();
    });
    BindButton(self, "confirmBtn", [me] {
        if (AgainPanel* p = me.Get()) p->OnConfirm();
    });
}

// Real seconds: the offer's clock does not stop under a paused game.
void AgainPanel::Update() {
    // Once the button is out the clock stops adding, so SetActive runs a single time.
    if (closeShown) return;
    shownFor += static_cast<float>(Time::UnscaledDeltaTime());
    if (shownFor < kCloseDelay) return;
    closeShown = true;
    if (GameObject* close = closeBtn.Get()) close->SetActive(true);
}

void AgainPanel::OnConfirm() {
    if (!ADManager::IsCanShowAD(AdType::Reward)) {
        Util::ShowContent(UiTextFor(1053, "No video is available right now. Please try again later."));
        return;
    }
    // The listeners keep this pointer; both overrides return string literals, which outlive the
    // panel.
    const char* name = AnalyticsName();
    LogEvent(name, "start");
    ADManager::rewardSubType = RewardSubType();
    auto notify = std::make_shared<RewardADNotify>();
    // Read now and captured by value: the slot offer is closed right after ShowAD, so the reward
    // listener must not depend on the panel.
    const bool slots = CloseAtShow();
    // Shared by both listeners: the reward sets it and the close reads it, so a rewarded video is
    // not treated as declined. This needs the reward to come before the close.
    auto rewarded = std::make_shared<bool>(false);
    notify->onAdReward.AddListener([name, slots, rewarded] {
        *rewarded = true;
        if (slots)
            UserData::AddSlotsNum(1);
        else
            UserData::AddRouletteNum(1);
        UserData::AddSavedCoinNum(1);
        LogEvent(name, "success");
    });
    const std::string panel = PanelName();
    // A video closed before its reward is a declined offer: the flag goes, or
    // a night waiting on it would never end.
    auto me = ComponentRef<AgainPanel>::From(this);
    notify->onAdClose.AddListener([panel, rewarded, me] {
        CloseByName(panel);
        if (*rewarded) return;
        if (AgainPanel* p = me.Get()) {
            p->ClearAgainFlag();
            p->AfterClose();
        }
    });
    ADManager::ShowAD(AdType::Reward, notify);
    if (CloseAtShow()) CloseByName(panel);
}

void AgainPanel::OnClose() {
    CloseByName(PanelName());
    LogEvent(AnalyticsName(), "no");
    // Has to precede AfterClose, whose slot version returns early while slotsAgainFlag is set.
    ClearAgainFlag();
    AfterClose();
}

// ---- slot machine ---------------------------------------------------------------

const char* UISlotsAgainPanel::PanelName() const { return UI::UI_SLOTSAGAIN_PANEL; }
int32_t UISlotsAgainPanel::RewardSubType() const { return ADAnalyticsID::SlotsAgain; }
void UISlotsAgainPanel::ClearAgainFlag() const {
    if (UIMainPanel* main = UIMainPanel::Instance()) main->slotsAgainFlag = false;
}

// The night ran out while the offer was open: with nothing left to spin the
// board goes back to day here, as the slot machine would after its last spin.
void UISlotsAgainPanel::AfterClose() const {
    TNGameSystem* board = TNGameSystem::Instance;
    // The change to day needs the Slots_Expire stage and no spin left; with even one spin held,
    // nothing changes here.
    if (!board || board->GameStage != ConstStr::Slots_Expire || UserData::SlotsNum() > 0) return;
    UIMainPanel* main = UIMainPanel::Instance();
    if (main && main->slotsAgainFlag) return;
    board->GameStage = ConstStr::Rouletee_LightOff;
    SceneStateManager::ChangeState(SceneState::Id::DAY, 0, false);
}

// ---- roulette -------------------------------------------------------------------

const char* UIRouletteAgainPanel::PanelName() const { return UI::UI_ROULETTEAGAIN_PANEL; }
int32_t UIRouletteAgainPanel::RewardSubType() const { return ADAnalyticsID::RouletteAgain; }
void UIRouletteAgainPanel::ClearAgainFlag() const {
    if (UIMainPanel* main = UIMainPanel::Instance()) main->rouletteAgainFlag = false;
}

}  // namespace tumbla
