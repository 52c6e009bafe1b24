#include "game/boot/GameBoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/framework/MonoSingleton.h"
#include "game/core/CoroutineTaskExecutor.h"
#include "game/core/DataHub.h"
#include "game/core/EventCenter.h"
#include "game/core/GameClock.h"
#include "game/core/GameManager.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"
#include "game/foundation/Singleton.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"
#include "game/state/VersionInfo.h"
#include "services/sdk/SocialLogin.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Keeps the bound ids in order, so a test sees both when a binding came and whether it came twice.
struct RecordingCash : ICashServerHelper {
    std::vector<std::string> binds;
    void BindOneSignal(const std::string& id) override { binds.push_back(id); }
};

class GameBootTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    void Reset() {
        // The world goes first, while the global state its components may use is still there; the
        // statics are cleared after it.
        host.reset();
        GameBoot::ResetForTests();
        ConfigSystem::ResetForTests();
        EventCenter::ResetForTests();
        TimerManager::ResetForTests();
        GameClock::ResetForTests();
        GlobalData::ResetForTests();
        MonoSingleton<CoroutineTaskExecutor>::ResetForTests();
        SingletonRegistry::ResetAllForTests();
        Log::ResetForTests();
    }
    // Each call makes a new host. Start returns null when it refuses to boot, so callers assert
    // the result before they go on.
    GameManager* Boot(std::string version = "2.0.0", int32_t code = 20000) {
        host = std::make_unique<TestHost>();
        GameBootDef def;
        def.versionName = std::move(version);
        def.versionCode = code;
        def.silenceLogs = false;
        def.installCrashReporter = false;
        return GameBoot::Start(host->GetWorld(), std::move(def));
    }
    // Ends the process's run: the store is written as the board does on quit.
    void Shutdown() {
        // The save has to come before Reset. Without it the next Boot would not find this run's
        // launch count and version in the store.
        ASSERT_TRUE(UserData::SaveNow().ok);
        Reset();
    }

    test::TempDir dir;
    test::LogCapture logs;
    std::unique_ptr<TestHost> host;
};

TEST_F(GameBootTest, EachStartUpOpensTheStoreCountsOneLaunchAndRecordsTheVersion) {
    ASSERT_NE(Boot("2.0.0", 20000), nullptr);
    EXPECT_EQ(UserData::CounterInfo()->launchTimes, 1);
    EXPECT_EQ(*UserData::VersionInfo(), (VersionInfo{"2.0.0", 20000}));
    EXPECT_GT(std::get<int64_t>(UserData::TryGetAttr(Attr::TICKS, int64_t{0})), 63'000'000'000);
    // A second store opening in the same run counts nothing more.
    logs.Expect("already");
    GameBoot::Startup()->InitConfig();
    EXPECT_EQ(UserData::CounterInfo()->launchTimes, 1);
    Shutdown();

    // This boot reads what Shutdown saved: the counter goes from 1 to 2, and the log line shows
    // that the old version was read before the new one replaced it.
    ASSERT_NE(Boot("2.1.0", 20100), nullptr);
    EXPECT_EQ(UserData::CounterInfo()->launchTimes, 2);
    EXPECT_EQ(*UserData::VersionInfo(), (VersionInfo{"2.1.0", 20100}));
    EXPECT_TRUE(logs.Contains("lastVersion: 2.0.0, currentVersion: 2.1.0"));
}

TEST_F(GameBootTest, WithoutAGameBackendThePushBindingIsQuietlyDropped) {
    ASSERT_NE(Boot(), nullptr);
    // Six seconds go past the five-second delay of the binding. The id checked next is not empty,
    // so there was something to bind, and still no error is logged.
    host->StepFor(6.0);
    EXPECT_FALSE(GameBoot::Startup()->Push().GetPermissionSubscriptionState().userId.empty());
}

TEST_F(GameBootTest, TheBuildVersionIsTheDefault) {
    GameBootDef def;
    // VersionCompare gives 1 when its first version is the newer, so the default has to be above
    // 0.0.0.
    EXPECT_EQ(VersionInfo::VersionCompare(def.versionName, "0.0.0"), 1);
    EXPECT_GT(def.versionCode, 0);
}

TEST_F(GameBootTest, ASecondBootInOneProcessIsRefused) {
    ASSERT_NE(Boot(), nullptr);
    logs.Expect("already started");
    // The first boot is still running in this same world; the second call answers null and does
    // not build another manager.
    EXPECT_EQ(GameBoot::Start(host->GetWorld()), nullptr);
}

TEST_F(GameBootTest, ConversionDataClearOrganicOnlyWhenTheyAreAJsonObject) {
    struct Case {
        const char* text;
        bool organicAfter;
    };
    const Case cases[] = {
        {R"({"af_status":"Non-organic","is_first_launch":false})", false},
        {"not json", true},
        {"[1,2]", true},
        {"", true},
    };
    ASSERT_NE(Boot(), nullptr);
    logs.Expect("Convert string to json failse");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set again for each case because the first one clears it. Otherwise the later cases would
        // read false whatever the parser did.
        UserData::AccountInfo()->isOrganic = true;
        GameStartup::OnDidReceiveConversionData(c.text);
        EXPECT_EQ(UserData::AccountInfo()->isOrganic, c.organicAfter);
    }
    EXPECT_TRUE(logs.Contains(std::string("config:") + cases[0].text));
}

TEST_F(GameBootTest, TheStartStepStartsTheStandInsAndBindsThePushSubscriberFiveSecondsLater) {
    auto cash = std::make_shared<RecordingCash>();
    GameManager* gm = Boot();
    ASSERT_NE(gm, nullptr);
    // The recorder can go in after Boot, since the binding takes place only seconds after the
    // start step.
    GameSeams::Current().cashServer = cash;
    // Has to be set before the first step, which carries the account's country over to GlobalData.
    UserData::AccountInfo()->country = "JP";
    host->Step();  // start step; the stand-ins answer through the main-thread queue
    host->Step();
    EXPECT_EQ(GlobalData::country, "JP");
    auto& social = static_cast<SocialStandIn&>(GameBoot::Startup()->Social());
    EXPECT_EQ(social.Activations(), 1);
    EXPECT_FALSE(UserData::AccountInfo()->isOrganic);  // the stand-in's organic record still parses
    GameObject* callbacks = host->GetWorld().Find(GameStartup::kAttributionCallbackObject);
    ASSERT_NE(callbacks, nullptr);
    // Living in the scene that is not destroyed on load, the callback object is still there after
    // a scene switch.
    EXPECT_EQ(callbacks->SceneId(), World::kDontDestroyOnLoadScene);
    const std::string subscriber = GameBoot::Startup()->Push().GetPermissionSubscriptionState().userId;
    EXPECT_FALSE(subscriber.empty());

    // 4.5 s is short of the five-second delay and the next 1.0 s goes past it, at about 5.5 s. The
    // list with a single id also shows that the binding ran once.
    host->StepFor(4.5);
    EXPECT_TRUE(cash->binds.empty());
    host->StepFor(1.0);
    EXPECT_EQ(cash->binds, (std::vector<std::string>{subscriber}));
    EXPECT_EQ(DataHub::Get<GameManager>(), gm);
}

}  // namespace
}  // namespace tumbla
