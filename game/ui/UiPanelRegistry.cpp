/*
 * Ties each component class to the string that templates use for it. UiStartup::Install calls this
 * before it builds the UI root, because the root gets its PanelManager from a template. The
 * strings are therefore part of the template format: a class can be renamed freely in C++, but a
 * changed string no longer matches the templates that use it.
 */
#include "game/ui/UiPanelRegistry.h"

#include "engine/core/Template.h"
#include "game/ui/ContactUsButton.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UICountPanel.h"
#include "game/board/GuideMask.h"
#include "game/ui/UIDebugPanel.h"
#include "game/ui/UIGuidePanel.h"
#include "game/ui/UIInfoPanel.h"
#include "game/ui/UIMainCoinNumber.h"
#include "game/ui/UIMainHourglass.h"
#include "game/ui/UIMainPanel.h"
#include "game/ui/UIMainToolButtons.h"
#include "game/ui/UIMainWidgets.h"
#include "game/ui/UINetPanel.h"
#include "game/ui/UIOfflinePanel.h"
#include "game/ui/UIPhysicalPanel.h"
#include "game/ui/UIPlaceholderPanel.h"
#include "game/ui/UIRatePanel.h"
#include "game/ui/UIResultPanel.h"
#include "game/ui/UISettingPanel.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

void RegisterUiPanels() {
    // The manager is a template component like the others; Install looks for it on the new root
    // and gives up when it is not there.
    ComponentRegistry::Register<PanelManager>("PanelManager");
    // Used on single labels rather than on a whole panel: each one carries its own language key in
    // its template fields.
    ComponentRegistry::Register<PanelText>("PanelText");
    // The template behind this component serves whatever panel name was asked for, so one
    // registration is enough for all placeholders.
    ComponentRegistry::Register<UIPlaceholderPanel>("UIPlaceholderPanel");
    ComponentRegistry::Register<UINetPanel>("UINetPanel");
    ComponentRegistry::Register<UIResultPanel>("UIResultPanel");
    ComponentRegistry::Register<UIMainPanel>("UIMainPanel");
    ComponentRegistry::Register<UIMainTokenGroup>("UIMainTokenGroup");
    ComponentRegistry::Register<UIMainDollarsGroup>("UIMainDollarsGroup");
    ComponentRegistry::Register<UIMainCardGroup>("UIMainCardGroup");
    ComponentRegistry::Register<UIMainCoinNumber>("UIMainCoinNumber");
    ComponentRegistry::Register<UIMainSlotsHint>("UIMainSlotsHint");
    ComponentRegistry::Register<UIMainRouletteHint>("UIMainRouletteHint");
    ComponentRegistry::Register<UIMainRewardHint>("UIMainRewardHint");
    ComponentRegistry::Register<UIMainHourglass>("UIMainHourglass");
    ComponentRegistry::Register<UIMainWallButton>("UIMainWallButton");
    ComponentRegistry::Register<UIMainShakeButton>("UIMainShakeButton");
    ComponentRegistry::Register<UIMainNoBaffleButton>("UIMainNoBaffleButton");
    ComponentRegistry::Register<UIMainInfoButton>("UIMainInfoButton");
    ComponentRegistry::Register<UIMainSettingButton>("UIMainSettingButton");
    ComponentRegistry::Register<UIMainMaxBonusButton>("UIMainMaxBonusButton");
    ComponentRegistry::Register<TapPanel>("TapPanel");
    ComponentRegistry::Register<UIDebugPanel>("UIDebugPanel");
    // The energy refill panels.
    ComponentRegistry::Register<UIPhysicalPanel>("UIPhysicalPanel");
    // Derives from UIPhysicalPanel but needs a line of its own: a template that named the base
    // class would get the base's Buy and PanelName, and no offer guide.
    ComponentRegistry::Register<UIFreePhysicalPanel>("UIFreePhysicalPanel");
    ComponentRegistry::Register<UICountPanel>("UICountPanel");
    ComponentRegistry::Register<UICountOfferwallPanel>("UICountOfferwallPanel");
    ComponentRegistry::Register<UIOfflinePanel>("UIOfflinePanel");
    ComponentRegistry::Register<UIGuidePanel>("UIGuidePanel");
    ComponentRegistry::Register<UIGuideStep>("UIGuideStep");
    ComponentRegistry::Register<GuideMask>("GuideMask");
    // The template fields of this one may replace its four sprite names; those left out keep the
    // defaults of the class.
    ComponentRegistry::Register<UISettingPanel>("UISettingPanel");
    ComponentRegistry::Register<UIInfoPanel>("UIInfoPanel");
    ComponentRegistry::Register<UIRatePanel>("UIRatePanel");
    ComponentRegistry::Register<ContactUsButton>("ContactUsButton");
}

}  // namespace tumbla
