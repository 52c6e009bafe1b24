#pragma once
// Panel resource names, the declaration of every panel (default layer,
// mask, top-bar style, sounds, animation), and the two tables the panel
// manager reads, both derived from the declarations: panels shown without
// the dimming mask, and panels that carry the top bar (with its bar style).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tumbla {

// How a panel's content comes in and goes out.
enum class PanelAnim {
    Pop,   // rises from 100 below while fading in; sinks while fading out
    None,  // shown and removed as is
};

// One panel of the game. The layer is a default: a layer passed to Show and
// the panel manager's guide rules win over it.
struct PanelDef {
    const char* name = "";
    int32_t layer = 1;
    bool masked = true;        // gets the dimming mask under it
    bool recorded = true;      // kept in the show order (the main screen is not)
    int32_t barStyle = 0;      // carries the main screen's top bar with this style; 0 = no bar
    const char* openSound = "sounds/uiopen";  // "" = silent
    const char* closeSound = "sounds/uiclose";
    PanelAnim anim = PanelAnim::Pop;
};

struct UI {
    static constexpr const char* UILOGINPANEL = "UILoginPanel";
    static constexpr const char* UIMAINPANEL = "UIMainPanel";
    static constexpr const char* UIDETAILINFOPANEL = "UIDetailInfoPanel";
    static constexpr const char* UIMAPPANEL = "UIMapPanel";
    static constexpr const char* UICOLLECTPANEL = "UICollectPanel";
    static constexpr const char* UIOVERVIEWPANEL = "UIOverviewPanel";
    static constexpr const char* UIPRESTIGEPANEL = "UIPrestigePanel";
    static constexpr const char* UIWATCHADPANEL = "UIWatchADPanel";
    static constexpr const char* UIVIPADPANEL = "UIVIPADPanel";
    static constexpr const char* UIREVIEWPANEL = "UIReviewPanel";
    static constexpr const char* UIBOOSTPANEL = "UIBoostPanel";
    static constexpr const char* UIADBOOSTPANEL = "UIADBoostPanel";
    static constexpr const char* UIDRAMAPANEL = "UIDramaPanel";
    static constexpr const char* UIROLETTEPANEL = "UIRoulettePanel";
    static constexpr const char* UIROLETTERESULTPANEL = "UIRouletteResultPanel";
    static constexpr const char* UIBAGPANEL = "UIBagPanel";
    static constexpr const char* UICONFIRMPANEL = "UIConfirmPanel";
    static constexpr const char* UIREWARDPANEL = "UIRewardPanel";
    static constexpr const char* UICASHREWARDPANEL = "UICashRewardPanel";
    static constexpr const char* UIRESEARCHPANEL = "UIResearchPanel";
    static constexpr const char* UIBUYSKILLPOINTPANEL = "UIBuySkillPointPanel";
    static constexpr const char* UIRESETRESEARCHPANEL = "UIResetResearchPanel";
    static constexpr const char* UISHOPPANEL = "UIShopPanel";
    static constexpr const char* UILOADINGPANEL = "UILoadingPanel";
    static constexpr const char* UITASKPANEL = "UITaskPanel";
    static constexpr const char* UIDAILYPANEL = "UIDailyPanel";
    static constexpr const char* UITASKRESULTPANEL = "UITaskResultPanel";
    static constexpr const char* UIHBPANEL = "UIHBPanel";
    static constexpr const char* UISIGNPANEL = "UISignPanel";
    static constexpr const char* UIWALLETPANEL = "UIWalletPanel";
    static constexpr const char* UICASHOUTPANEL = "UICashOutPanel";
    static constexpr const char* UIINFOPANEL = "UIInfoPanel";
    static constexpr const char* UIACCOUNTPANEL = "UIAccountPanel";
    static constexpr const char* UICOVERPANEL = "UICoverPanel";
    static constexpr const char* UIFACEBOOKPANEL = "UIFacebookPanel";
    static constexpr const char* UISETTINGPANEL = "UISettingPanel";
    static constexpr const char* UICONVERTPANEL = "UIConvertPanel";
    static constexpr const char* UICOLLECTIONPANEL = "UICollectionPanel";
    static constexpr const char* UINETPANEL = "UINetPanel";
    static constexpr const char* UI_COIN_FLY_PANEL = "UICoinFlyPanel";
    static constexpr const char* UIGUIDEPANEL = "UIGuidePanel";
    static constexpr const char* UIOFFLINEPANEL = "UIOfflinePanel";
    static constexpr const char* UICOUNTPANEL = "UICountPanel";
    static constexpr const char* UIRESULTPANEL = "UIResultPanel";
    static constexpr const char* UIRECORDPANEL = "UIRecordPanel";
    static constexpr const char* UI_CELEBRATE_PANEL = "UICelebratePanel";
    static constexpr const char* UI_CASHSHORTNOTE_PANEL = "UICashShortNotePanel";
    static constexpr const char* UI_WALL_PANEL = "UIWallPanel";
    static constexpr const char* UI_SHAKE_PANEL = "UIShakePanel";
    static constexpr const char* UI_NOBAFFLE_PANEL = "UINoBafflePanel";
    static constexpr const char* UI_PHYSICAL_PANEL = "UIPhysicalPanel";
    static constexpr const char* UI_CRAZYNIGHT_PANEL = "UICrazyNightPanel";
    static constexpr const char* UI_LUCKYENERGY_PANEL = "UILuckyEnergyPanel";
    static constexpr const char* UI_DEBUG_PANEL = "UIDebugPanel";
    static constexpr const char* UI_RATE_PANEL = "UIRatePanel";
    static constexpr const char* UI_LIGHTHOUSE_PANEL = "UILightHousePanel";
    static constexpr const char* UI_SLOTSAGAIN_PANEL = "UISlotsAgainPanel";
    static constexpr const char* UI_ROULETTEAGAIN_PANEL = "UIRouletteAgainPanel";
    static constexpr const char* UIOFFERWALLREWARDPANEL = "UIOfferwallRewardPanel";
    static constexpr const char* UIOFFERWALLLISTPANEL = "UIOfferwallListPanel";
    static constexpr const char* UIFREEPHYSICALPANEL = "UIFreePhysicalPanel";
    static constexpr const char* UI_COUNT_OFFERWALL_PANEL = "UICountOfferwallPanel";
    static constexpr const char* UI_FREETIME_PANEL = "UIFreeTimePanel";
    static constexpr const char* UI_FLY_BUFF_PANEL = "UIFlyBuffPanel";

    // Every panel of the game, in the order of the constants above.
    static const std::vector<PanelDef>& Panels();
    // The declaration of `name`, or nullptr for a name that is not a panel.
    static const PanelDef* Find(const std::string& name);

    static const std::vector<std::string> NOMASK;
    static const std::map<std::string, int32_t> dicBar;
};

}  // namespace tumbla
