/*
 * Connects remote configuration, A/B groups, analytics and local reminders to the rest of the
 * game. Install fills the game's seams, creates the notification store and the desktop notifier,
 * and adds an object that polls for due reminders on every update. The board start later goes
 * through the installed door, which builds the push controller on that store. Two dump providers
 * expose the resulting state to automation. Everything shares one process-wide state, so Install
 * has to run before the board door can schedule anything.
 */
#include "game/remoteconfig/RemoteConfigStartup.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/base/DateTime.h"
#include "engine/base/Paths.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/board/BoardDoors.h"
#include "game/core/GameClock.h"
#include "game/core/GameSeams.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/net/AnalyticsUtil.h"
#include "game/net/TarnAnalytics.h"
#include "game/remoteconfig/ABTestInfo.h"
#include "game/remoteconfig/LocalPushController.h"
#include "game/remoteconfig/OnlineGameConfig.h"
#include "services/notify/DesktopNotifier.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "RemoteConfig";

// push keeps a reference to the object in notifications, so that one must be created first and
// must not be replaced while the controller is still in use.
struct State {
    std::unique_ptr<LocalNotificationStandIn> notifications;
    // Due reminders on the desktop too, when the session has a message bus.
    std::unique_ptr<DesktopNotifier> desktop;
    std::unique_ptr<LocalPushController> push;
    std::vector<std::string> banners;
};

// Left to the end of the process: the controller's event subscription must
// not outlive the event centre in the static teardown.
State& S() {
    static State* state = new State;
    return *state;
}

// Asks ABTestInfo at each call instead of keeping the answer, so a group overridden by a later
// fetch is seen at once.
struct ABTestSeam final : IABTestInfo {
    ABTestState GetABTestState(ABTestType type) override { return ABTestInfo::GetABTestState(type); }
};

struct AnalyticsSeam final : IAnalyticsEvents {
    void LogEvent(const std::string& eventName) override { AnalyticsUtil::Log(eventName); }
};

// Passes the test on as the integer value of its enum, so renumbering ABTestType would change what
// is reported.
struct TarnSeam final : ITarnAnalytics {
    void ABTestTag(ABTestType testNo, const std::string& testName, const std::string& testGroup,
                   const std::string& testGroupName) override {
        TarnAnalytics::ABTestTag(static_cast<int32_t>(testNo), testName, testGroup, testGroupName);
    }
};

// Board start: a new controller reschedules every reminder.
class NotificationsDoor final : public BoardDeviceDoor {
public:
    void StartLocalNotifications() override {
        if (!S().notifications) return;
        // The controller is stored before StartCheckPush runs, because its subscription captures
        // the object's address. Reminders booked by an earlier controller are cancelled there by
        // their fixed ids.
        S().push = std::make_unique<LocalPushController>(*S().notifications);
        S().push->StartCheckPush();
    }
};

// Polls once per update, so a reminder falling due while the game runs is shown at the next one.
class BannerPump final : public Component {
public:
    void Update() override { RemoteConfigStartup::ShowDueNotifications(); }
};

// A tick is 100 nanoseconds, so a millisecond is 10,000 ticks: 1,000 ms adds 10,000,000 ticks, one
// second, to the Unix epoch.
std::string ClockText(int64_t ms) {
    return DateTime(GameClock::UnixEpochTicks + ms * 10'000, DateTimeKind::Local).ToString("yyyy-MM-dd HH:mm:ss");
}

// Asking for this dump is not free of effects: if nothing has used them yet, config() loads the
// configuration and cache() draws and saves the player's groups.
nlohmann::json DumpConfig(World&) {
    nlohmann::json j;
    const auto& config = OnlineGameConfig::config();
    j["loaded"] = config.has_value();
    j["requests"] = OnlineGameConfig::RequestsSent();
    j["lastFetch"] = OnlineGameConfig::LastFetchOutcome();
    if (config) {
        j["isDefaultConfig"] = config->isDefaultConfig;
        nlohmann::json schemes = nlohmann::json::array();
        for (const Scheme& s : config->ab_test.schemes)
            schemes.push_back({{"name", s.name}, {"state", static_cast<int>(s.state)}});
        j["ab_test"] = schemes;
        nlohmann::json results = nlohmann::json::object();
        // Keyed by name, so of several results with the same name the dump shows the last.
        for (const SlotsFresh& r : config->default_result) results[r.name] = r.value;
        j["default_result"] = results;
    }
    nlohmann::json groups = nlohmann::json::object(), drawn = nlohmann::json::object();
    for (const auto& [type, state] : ABTestInfo::cache()) {
        const std::string name(ABTestTypeName(type));
        // "drawn" holds the player's own group and "groups" the one in effect; they differ where
        // the configuration overrides the test.
        drawn[name] = std::string(ABTestStateName(state));
        groups[name] = std::string(ABTestStateName(ABTestInfo::GetABTestState(type)));
    }
    j["groups"] = groups;
    j["drawn"] = drawn;
    return j;
}

// Works before Install and before the board starts: without a store the lists stay empty, without
// a controller offlineCoinReminder is false, and "desktop" is left out.
nlohmann::json DumpPush(World&) {
    nlohmann::json j;
    nlohmann::json schedule = nlohmann::json::array();
    nlohmann::json ids = nlohmann::json::array();
    if (S().notifications) {
        for (const auto& n : S().notifications->Pending()) {
            schedule.push_back({{"id", n.id}, {"due", ClockText(n.dueUnixMs)}, {"title", n.title}});
            ids.push_back(n.id);
        }
    }
    j["ids"] = ids;
    j["schedule"] = schedule;
    j["requested"] = LocalPushController::RequestedFiles();
    j["offlineCoinReminder"] = S().push && S().push->IsPushOfflineCoin();
    const PushItems& items = LocalPushController::pushItems();
    j["tokenTexts"] = items.token_pushs ? items.token_pushs->size() : 0;
    j["rewardTexts"] = items.reward_pushs ? items.reward_pushs->size() : 0;
    j["banners"] = S().banners;
    if (S().desktop)
        j["desktop"] = {{"bus", S().desktop->HasBus()}, {"delivered", S().desktop->Delivered()},
                        {"failed", S().desktop->Failed()}, {"logged", S().desktop->Logged()}};
    return j;
}

}  // namespace

// Unix milliseconds by the game's clock instead of the system's, so due times move along when that
// clock is shifted. The division drops fractions of a millisecond.
int64_t RemoteConfigStartup::ClockMs() {
    return (GameClock::NowTicks() - GameClock::UnixEpochTicks) / 10'000;
}

void RemoteConfigStartup::Install(World& world) {
    GameSeams::Current().abTestInfo = std::make_shared<ABTestSeam>();
    GameSeams::Current().analytics = std::make_shared<AnalyticsSeam>();
    GameSeams::Current().tarnAnalytics = std::make_shared<TarnSeam>();

    // The store gets a function rather than a fixed time, so it can read the current clock
    // whenever it needs to. Reminders already due are taken right below, before the pump exists,
    // so they are logged but not shown as banners.
    S().notifications = std::make_unique<LocalNotificationStandIn>(
        Paths::DataPath() + LocalNotificationStandIn::FileName(), [] { return ClockMs(); });
    // What fell due while the game was closed was the phone's to show.
    for (const LocalNotification& n : S().notifications->TakeDue(ClockMs()))
        Log::I(kTag, "notification {0} fell due while the game was closed", n.id);
    S().desktop = std::make_unique<DesktopNotifier>(DesktopNotifier::SessionBusAddress());
    BoardDeviceDoor::Install(std::make_unique<NotificationsDoor>());
    GameObject& pump = world.CreateObject(kBannerObject);
    // Keeps the pump alive across scene loads; without it due reminders would stop appearing after
    // the first change of scene.
    world.DontDestroyOnLoad(pump);
    pump.AddComponent<BannerPump>();

    AutomationDriver::AddDumpProvider("config", DumpConfig);
    AutomationDriver::AddDumpProvider("push", DumpPush);
}

LocalNotificationStandIn* RemoteConfigStartup::Notifications() { return S().notifications.get(); }
LocalPushController* RemoteConfigStartup::PushController() { return S().push.get(); }
const std::vector<std::string>& RemoteConfigStartup::BannersShown() { return S().banners; }

// Passes each due reminder to the log, the banner list, the in-game message and, when there is
// one, the desktop. Before Install and after a reset it returns at once.
void RemoteConfigStartup::ShowDueNotifications() {
    if (!S().notifications) return;
    for (const LocalNotification& n : S().notifications->TakeDue(ClockMs())) {
        std::string text = n.title;
        // Title "A" with message "B" gives two lines, A above B; a missing title gives just "B",
        // without an empty first line.
        if (!n.message.empty()) text += text.empty() ? n.message : "\n" + n.message;
        Log::I(kTag, "notification {0} is due: {1}", n.id, n.title);
        // Kept in this form for BannersShown and the dump, and not cleared until ResetForTests.
        S().banners.push_back(n.title + ": " + n.message);
        Util::ShowContent(text);
        if (S().desktop) S().desktop->Notify(n.title, n.message);
    }
}

void RemoteConfigStartup::ResetForTests() {
    BoardDeviceDoor::Reset();
    AutomationDriver::RemoveDumpProvider("config");
    AutomationDriver::RemoveDumpProvider("push");
    // Empties the state in place; the State object itself stays allocated. A pump still in the
    // world then finds no store and does nothing.
    S() = State{};
    OnlineGameConfig::ResetForTests();
    ABTestInfo::ResetForTests();
    LocalPushController::ResetForTests();
}

}  // namespace tumbla
