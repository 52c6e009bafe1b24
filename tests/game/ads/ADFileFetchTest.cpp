// The ad file at start, from the stand-in configuration host.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "devserver/core/EmbeddedBackends.h"
#include "engine/core/AppHost.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/ads/ADManager.h"
#include "game/ads/AdsStartup.h"
#include "game/ads/MoPubBridge.h"
#include "game/ads/TarnAdsBridge.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/net/TarnAnalytics.h"
#include "game/net/VeskWebRequestUtil.h"
#include "game/net/WebRequestHost.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Web requests finish only when the host is polled. As a component in the world, this polls once
// with every frame that host.Step() runs, so a fetch moves along with the game.
class RequestPump : public Component {
public:
    void Update() override { WebRequestHost::Poll(); }
};

class AdFileFetch : public ::testing::Test {
protected:
    AdFileFetch() { host.GetWorld().CreateObject("RequestPump").AddComponent<RequestPump>(); }
    // Runs while the world still exists, as members are destroyed after this body. The backends
    // pointer is null in a test that starts none, hence the check before the stop.
    ~AdFileFetch() override {
        AdsStartup::ResetForTests();
        WebRequestHost::ResetForTests();
        VeskWebRequestUtil::ResetForTests();
        TarnAnalytics::ResetForTests();
        TimerManager::ResetForTests();
        GlobalData::ResetForTests();
        PlayerPrefs::Reset();
        if (backends) backends->Stop();
        Settings::ResetGlobal();
    }
    // Runs real frames until both networks have started (the file has been settled).
    bool Settle() {
        AdsStartup::Install(host.GetWorld());
        ADManager::Init();
        // Up to 3000 rounds with at least 2 ms of sleep each, so about six seconds of real time or
        // more. The sleep matters because the answer comes over a real socket while frames alone
        // would race past it.
        for (int i = 0; i < 3000; ++i) {
            if (ADManager::mopubBridge()->State() != InitState::UnInit) return true;
            host.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    test::TempDir dir;
    test::LogCapture logs;
    TestHost host;
    std::unique_ptr<DevServer> backends;
};

TEST_F(AdFileFetch, ACountryWithAFileOfItsOwnReadsIt) {
    backends = StartEmbeddedBackends();
    ASSERT_TRUE(backends);
    // Set before Settle(), since the country decides which file is asked for first.
    GlobalData::country = "DE";
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(logs.Contains("/config/ad-de.json"));
    EXPECT_FALSE(ADManager::enableTarnAdsBidding) << "ad-de.json switches bidding off";
    // The default of -1 tells a stored 0 from a value that was never stored.
    EXPECT_EQ(PlayerPrefs::GetInt(ADManager::kPrefEnableBidding, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetString(ADManager::kPrefRewardId), "0123456789abcdef0123456789abcdef");
}

TEST_F(AdFileFetch, ACountryWithoutAFileFallsBackToTheGeneralOne) {
    // The request for ad-fr.json fails first; the general file is read after it, and its values
    // are the ones applied and stored.
    logs.Expect("ad-fr.json");
    backends = StartEmbeddedBackends();
    ASSERT_TRUE(backends);
    GlobalData::country = "FR";
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(logs.Contains(">>> [ADManager] used default url"));
    EXPECT_TRUE(logs.Contains("/config/ad.json"));
    EXPECT_TRUE(ADManager::enableTarnAdsBidding);
    EXPECT_EQ(PlayerPrefs::GetInt(ADManager::kPrefEnableBidding, -1), 1);
}

TEST_F(AdFileFetch, WithNoHostTheStoredValuesOfTheLastFileApply) {
    logs.Expect("/config/ad.json");
    logs.Expect("fetch reward id failed");
    // A loopback port where nothing listens.
    nlohmann::json tree = Settings::Global().Tree();
    // Changes this one address in a copy of the current settings, so the rest of the configuration
    // stays as it was.
    tree["backend"]["configBaseUrl"] = "http://127.0.0.1:9/config/";
    Settings::SetGlobal(Settings::FromText(tree.dump()));
    // Written before the start, as an earlier run would have left them. With the fetch failing,
    // the id and the flag can come from nowhere else.
    PlayerPrefs::SetString(ADManager::kPrefRewardId, "ffffeeeeddddccccbbbbaaaa99998888");
    PlayerPrefs::SetInt(ADManager::kPrefEnableTarnAds, 0);
    GlobalData::country = "US";
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(logs.Contains("fetch reward id failed"));
    EXPECT_EQ(ADManager::adUnitReward.id, "ffffeeeeddddccccbbbbaaaa99998888");
    EXPECT_FALSE(ADManager::enableTarnAds);
    // The flag has to be applied before the networks start; otherwise the second network would
    // already be initialised here.
    EXPECT_FALSE(ADManager::tarnAdsBridge()->IsInited()) << "the stored flag keeps the maker's network off";
}

}  // namespace
}  // namespace tumbla
