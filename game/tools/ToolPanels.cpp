/*
 * Runs the shared flow of a panel that grants one tool use, paid for by a free use or a reward
 * video. Awake sets the video button's look and binds both buttons. OnClick then either spends the
 * free use and runs onCompletion at once, or hands ADManager a notify object whose reward listener
 * runs it later. Both paths close the panel, so the ad listeners work on copies and not on the
 * panel. The subclasses at the end supply the counter, panel name, ad subtype and main-screen
 * flag.
 */
#include "game/tools/ToolPanels.h"

#include "engine/core/GameObject.h"
#include "game/ads/ADManager.h"
#include "game/ads/UIVideoADButton.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/localserver/ServerAudit.h"
#include "game/net/AnalyticsUtil.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIMainPanel.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

namespace {
constexpr const char* kTag = "ToolPanel";
constexpr int32_t kNoVideoKey = 1053;
const char* const kNoVideoText = "No video is available right now. Please try again later.";

void LogEvent(const char* name, const char* key) {
    AnalyticsUtil::Log(name, key, std::string("-1"));
}
}  // namespace

// A value outside the enumerators drops out of the switch and gives an empty string, so callers
// get a valid pointer in every case. The results are string literals, which is why GetRewardNotify
// can keep the bare pointer in its listener.
const char* ToolPanel::AnalyticsName(AdPosition position) {
    switch (position) {
        case AdPosition::WALL: return "wall_ads";
        case AdPosition::SHAKE: return "shake_ads";
        case AdPosition::CLEAR: return "clear_ads";
    }
    return "";
}

void ToolPanel::Awake() {
    GameObject& self = Owner();
    if (GameObject* close = FindInPanel(self, "closeBtn")) closeBtn = close->Handle();
    if (GameObject* video = FindInPanel(self, "btnVideoADBtn"))
        btnVideoADBtn = ComponentRef<UIVideoADButton>::From(video->GetComponent<UIVideoADButton>());
    // A free use takes priority: with a count of 1 the button turns free and CheckAD is not
    // called.
    if (UIVideoADButton* video = btnVideoADBtn.Get()) {
        if (freeCount() > 0)
            video->SetIsFree(true);
        else
            video->CheckAD();
    } else {
        Log::E(kTag, "{0} has no video button", uiPanelName());
    }
    // The handlers hold a ComponentRef and look the panel up at each tap, so a tap that finds no
    // panel does nothing.
    auto me = ComponentRef<ToolPanel>::From(this);
    BindButton(self, "closeBtn", [me] {
        if (ToolPanel* p = me.Get()) {
            LogEvent(AnalyticsName(p->adPosition()), "no");
            p->ClosePanel();
        }
    });
    BindButton(self, "btnVideoADBtn", [me] {
        if (ToolPanel* p = me.Get()) p->OnClick();
    });
}

void ToolPanel::ClosePanel() {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(uiPanelName());
}

std::shared_ptr<RewardADNotify> ToolPanel::GetRewardNotify() {
    auto notify = std::make_shared<RewardADNotify>();
    // The panel is gone by the time the video closes: copy what the reward needs.
    Action completion = onCompletion;
    const char* name = AnalyticsName(adPosition());
    notify->onAdReward.AddListener([completion, name] {
        if (completion) completion();
        LogEvent(name, "success");
        // Taking the count before and after the add records the amount that really changed: 4
        // before and 5 after gives 1.
        const int32_t saved = UserData::SavedCoinNum();
        UserData::AddSavedCoinNum(1);
        // A saved token reaches the board as a tier-0 token when the jar is released.
        ShadowServer::ServerAudit::RecordPrize("tools", UserData::SavedCoinNum() - saved, 0, 0);
    });
    // The panel is closed by its copied name. OnClick also closes it right after ShowAD, so this
    // call may name a panel that is already closed.
    const std::string panel = uiPanelName();
    notify->onAdClose.AddListener([panel] {
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(panel);
    });
    return notify;
}

void ToolPanel::OnClick() {
    if (!btnFlag) return;
    // Cleared before any work so that a second tap is ignored. The no-video branch sets it back
    // because the panel stays open; after the other two it stays false until OnDisable.
    btnFlag = false;
    if (freeCount() < 1) {
        if (!ADManager::IsCanShowAD(AdType::Reward)) {
            btnFlag = true;
            Util::ShowContent(UiTextFor(kNoVideoKey, kNoVideoText));
            return;
        }
        LogEvent(AnalyticsName(adPosition()), "start");
        // This is a static of ADManager, not an argument, so it has to be set before the ShowAD
        // call it belongs to.
        ADManager::rewardSubType = rewardSubType();
        ADManager::ShowAD(AdType::Reward, GetRewardNotify());
    } else {
        auto counters = UserData::CounterInfo();
        if (adPosition() == AdPosition::SHAKE) counters->shakeGuideStep = 2;
        if (adPosition() == AdPosition::WALL) counters->wallGuideStep = 2;
        // The count goes to 0 whatever it was, and before onCompletion runs, so the callback
        // already sees the free use as spent.
        setFreeCount(0);
        if (onCompletion) onCompletion();
    }
    ClosePanel();
}

void ToolPanel::OnDisable() {
    ClosePanel();
    // Set back so that the same panel object accepts taps if it is shown again.
    btnFlag = true;
    releaseBtnFlag(true);
}

// ---- the three tools ------------------------------------------------------------

int32_t UIWallPanel::freeCount() const { return UserData::WallFreeCount(); }
void UIWallPanel::setFreeCount(int32_t v) { UserData::SetWallFreeCount(v); }
const char* UIWallPanel::uiPanelName() const { return UI::UI_WALL_PANEL; }
int32_t UIWallPanel::rewardSubType() const { return ADAnalyticsID::Wall; }
void UIWallPanel::releaseBtnFlag(bool v) {
    if (UIMainPanel* main = UIMainPanel::Instance()) main->setWallClickFlag(v);
}

int32_t UIShakePanel::freeCount() const { return UserData::ShakeFreeCount(); }
void UIShakePanel::setFreeCount(int32_t v) { UserData::SetShakeFreeCount(v); }
const char* UIShakePanel::uiPanelName() const { return UI::UI_SHAKE_PANEL; }
int32_t UIShakePanel::rewardSubType() const { return ADAnalyticsID::Shake; }
void UIShakePanel::releaseBtnFlag(bool v) {
    if (UIMainPanel* main = UIMainPanel::Instance()) main->setShakeClickFlag(v);
}

// One tool under three words: its ad position is CLEAR, its user data and panel name say NoBaffle,
// and the main screen's flag says Baffle.
int32_t UINoBafflePanel::freeCount() const { return UserData::NoBaffleFreeCount(); }
void UINoBafflePanel::setFreeCount(int32_t v) { UserData::SetNoBaffleFreeCount(v); }
const char* UINoBafflePanel::uiPanelName() const { return UI::UI_NOBAFFLE_PANEL; }
int32_t UINoBafflePanel::rewardSubType() const { return ADAnalyticsID::NoBaffle; }
void UINoBafflePanel::releaseBtnFlag(bool v) {
    if (UIMainPanel* main = UIMainPanel::Instance()) main->setBaffleClickFlag(v);
}

}  // namespace tumbla
