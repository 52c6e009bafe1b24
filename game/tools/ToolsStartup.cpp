/*
 * Wires the tools and boosts into the engine and opens them to automation. Install registers the
 * components, gives the board a door object for the balloon flag and the guide hints, and adds a
 * dump provider that gathers hints, panels, boost, board and balloon into one JSON object. The
 * automation step works in two stages: ParseTools checks a script step and reduces it to a small
 * set of arguments, and RunTools acts on those. ResetForTests takes the door and the dump provider
 * out again and clears the boost and hint state.
 */
#include "game/tools/ToolsStartup.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/app/AutomationDriver.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/core/World.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropWiget.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/tools/AgainPanels.h"
#include "game/tools/FlyBuff.h"
#include "game/tools/GuideButtons.h"
#include "game/tools/ToolPanels.h"
#include "game/ui/PanelManager.h"

namespace tumbla {

namespace {

constexpr const char* kDumpSection = "tools";

// Forwards the board's questions to GlobalData and GuideHints, so board code needs only the
// BoardBoostsDoor interface. It holds no state: each call reads or changes the live one.
class ToolsBoostsDoor : public BoardBoostsDoor {
public:
    bool IsBalloonOn() override { return GlobalData::balloonFlag; }
    void ShowWallGuide() override { GuideHints::ShowWall(); }
    void ShowShakeGuide() override { GuideHints::ShowShake(); }
    void ShowFreeTimeGuide() override { GuideHints::ShowFreeTime(); }
    void ShowOfferGuide() override { GuideHints::ShowOffer(); }
};

// The step is reported even when the button does not exist. In that case showing is null and
// guideVisible is left out, which keeps a missing button apart from one whose hint is off (false).
template <class T>
nlohmann::json HintOf(const ComponentRef<T>& ref, int32_t step) {
    nlohmann::json j{{"step", step}};
    if (const T* b = ref.Get()) {
        j["showing"] = b->isShowGuiding;
        // The flag above says what the button believes; this says whether the guide object is
        // really active, parents included. A guide object that is gone counts as not visible.
        const GameObject* guide = b->_guideImg.Get();
        j["guideVisible"] = guide && guide->ActiveInHierarchy();
    } else {
        j["showing"] = nullptr;
    }
    return j;
}

// Coins and tokens on the board (any tier): the balloon turns drops into coins.
nlohmann::json BoardDrops() {
    World* world = World::Current();
    // Null means there is no world, while a world without drops gives zero for both counts.
    if (!world) return nullptr;
    std::vector<DropWiget*> items;
    world->FindComponents<DropWiget>(items);
    int coins = 0, tokens = 0;
    for (DropWiget* item : items) {
        const std::string& name = item->Owner().name;
        // With position 0, rfind tests only the start of the name: "Coin_2" counts as a coin,
        // "BigCoin" does not.
        if (name.rfind("Coin", 0) == 0) ++coins;
        if (name.rfind("Token", 0) == 0) ++tokens;
    }
    return {{"coins", coins}, {"tokens", tokens}};
}

// Gives null when there is no panel manager or it has no such panel. The callback itself cannot be
// written to JSON, so only its presence is reported.
nlohmann::json ToolPanelOf(const char* name) {
    PanelManager* panels = PanelManager::Instance();
    ToolPanel* p = panels ? panels->GetPanel<ToolPanel>(name) : nullptr;
    if (!p) return nullptr;
    return {{"btnFlag", p->btnFlag}, {"freeCount", p->freeCount()}, {"hasCompletion", static_cast<bool>(p->onCompletion)}};
}

nlohmann::json AgainPanelOf(const char* name) {
    PanelManager* panels = PanelManager::Instance();
    AgainPanel* p = panels ? panels->GetPanel<AgainPanel>(name) : nullptr;
    if (!p) return nullptr;
    // Visibility is taken from the whole hierarchy, so a close button under a hidden parent is
    // reported as not visible.
    const GameObject* close = p->closeBtn.Get();
    return {{"closeVisible", close && close->ActiveInHierarchy()}};
}

}  // namespace

// The strings are the names templates use for these components, so they have to keep matching the
// template data even if a class is renamed.
void ToolsStartup::RegisterPanels() {
    ComponentRegistry::Register<UIWallPanel>("UIWallPanel");
    ComponentRegistry::Register<UIShakePanel>("UIShakePanel");
    ComponentRegistry::Register<UINoBafflePanel>("UINoBafflePanel");
    ComponentRegistry::Register<UISlotsAgainPanel>("UISlotsAgainPanel");
    ComponentRegistry::Register<UIRouletteAgainPanel>("UIRouletteAgainPanel");
    ComponentRegistry::Register<UIFlyBuffPanel>("UIFlyBuffPanel");
    ComponentRegistry::Register<WallButton>("WallButton");
    ComponentRegistry::Register<ShakeButton>("ShakeButton");
    ComponentRegistry::Register<FreeTimeButton>("FreeTimeButton");
    ComponentRegistry::Register<OfferButton>("OfferButton");
    ComponentRegistry::Register<LightHouseButton>("LightHouseButton");
    ComponentRegistry::Register<FlyBuffButton>("FlyBuffButton");
    ComponentRegistry::Register<FlyBuffPanel>("FlyBuffPanel");
}

void ToolsStartup::Install(World&) {
    RegisterPanels();
    // Ownership of the door passes to BoardBoostsDoor here. The World argument goes unused because
    // the dump looks up the current world each time it runs.
    BoardBoostsDoor::Install(std::make_unique<ToolsBoostsDoor>());
    AutomationDriver::AddDumpProvider(kDumpSection, [](World&) { return Dump(); });
}

// Builds a new snapshot from live state on each call and caches nothing. An object that does not
// exist shows up as null or as an absent key, so a reader should test for a key before using it.
nlohmann::json ToolsStartup::Dump() {
    auto counters = UserData::CounterInfo();
    nlohmann::json j;
    j["hints"] = {{"wall", HintOf(WallButton::instance, counters->wallGuideStep)},
                  {"shake", HintOf(ShakeButton::instance, counters->shakeGuideStep)},
                  {"freeTime", HintOf(FreeTimeButton::instance, counters->freeTimeGuideStep)},
                  {"offer", HintOf(OfferButton::instance, counters->offerGuideStep)}};
    j["panels"] = {{"wall", ToolPanelOf(UI::UI_WALL_PANEL)},
                   {"shake", ToolPanelOf(UI::UI_SHAKE_PANEL)},
                   {"noBaffle", ToolPanelOf(UI::UI_NOBAFFLE_PANEL)},
                   {"slotsAgain", AgainPanelOf(UI::UI_SLOTSAGAIN_PANEL)},
                   {"rouletteAgain", AgainPanelOf(UI::UI_ROULETTEAGAIN_PANEL)}};
    // balloonFlag reads the global directly, while doorBalloonOn asks through the installed door.
    // With ToolsBoostsDoor in place the two agree; a difference means that another door is
    // answering.
    nlohmann::json boost{{"leftTime", counters->flyBuffLeftTime},
                         {"balloonFlag", GlobalData::balloonFlag},
                         {"counting", FlyBuffPanel::IsCounting()},
                         {"enabled", counters->enableFlyBuff},
                         {"doorBalloonOn", BoardBoostsDoor::Get().IsBalloonOn()}};
    if (PanelManager* panels = PanelManager::Instance())
        if (GameObject* main = panels->GetUI(UI::UIMAINPANEL).Get()) {
            std::vector<FlyBuffPanel*> widgets;
            // Inactive widgets are included so that a hidden countdown still reports visible as
            // false instead of losing its keys. Only the first widget found is described.
            main->GetComponentsInChildren<FlyBuffPanel>(widgets, IncludeInactive::Yes);
            if (!widgets.empty()) {
                FlyBuffPanel* w = widgets.front();
                boost["visible"] = w->Owner().ActiveInHierarchy();
                if (UiImage* img = w->leftTimeImg.Get()) {
                    boost["color"] = FlyBuffPanel::ColorName(img->color);
                    boost["fill"] = img->fillAmount;
                }
                if (UiText* t = w->leftTimeText.Get()) boost["text"] = t->text;
                if (UiText* t = w->probabilityText.Get()) boost["probability"] = t->text;
            }
        }
    j["boost"] = boost;
    j["board"] = BoardDrops();
    // Stays null without a FlyBuffButton. The image keys are added only when the image exists, and
    // y only when it also has a RectTransform.
    nlohmann::json balloon = nullptr;
    if (FlyBuffButton* b = FlyBuffButton::instance.Get()) {
        balloon = {{"adReady", b->_isADReady}, {"descending", b->IsDescending()}, {"buttomY", b->_buttomY}};
        if (UiImage* img = b->_img.Get()) {
            balloon["imageEnabled"] = img->Enabled();
            if (RectTransform* r = img->Owner().Rect()) balloon["y"] = r->anchoredPosition.y;
        }
    }
    j["balloon"] = balloon;
    return j;
}

void ToolsStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider(kDumpSection);
    // Only a door of the type installed above is removed, so one that a test put in its place
    // stays. With no door installed the cast gives null and nothing is reset.
    if (dynamic_cast<ToolsBoostsDoor*>(BoardBoostsDoor::Installed())) BoardBoostsDoor::Reset();
    FlyBuffPanel::ResetForTests();
    GuideHints::ResetForTests();
    // Clears the static reference so that a later test does not start out with this balloon.
    FlyBuffButton::instance = {};
}

namespace ToolsSteps {
namespace {

// Returns the reduced arguments, or nullopt with error filled in. RunTools reads "value" and "arg"
// with at(), which throws on a missing key, so each accepted form must carry the key that its
// branch there uses.
std::optional<nlohmann::json> ParseTools(const nlohmann::json& step, std::string& error) {
    const std::string what = step.value("what", std::string());
    if (what == "guide") {
        const auto value = step.find("arg");
        // -1 stands for no usable number: a missing argument, a boolean and an unreadable string
        // all keep it and fail the range check below.
        int n = -1;
        if (value != step.end() && value->is_number_integer()) n = value->get<int>();
        if (value != step.end() && value->is_string()) {
            const std::string& s = value->get_ref<const std::string&>();
            // The number may also arrive as text. Digits only, and at most three of them, means
            // stoi can neither throw nor overflow: "7" gives 7, "-1" is refused for its sign, and
            // "999" converts but fails the range check.
            if (!s.empty() && s.size() < 4 && s.find_first_not_of("0123456789") == std::string::npos) n = std::stoi(s);
        }
        if (n < 0 || n > 7) {
            error = "tools guide needs a step 0-7";
            return std::nullopt;
        }
        return nlohmann::json{{"what", what}, {"value", n}};
    }
    // An argument that is not a string is read as empty, which matches none of the words below and
    // ends in the error text. Only balloon gets past that, as it needs no argument.
    const std::string arg = step.contains("arg") && step["arg"].is_string() ? step["arg"].get<std::string>() : "";
    if (what == "again" && (arg == "slots" || arg == "roulette")) return nlohmann::json{{"what", what}, {"arg", arg}};
    if (what == "hint" && (arg == "wall" || arg == "shake" || arg == "freeTime" || arg == "offer"))
        return nlohmann::json{{"what", what}, {"arg", arg}};
    if (what == "balloon") return nlohmann::json{{"what", what}};
    error = "needs guide N | again slots|roulette | balloon | hint wall|shake|freeTime|offer";
    return std::nullopt;
}

nlohmann::json RunTools(World&, const nlohmann::json& args) {
    const std::string what = args.at("what").get<std::string>();
    if (what == "guide") {
        UserData::SetCurGuideID(args.at("value").get<int32_t>());
        // The reply reads the step back from UserData instead of repeating the argument, so the
        // script sees what was stored.
        return {{"guide", UserData::CurGuideID()}};
    }
    if (what == "again") {
        // ParseTools lets only two words through here, so anything other than "slots" means
        // roulette.
        const bool slots = args.at("arg") == "slots";
        EventCenter::PostDispatchEvent(slots ? EventID::SLOTSAGAIN : EventID::ROULETTEAGAIN);
        return {{"again", args.at("arg")}};
    }
    if (what == "hint") {
        const std::string arg = args.at("arg").get<std::string>();
        if (arg == "wall") GuideHints::ShowWall();
        if (arg == "shake") GuideHints::ShowShake();
        if (arg == "freeTime") GuideHints::ShowFreeTime();
        if (arg == "offer") GuideHints::ShowOffer();
        return {{"hint", arg}};
    }
    // Only balloon can reach this point: ParseTools accepts four words, and the other three have
    // returned above.
    FlyBuffButton* balloon = FlyBuffButton::instance.Get();
    if (!balloon) return {{"error", "no balloon"}};
    balloon->Move();
    // Read after Move, so a reply of false tells the script that the descent did not start.
    return {{"descending", balloon->IsDescending()}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef tools;
    tools.name = "tools";
    tools.synopsis = "tools guide N | tools again slots|roulette | tools balloon | tools hint wall|shake|freeTime|offer";
    tools.help = "set the tutorial step, post an empty spin with none left, start the balloon's descent, show a hint";
    // Names the positional words in order: tools hint wall gives what = hint and arg = wall, the
    // keys ParseTools looks up.
    tools.shortKeys = {"what", "arg"};
    tools.parse = ParseTools;
    tools.handler = RunTools;
    AutomationSteps::Register(std::move(tools));
}

}  // namespace ToolsSteps
}  // namespace tumbla
