/*
 * Opens the main screen's panels and reports their state as JSON for automation. Open registers
 * Dump as a section provider with the automation driver and then shows the two panels through
 * PanelManager. Each Dump call starts from the live UIMainPanel, looks widgets up by object name
 * inside it and adds the static hourglass time and the fly-in door's own report. ResetForTests
 * undoes the registration and clears the static state that outlives a panel.
 */
#include "game/ui/MainScreen.h"

#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/board/BoardDoors.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/ui/MainScreenDoors.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIMainCoinNumber.h"
#include "game/ui/UIMainHourglass.h"
#include "game/ui/UIMainPanel.h"
#include "game/ui/UIMainToolButtons.h"
#include "game/ui/UIMainWidgets.h"

namespace tumbla {

namespace {

constexpr const char* kTag = "MainScreen";
constexpr const char* kDumpSection = "main";

// Gives null both when the object is missing and when it has no UiText. The text is read even
// while the object is hidden, so pair it with Visible where that matters.
nlohmann::json TextOf(GameObject& panel, std::string_view name) {
    GameObject* o = FindInPanel(panel, name);
    auto* t = o ? o->GetComponent<UiText>() : nullptr;
    if (!t) return nullptr;
    return t->text;
}

// A missing object reads as false, the same as a hidden one. An inactive parent also makes it
// false, since the whole hierarchy is checked.
bool Visible(GameObject& panel, std::string_view name) {
    GameObject* o = FindInPanel(panel, name);
    return o && o->ActiveInHierarchy();
}

// Combines two objects: the hint component sits on `object`, while the reported x comes from the
// RectTransform of `tab`. If either is missing the whole hint is null, not a partial record.
template <class Hint>
nlohmann::json HintOf(GameObject& panel, std::string_view object, std::string_view tab) {
    GameObject* o = FindInPanel(panel, object);
    Hint* hint = o ? o->GetComponent<Hint>() : nullptr;
    GameObject* t = FindInPanel(panel, tab);
    if (!hint || !t || !t->Rect()) return nullptr;
    return {{"x", t->Rect()->anchoredPosition.x}, {"target", hint->TargetX()}, {"count", hint->Count()}};
}

template <class Tool>
nlohmann::json ToolOf(const ComponentRef<Tool>& ref) {
    const Tool* tool = ref.Get();
    if (!tool) return nullptr;
    return {{"count", tool->count}, {"clickFlag", tool->clickFlag}};
}

}  // namespace

nlohmann::json MainScreen::Dump() {
    nlohmann::json j;
    UIMainPanel* main = UIMainPanel::Instance();
    j["open"] = main != nullptr;
    if (main) {
        GameObject& p = main->Owner();
        j["tokens"] = TextOf(p, "textToken");
        j["dollars"] = TextOf(p, "textDollar");
        j["cards"] = TextOf(p, "textAmazonCard");
        j["energy"] = TextOf(p, "textPhysical");
        j["countdownVisible"] = Visible(p, "physicalCount");
        j["countdown"] = TextOf(p, "textPhysicalCountDown");
        // The free count is null while freeRoot is hidden, so a leftover text is not reported as
        // running free time.
        j["freeTime"] = Visible(p, "freeRoot") ? TextOf(p, "txtFreeCount") : nlohmann::json(nullptr);
        j["hints"] = {{"slots", HintOf<UIMainSlotsHint>(p, "slotsHint", "hintSlot")},
                      {"roulette", HintOf<UIMainRouletteHint>(p, "rouletteHint", "hintRoulette")},
                      {"reward", HintOf<UIMainRewardHint>(p, "rewardHint", "hintReward")}};
        j["hourglass"] = {{"visible", Visible(p, "root")},
                          {"countTime", UIMainHourglass::countTime},
                          {"text", TextOf(p, "txtCountTime")}};
        j["tools"] = {{"wall", ToolOf(main->wallBtn)},
                      {"shake", ToolOf(main->shakeBtn)},
                      {"noBaffle", ToolOf(main->noBaffleBtn)}};
        j["banners"] = {{"bigWin", Visible(p, "bigWinPanel")},
                        {"freeTime", Visible(p, "freeTimePanel")},
                        {"tapTap", Visible(p, "taptapHint")},
                        {"night", Visible(p, "nightHint")}};
        j["jars"] = {{"saved", TextOf(p, "txtSaved")}, {"energy", TextOf(p, "txtEnergy")}};
        j["againFlags"] = {{"slots", main->slotsAgainFlag}, {"roulette", main->rouletteAgainFlag}};
        j["debugButton"] = Visible(p, "debugBtn");
    }
    // Outside the `main` check, so the fly-in state is reported even with the main screen closed.
    // Without an installed door the default Dump gives null.
    j["fly"] = CoinFlyDoor::Get().Dump();
    return j;
}

bool MainScreen::Open() {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) {
        Log::E(kTag, "no panel manager: the main screen stays closed");
        return false;
    }
    // Registered before the panels are shown, so the section stays available even when the next
    // line fails and Open returns false.
    AutomationDriver::AddDumpProvider(kDumpSection, [](World&) { return Dump(); });
    if (!panels->Show(UI::UIMAINPANEL, 1)) return false;
    // The fly-in layer is optional: its failure is logged and Open still returns true.
    if (!panels->Show(UI::UI_COIN_FLY_PANEL, 1)) Log::E(kTag, "no fly-in layer: credits show no fly-in");
    return true;
}

void MainScreen::ResetForTests() {
    AutomationDriver::RemoveDumpProvider(kDumpSection);
    UIMainHourglass::countTime = 0;
    CoinFlyDoor::Reset();
    MainServerDoor::Reset();
}

}  // namespace tumbla
