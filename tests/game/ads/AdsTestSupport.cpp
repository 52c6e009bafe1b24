/*
 * Puts a headless host under the ad tests. The constructor drives the game clock from the world's
 * own time and adds an object that ticks the timers; the destructor resets the global state that
 * would otherwise carry over into the next test. A test first collects overrides with UseSdk, then
 * calls Start, which turns them into the global settings before it installs the ads and starts the
 * networks. What the game reported is read back from the log file in the test's data folder.
 */
#include "AdsTestSupport.h"

#include <fstream>
#include <sstream>

#include "engine/base/DateTime.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/ads/ADManager.h"
#include "game/ads/AdsDoors.h"
#include "game/ads/AdsStartup.h"
#include "game/ads/MoPubBridge.h"
#include "game/ads/TarnAdsManager.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/net/AnalyticsUtil.h"
#include "game/net/TarnAnalytics.h"
#include "services/ads/StandInAdNetwork.h"
#include "services/analytics/EventLogFile.h"

namespace tumbla::test {
namespace {

// What the game manager does each frame for the timers.
class TimerPump : public Component {
public:
    void Update() override { TimerManager::OnUpdate(Time::DeltaTime()); }
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

AdsTest::AdsTest() : world(host.GetWorld()) {
    // Stepping the host is what moves this clock. The lambda keeps a pointer to the host's world,
    // so the destructor resets the clock in its body, while the host member still exists.
    GameClock::UseScriptedClock(GameClock::FromCivil(2026, 3, 1, 10, 0, 0),
                                [w = &world] { return w->time.realtimeSinceStartup; });
    world.CreateObject("TimerPump").AddComponent<TimerPump>();
}

AdsTest::~AdsTest() {
    AdsStartup::ResetForTests();
    AdsLuckyEnergyDoor::Reset();
    TimerManager::ResetForTests();
    TarnAnalytics::ResetForTests();
    AnalyticsUtil::ResetForTests();
    PlayerPrefs::Reset();
    GameClock::ResetForTests();
    Settings::ResetGlobal();
}

void AdsTest::UseSdk(const nlohmann::json& sdk) {
    // A later call replaces an earlier value of the same key as a whole; nested objects are not
    // merged here.
    for (auto it = sdk.begin(); it != sdk.end(); ++it) sdkOverrides[it.key()] = it.value();
}

void AdsTest::Start() {
    const std::string defaults = ReadFile(std::string(TUMBLA_TEST_ASSET_DIR) + "/settings/default.json");
    nlohmann::json overrides = {{"sdk", sdkOverrides}};
    // Global settings go in before Install and StartNetworks, so both run with the overrides in
    // place. An override {"a": 1} arrives as {"sdk": {"a": 1}}.
    Settings::SetGlobal(Settings::FromText(defaults, overrides.dump()));
    AdsStartup::Install(world);
    ADManager::isInited = true;
    ADManager::adUnitReward = GameAdID::REWARD();
    ADManager::StartNetworks();
}

StandInAdNetwork& AdsTest::Mediation() { return ADManager::mopubBridge()->Sdk(); }

StandInAdNetwork& AdsTest::Maker() {
    // The cast is unchecked: adsNative must be set and hold a TarnAdsNativeStandIn when this is
    // called.
    return *static_cast<TarnAdsNativeStandIn*>(TarnAdsManager::adsNative.get())->Network();
}

std::vector<nlohmann::json> AdsTest::AnalyticsEvents(const std::string& name) const {
    std::vector<nlohmann::json> events;
    std::istringstream lines(ReadFile(dir.DataPath() + EventLogFile::kAnalytics));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        // With exceptions off, a malformed line parses to a discarded value, which is not an
        // object and is skipped. A log file that cannot be opened reads as empty text and gives an
        // empty list.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == name) events.push_back(j);
    }
    return events;
}

}  // namespace tumbla::test
