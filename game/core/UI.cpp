/*
 * Keeps one table of panel declarations and answers questions about panels from it. Panels and
 * Find read the table directly, while NOMASK and dicBar hold copies extracted by two scans during
 * static initialisation. A new or changed panel is therefore edited in one place, in the table,
 * and the derived lists follow. The static initialiser of another source file may run before
 * NOMASK and dicBar are filled, but it can call Panels or Find, which build the table on demand.
 */
#include "game/core/UI.h"

#include <algorithm>

namespace tumbla {

namespace {

// One line per panel. Only what differs from PanelDef's defaults is written.
const std::vector<PanelDef>& Declarations() {
    // Built on the first call, so the initialisers of NOMASK and dicBar can already use it.
    // Designated initialisers must follow the field order of PanelDef (masked before recorded
    // before barStyle before openSound), or the entry does not compile. Fields left out keep their
    // defaults: the UIMAPPANEL entry sets only barStyle 2, so it stays on layer 1, masked,
    // recorded and with PanelAnim::Pop.
    static const std::vector<PanelDef> panels{
        {.name = UI::UILOGINPANEL, .masked = false, .openSound = "", .anim = PanelAnim::None},
        {.name = UI::UIMAINPANEL, .masked = false, .recorded = false, .openSound = ""},
        {.name = UI::UIDETAILINFOPANEL, .barStyle = 1},
        {.name = UI::UIMAPPANEL, .barStyle = 2},
        {.name = UI::UICOLLECTPANEL, .barStyle = 1},
        {.name = UI::UIOVERVIEWPANEL, .barStyle = 1},
        {.name = UI::UIPRESTIGEPANEL, .barStyle = 2},
        {.name = UI::UIWATCHADPANEL, .barStyle = 1},
        {.name = UI::UIVIPADPANEL, .barStyle = 1},
        {.name = UI::UIREVIEWPANEL, .barStyle = 1},
        {.name = UI::UIBOOSTPANEL, .barStyle = 1},
        {.name = UI::UIADBOOSTPANEL, .barStyle = 1},
        {.name = UI::UIDRAMAPANEL, .masked = false},
        {.name = UI::UIROLETTEPANEL, .barStyle = 1},
        {.name = UI::UIROLETTERESULTPANEL, .masked = false},
        {.name = UI::UIBAGPANEL, .barStyle = 1},
        {.name = UI::UICONFIRMPANEL, .barStyle = 1},
        {.name = UI::UIREWARDPANEL},
        {.name = UI::UICASHREWARDPANEL},
        {.name = UI::UIRESEARCHPANEL},
        {.name = UI::UIBUYSKILLPOINTPANEL},
        {.name = UI::UIRESETRESEARCHPANEL},
        {.name = UI::UISHOPPANEL, .masked = false},
        {.name = UI::UILOADINGPANEL, .masked = false},
        {.name = UI::UITASKPANEL},
        {.name = UI::UIDAILYPANEL, .barStyle = 1},
        {.name = UI::UITASKRESULTPANEL, .masked = false},
        {.name = UI::UIHBPANEL},
        {.name = UI::UISIGNPANEL},
        {.name = UI::UIWALLETPANEL},
        {.name = UI::UICASHOUTPANEL},
        {.name = UI::UIINFOPANEL},
        {.name = UI::UIACCOUNTPANEL},
        {.name = UI::UICOVERPANEL},
        {.name = UI::UIFACEBOOKPANEL},
        {.name = UI::UISETTINGPANEL},
        {.name = UI::UICONVERTPANEL},
        {.name = UI::UICOLLECTIONPANEL},
        {.name = UI::UINETPANEL},
        {.name = UI::UI_COIN_FLY_PANEL, .masked = false, .recorded = false, .openSound = "", .anim = PanelAnim::None},
        {.name = UI::UIGUIDEPANEL, .masked = false, .anim = PanelAnim::None},
        {.name = UI::UIOFFLINEPANEL},
        {.name = UI::UICOUNTPANEL},
        {.name = UI::UIRESULTPANEL},
        {.name = UI::UIRECORDPANEL},
        {.name = UI::UI_CELEBRATE_PANEL, .layer = 2},
        {.name = UI::UI_CASHSHORTNOTE_PANEL},
        {.name = UI::UI_WALL_PANEL},
        {.name = UI::UI_SHAKE_PANEL},
        {.name = UI::UI_NOBAFFLE_PANEL},
        {.name = UI::UI_PHYSICAL_PANEL},
        {.name = UI::UI_CRAZYNIGHT_PANEL},
        {.name = UI::UI_LUCKYENERGY_PANEL},
        {.name = UI::UI_DEBUG_PANEL, .masked = false},
        {.name = UI::UI_RATE_PANEL},
        {.name = UI::UI_LIGHTHOUSE_PANEL},
        {.name = UI::UI_SLOTSAGAIN_PANEL},
        {.name = UI::UI_ROULETTEAGAIN_PANEL},
        {.name = UI::UIOFFERWALLREWARDPANEL},
        {.name = UI::UIOFFERWALLLISTPANEL},
        {.name = UI::UIFREEPHYSICALPANEL},
        {.name = UI::UI_COUNT_OFFERWALL_PANEL},
        {.name = UI::UI_FREETIME_PANEL},
        {.name = UI::UI_FLY_BUFF_PANEL},
    };
    return panels;
}

// Collects the names in table order. An entry that doesn't mention masked is masked by default and
// is skipped, so a panel gets in here only by writing masked = false.
std::vector<std::string> UnmaskedPanels() {
    std::vector<std::string> names;
    for (const PanelDef& p : Declarations())
        if (!p.masked) names.emplace_back(p.name);
    return names;
}

// Style 0 stays out, so a name absent from the map means no bar: UIMAPPANEL gives "UIMapPanel"
// with 2, UIDRAMAPANEL gives nothing. If a name were declared twice, emplace would keep the first
// style.
std::map<std::string, int32_t> BarPanels() {
    std::map<std::string, int32_t> bars;
    for (const PanelDef& p : Declarations())
        if (p.barStyle != 0) bars.emplace(p.name, p.barStyle);
    return bars;
}

}  // namespace

const std::vector<PanelDef>& UI::Panels() { return Declarations(); }

// Scans the table from the front and compares text, not pointers, so case and spelling must match
// the string: "UIRoulettePanel" is found, the constant's own spelling UIROLETTEPANEL is not.
const PanelDef* UI::Find(const std::string& name) {
    const std::vector<PanelDef>& panels = Declarations();
    auto it = std::find_if(panels.begin(), panels.end(), [&](const PanelDef& p) { return name == p.name; });
    // The pointer leads into the static table, which never changes after it is built, so callers
    // may keep it and must not delete it.
    return it == panels.end() ? nullptr : &*it;
}

const std::vector<std::string> UI::NOMASK = UnmaskedPanels();
const std::map<std::string, int32_t> UI::dicBar = BarPanels();

}  // namespace tumbla
