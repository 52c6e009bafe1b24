/*
 * Builds the two offerwall services, hands them to their managers, and gives automation a way to
 * drive and inspect them. Services live in one static state that the frame pump, the step handler
 * and the dump all read; the managers get the same shared objects through SetService. Install must
 * set the services before it adds the managers, because a manager subscribes when it is enabled. A
 * step passes through ParseStep, which checks it and writes plain arguments, and then RunStep,
 * which relies on those arguments being complete. ResetForTests undoes the wiring so that Install
 * can run again.
 */
#include "game/ads/OfferwallStartup.h"

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/base/DateTime.h"
#include "engine/base/Paths.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/IronsourceManager.h"
#include "game/ads/OfferwallManager.h"
#include "game/ads/OfferwallPanels.h"
#include "game/ads/TapjoyManager.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/UserData.h"
#include "game/ui/OfferwallDoor.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelTemplates.h"
#include "services/offerwall/StandInOfferwall.h"

namespace tumbla {
namespace {

// The step's definition and its handler meet through this name, so Register, Install and
// ResetForTests must all use it.
constexpr const char* kStep = "offerwall";

struct OfferwallState {
    std::shared_ptr<StandInBalanceOfferwall> first;
    std::shared_ptr<StandInCreditsOfferwall> second;
    World* world = nullptr;
    bool installed = false;
};

OfferwallState& S() {
    static OfferwallState state;
    return state;
}

// Both sides become double before the division to keep fractions: 5 ticks at 2 ticks a second give
// 2.5, not 2.
double ClockSeconds() {
    return static_cast<double>(GameClock::NowTicks()) / static_cast<double>(GameClock::TicksPerSecond);
}

// Advances both services once a frame (their delays and callback deliveries).
class OfferwallServicePump : public Component {
public:
    void Update() override {
        // The local shared pointer keeps the service alive through Advance, even if a callback
        // clears the state meanwhile.
        if (auto s = S().first) s->Advance();
        if (auto s = S().second) s->Advance();
    }
};

// ResetForTests does not unregister components, so a second Install finds the names taken and must
// skip them.
template <class T>
void RegisterOnce(const char* name) {
    if (!ComponentRegistry::IsRegistered(name)) ComponentRegistry::Register<T>(name);
}

class OfferwallPanelsDoor : public OfferwallDoor {
public:
    bool ShouldShowOfferwall() override { return OfferwallManager::shouldShowOfferwall(); }
    // Puts a list under the caller's panel and returns it, or null when none could be made. The
    // callbacks are set after the list exists, which is early enough because the list reads them
    // only at a click.
    GameObject* FillList(GameObject& parent, std::function<void()> onFirstWall,
                         std::function<void()> onSecondWall) override {
        GameObject* list = parent.GetWorld().Instantiate(
            PanelTemplates::Load(OfferwallListController::kTemplate), &parent.transform);
        if (!list) return nullptr;
        if (auto* c = list->GetComponent<OfferwallListController>()) {
            c->onTapjoyDidClick = std::move(onFirstWall);
            c->onIronsourceDidClick = std::move(onSecondWall);
        }
        return list;
    }
};

// The first service wins if both are showing. The pointer is borrowed from the static state, so
// use it within the step and do not keep it.
StandInOfferwallBase* OpenWall() {
    if (S().first && S().first->IsShowing()) return S().first.get();
    if (S().second && S().second->IsShowing()) return S().second.get();
    return nullptr;
}

// Turns a script step into arguments that RunStep can read with at(), which throws on a missing
// key. So "open" always leaves here with "which", and "task" with "index"; anything else is
// refused with a text in error.
std::optional<nlohmann::json> ParseStep(const nlohmann::json& step, std::string& error) {
    auto action = step.find("action");
    const std::string a = action != step.end() && action->is_string() ? action->get<std::string>() : "";
    if (a != "list" && a != "open" && a != "task" && a != "close") {
        error = "needs list, open tasks|wall, task N or close";
        return std::nullopt;
    }
    nlohmann::json args{{"action", a}};
    auto arg = step.find("arg");
    if (a == "open") {
        // A missing argument, or one that is not text, means tasks: a bare "open" opens the first
        // wall.
        const std::string which = arg != step.end() && arg->is_string() ? arg->get<std::string>() : "tasks";
        if (which != "tasks" && which != "wall") {
            error = "open takes tasks or wall";
            return std::nullopt;
        }
        args["which"] = which;
    } else if (a == "task") {
        // -1 stands for "not read yet" and is refused below, as is a negative number given
        // directly. Text must be one to five digits, which also keeps stoll from throwing: "12"
        // gives 12, while "-1" and "123456" are refused.
        int64_t index = -1;
        if (arg != step.end() && arg->is_number_integer()) index = arg->get<int64_t>();
        if (arg != step.end() && arg->is_string()) {
            const std::string& t = arg->get_ref<const std::string&>();
            if (!t.empty() && t.size() < 6 && t.find_first_not_of("0123456789") == std::string::npos)
                index = std::stoll(t);
        }
        if (index < 0) {
            error = "task needs the task's number (from 0)";
            return std::nullopt;
        }
        args["index"] = index;
    }
    return args;
}

nlohmann::json RunStep(World&, const nlohmann::json& args) {
    const std::string action = args.at("action").get<std::string>();
    if (action == "list") {
        PanelManager* panels = PanelManager::Instance();
        return {{"shown", panels && panels->Show(UI::UIOFFERWALLLISTPANEL).Get() != nullptr}};
    }
    if (action == "open") {
        if (args.at("which") == "tasks") {
            TJPlacement* p = TapjoyManager::instance
                                 ? TapjoyManager::instance->GetPlacement(TapjoyManager::kPlacement)
                                 : nullptr;
            return {{"opened", p && p->ShowContent()}};
        }
        // ShowOfferwall's outcome is worked out from two facts: the wall was available before the
        // call, and the service is showing after it.
        const bool available = IronsourceManager::IsOfferwallAvailable();
        IronsourceManager::ShowOfferwall();
        return {{"opened", available && S().second && S().second->IsShowing()}};
    }
    StandInOfferwallBase* wall = OpenWall();
    if (action == "task") {
        // ParseStep lets no negative index through, so the conversion to an unsigned type cannot
        // wrap.
        const auto index = args.at("index").get<size_t>();
        const bool done = wall && wall->CompleteTask(index);
        nlohmann::json r{{"completed", done}};
        // The subscript is not range-checked, so it relies on CompleteTask having accepted this
        // index.
        if (done) r["reward"] = wall->Config().tasks[index].reward;
        return r;
    }
    // Only "close" is left here, since ParseStep admits four actions. With no wall open the answer
    // is false.
    return {{"closed", wall && wall->CloseWall()}};
}

nlohmann::json WallJson(const StandInOfferwallBase& wall) {
    return {{"open", wall.IsShowing()}, {"completed", wall.CompletedTasks()}, {"earned", wall.Earned()}};
}

nlohmann::json Dump(World& world) {
    nlohmann::json j;
    const auto timeInfo = UserData::TimeInfo();
    // Zero stands for no recorded login and comes out below as an empty text, not as a date.
    const int64_t firstLogin = timeInfo ? timeInfo->offerwallWaitTime : 0;
    j["shouldShow"] = OfferwallManager::shouldShowOfferwall();
    j["time"] = OfferwallManager::config().time;
    j["firstLogin"] =
        firstLogin > 0 ? DateTime(firstLogin, DateTimeKind::Local).ToString("yyyy-MM-dd HH:mm:ss") : "";
    j["requests"] = OfferwallManager::RequestsSent();
    j["lastFetch"] = OfferwallManager::LastFetchOutcome();
    j["credits"] = {{"count", OfferwallManager::CreditCount()}, {"total", OfferwallManager::CreditedTotal()}};
    j["energy"] = UserData::PhysicalCount();
    j["serverEnergy"] = ShadowServerData::Physical();
    // The "service" key appears only when there is no service: WallJson replaces the whole object
    // otherwise. The second wall's section works the same way.
    nlohmann::json first = {{"service", false}};
    if (auto s = S().first) {
        first = WallJson(*s);
        first["connected"] = s->IsConnected();
        first["contentReady"] = s->IsContentReady(TapjoyManager::kPlacement);
        first["balance"] = s->Balance();
        first["spendAmount"] = TapjoyManager::instance ? TapjoyManager::instance->spendAmount : 0;
        first["balanceChecker"] = TimerManager::Find(TapjoyManager::kBalanceChecker) != nullptr;
    }
    j["tapjoy"] = first;
    nlohmann::json second = {{"service", false}};
    if (auto s = S().second) {
        second = WallJson(*s);
        second["available"] = s->IsAvailable();
        second["pending"] = s->PendingCredits();
        second["totalCredits"] = s->TotalCredits();
        second["paidTotal"] = PlayerPrefs::GetString(IronsourceManager::PREFS_TOTAL, "0");
        auto* m = world.FindFirstComponent<IronsourceManager>(IncludeInactive::Yes);
        second["isInited"] = m && m->isInited;
    }
    j["ironsource"] = second;
    // Inactive objects are searched too, because a hidden button is an inactive one; without that
    // it would be reported as "none".
    auto* button = world.FindFirstComponent<UIMainOfferwallButton>(IncludeInactive::Yes);
    j["mainButton"] = button ? (button->Owner().ActiveSelf() ? "shown" : "hidden") : "none";
    // Here inactive panels are left out, so a reward panel that is not active gives null.
    auto* reward = world.FindFirstComponent<UIOfferwallRewardPanel>();
    j["rewardPanel"] =
        reward ? nlohmann::json{{"num", reward->strNum}, {"content", reward->content}} : nlohmann::json();
    return j;
}

}  // namespace

void OfferwallSteps::Register() {
    AutomationSteps::StepDef def;
    def.name = kStep;
    def.synopsis = "offerwall list | offerwall open tasks|wall | offerwall task N | offerwall close";
    def.help = "open the offerwall list or an offerwall, complete a task of the open offerwall, or close it";
    // Names the step's words in order: "offerwall task 2" gives the action "task" and the argument
    // "2".
    def.shortKeys = {"action", "arg"};
    def.parse = ParseStep;
    AutomationSteps::Register(std::move(def));
}

void OfferwallStartup::Install(World& world) {
    OfferwallState& s = S();
    // A second call does nothing, even with another world, until ResetForTests has cleared the
    // state.
    if (s.installed) return;
    s.installed = true;
    s.world = &world;
    RegisterOnce<OfferwallListController>("OfferwallListController");
    RegisterOnce<UIOfferwallListPanel>("UIOfferwallListPanel");
    RegisterOnce<UIOfferwallRewardPanel>("UIOfferwallRewardPanel");
    RegisterOnce<UIMainOfferwallButton>("UIMainOfferwallButton");
    RegisterOnce<TapjoyManager>("TapjoyManager");
    RegisterOnce<IronsourceManager>("IronsourceManager");

    StandInOfferwallConfig first;
    first.name = "Offer Tasks";
    first.storePath = Paths::DataPath() + kFirstStore;
    StandInOfferwallConfig second;
    second.name = "Offer Wall";
    second.storePath = Paths::DataPath() + kSecondStore;
    s.first = std::make_shared<StandInBalanceOfferwall>(std::move(first), ClockSeconds);
    s.second = std::make_shared<StandInCreditsOfferwall>(std::move(second), ClockSeconds);
    s.first->SetWorld(&world);
    s.second->SetWorld(&world);
    // Must precede the AddComponent calls below: TapjoyManager takes its service in OnEnable, for
    // its listener as well as its placements.
    TapjoyManager::SetService(s.first);
    IronsourceManager::SetService(s.second);

    GameObject& pump = world.CreateObject(kServicesObject);
    // The pump and the managers must outlive scene changes, or the services would stop advancing
    // and lose their listeners.
    world.DontDestroyOnLoad(pump);
    pump.AddComponent<OfferwallServicePump>();
    GameObject& managers = world.CreateObject(kManagersObject);
    world.DontDestroyOnLoad(managers);
    managers.AddComponent<TapjoyManager>();
    managers.AddComponent<IronsourceManager>();

    OfferwallDoor::Install(std::make_unique<OfferwallPanelsDoor>());
    AutomationDriver::AddDumpProvider("offerwall", Dump);
    AutomationSteps::Bind(kStep, RunStep);
}

void OfferwallStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider("offerwall");
    AutomationSteps::Bind(kStep, {});
    OfferwallDoor::Reset();
    TapjoyManager::ResetForTests();
    IronsourceManager::ResetForTests();
    OfferwallManager::ResetForTests();
    // Clears installed as well, so Install can run again. The objects made by Install are not
    // removed here; a pump still running finds empty slots and does nothing.
    S() = OfferwallState{};
}

}  // namespace tumbla
