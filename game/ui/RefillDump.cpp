/*
 * Collects the player's refill counters and adds what the open panels display. Panel values are
 * read from the labels, so they are the text on screen and not the numbers behind it. The counters
 * are present on each call, while "refillPanel", "countPanel" and "offlinePanel" appear only when
 * such a panel is found; a null manager gives the counters alone.
 */
#include "game/ui/RefillDump.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/core/UI.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIPhysicalPanel.h"

namespace tumbla {

namespace {

// A missing object or text component reads as an empty string, so the key stays in the dump.
std::string TextOf(GameObject& panel, const char* name) {
    GameObject* o = FindInPanel(panel, name);
    UiText* t = o ? o->GetComponent<UiText>() : nullptr;
    return t ? t->text : std::string();
}

}  // namespace

nlohmann::json DumpRefill(const PanelManager* panels) {
    auto counter = UserData::CounterInfo();
    nlohmann::json out = {{"energy", UserData::PhysicalCount()},
                          {"videoRefills", UserData::GetTokenByVideoCount()},
                          {"freeRefills", UserData::GetTokenNoVideoCount()},
                          {"boughtToday", counter->todayBuyPhysicalTimes},
                          {"offerGuideStep", counter->offerGuideStep},
                          {"offlineToken", UserData::OfflineToken},
                          {"offlineTime", UserData::OfflineTime}};
    if (!panels) return out;
    // Both names write the same key: if both panels are open, the second replaces the first.
    // "flag" is false when the panel has no UIPhysicalPanel.
    for (const char* name : {UI::UI_PHYSICAL_PANEL, UI::UIFREEPHYSICALPANEL}) {
        GameObject* p = panels->GetUI(name).Get();
        if (!p) continue;
        const UIPhysicalPanel* behaviour = p->GetComponent<UIPhysicalPanel>();
        out["refillPanel"] = {{"name", name},
                              {"remaining", TextOf(*p, "remainingText")},
                              {"flag", behaviour && behaviour->flag}};
    }
    // One key again serves two panels, and the later name wins.
    for (const char* name : {UI::UICOUNTPANEL, UI::UI_COUNT_OFFERWALL_PANEL}) {
        if (GameObject* p = panels->GetUI(name).Get())
            out["countPanel"] = {{"name", name},
                                 {"hour", TextOf(*p, "textHour")},
                                 {"min", TextOf(*p, "textMin")},
                                 {"sec", TextOf(*p, "textSec")}};
    }
    if (GameObject* p = panels->GetUI(UI::UIOFFLINEPANEL).Get()) out["offlinePanel"] = {{"hint", TextOf(*p, "textHint")}};
    return out;
}

}  // namespace tumbla
