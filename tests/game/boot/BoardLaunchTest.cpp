#include "game/boot/BoardLaunch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "engine/http/HttpClient.h"
#include "engine/settings/Settings.h"
#include "game/board/BoardDoors.h"
#include "game/localserver/ShadowServerData.h"
#include "engine/ui/Graphic.h"
#include "game/state/Account.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// The launcher on a scene that does not exist: everything up to the scene
// load runs as in the game, the board itself is the scenario tests' business.
class BoardLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TUMBLA_NETTIME_SITES", "[]", 1);  // the device clock, at once
        Settings::ResetGlobal();
        log.Expect("/config/ad.json"), log.Expect("fetch reward id failed");  // no configuration host here
        host = std::make_unique<TestHost>();
        // No configuration host here: the start-up's fetches fail.
        log.Expect("Response Error");
    }
    void TearDown() override {
        BoardLaunch::ResetForTests();
        host.reset();
        ::unsetenv("TUMBLA_NETTIME_SITES");
        Settings::ResetGlobal();
    }
    bool Start() {
        BoardLaunchDef def;
        def.scene = "NoSuchScene";
        def.boot.installCrashReporter = false;
        def.boot.silenceLogs = false;
        if (!BoardLaunch::Start(host->GetWorld(), http, def)) return false;
        // A returning player: the login does not wait for the country
        // lookup, which no backend answers here.
        auto account = UserData::AccountInfo() ? std::make_shared<Account>(*UserData::AccountInfo()) : std::make_shared<Account>();
        account->country = "US";
        UserData::SetAccountInfo(account);
        return true;
    }
    bool RunToEnd() {
        return host->StepUntil(
            [] {
                const BoardLaunch::Phase p = BoardLaunch::CurrentPhase();
                return p == BoardLaunch::Phase::Ready || p == BoardLaunch::Phase::Failed;
            },
            120);
    }

    test::TempDir dir;
    test::LogCapture log;
    std::unique_ptr<TestHost> host;
    HttpClient http;
};

TEST_F(BoardLaunchTest, LogsInOpensTheMainScreenAndReportsAMissingScene) {
    log.Expect("NoSuchScene");
    ASSERT_TRUE(Start());
    EXPECT_EQ(BoardLaunch::CurrentPhase(), BoardLaunch::Phase::WaitingForTime) << "the server starts at the first frame";
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(BoardLaunch::CurrentPhase(), BoardLaunch::Phase::Failed);
    // The login gave the new player the full energy and saved the player file.
    EXPECT_EQ(UserData::PhysicalCount(), 40);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "config"));
    World& world = host->GetWorld();
    host->Step();
    GameObject* energy = world.Find("UIRoot/Canvas/Layer1/UIMainPanel/Content/topBar/energyGroup/unFreeRoot/textPhysical");
    ASSERT_NE(energy, nullptr);
    EXPECT_EQ(energy->GetComponent<UiText>()->text, "40");
    EXPECT_NE(world.Find("UIRoot/Canvas/Layer1/UICoinFlyPanel"), nullptr);
    EXPECT_NE(world.Find(BoardLaunch::kServerHookObject), nullptr);
}

TEST_F(BoardLaunchTest, EachPartInstallsOnlyItsOwnBoardDoor) {
    // A door some other part installed before the launch survives it.
    struct Cycle : BoardCycleDoor {
        bool IsNight() override { return true; }
    };
    BoardCycleDoor::Install(std::make_unique<Cycle>());
    log.Expect("NoSuchScene");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(BoardCycleDoor::Get().IsNight());
    EXPECT_NE(BoardSoundDoor::Installed(), nullptr) << "the interim sound player";
    EXPECT_NE(BoardPanelsDoor::Installed(), nullptr) << "the panel manager";
    EXPECT_EQ(BoardBonusDoor::Installed(), nullptr);
    EXPECT_NE(BoardBoostsDoor::Installed(), nullptr) << "the tools and boosts";
    EXPECT_NE(BoardDeviceDoor::Installed(), nullptr) << "the local reminders";
    // The server door moves the local server's own count.
    ASSERT_NE(BoardServerDoor::Installed(), nullptr);
    ShadowServerData::SetAmazonCardInScene(3);
    BoardServerDoor::Get().AddAmazonCardInScene(-1);
    EXPECT_EQ(ShadowServerData::AmazonCardInScene(), 2);
    // A panel request reaches the panel manager.
    BoardPanelsDoor::Get().ShowPanel("UIOfflinePanel");
    host->Step();
    ASSERT_NE(PanelManager::Instance(), nullptr);
    EXPECT_TRUE(PanelManager::Instance()->GetUI("UIOfflinePanel").Get());
}

TEST_F(BoardLaunchTest, QuitWritesTheServerFileThroughTheHookObject) {
    ASSERT_TRUE(Start());
    log.Expect("NoSuchScene");
    ASSERT_TRUE(RunToEnd());
    host->StepFor(1.5);  // past the server's one-second save throttle (login saved)
    std::filesystem::remove(dir.Path() / "serverConfig");
    ShadowServerData::SetToken(77);
    host->Host().RequestQuit();
    host->Step();
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "serverConfig"));
}

TEST_F(BoardLaunchTest, AQuitBeforeTheSceneIsReadyStillWritesTheServerFile) {
    ASSERT_TRUE(Start());
    // Stop as soon as the login has been answered, while the scene loads.
    ASSERT_TRUE(host->StepUntil([] { return BoardLaunch::CurrentPhase() == BoardLaunch::Phase::LoadingScene; }, 120));
    EXPECT_NE(host->GetWorld().Find(BoardLaunch::kServerHookObject), nullptr);
    std::filesystem::remove(dir.Path() / "serverConfig");
    ShadowServerData::SetToken(77);
    log.Expect("NoSuchScene");
    host->Host().RequestQuit();
    host->Step();
    ASSERT_TRUE(std::filesystem::exists(dir.Path() / "serverConfig"));
    auto saved = ConfigSystem::DeserializeObject((dir.Path() / "serverConfig").string());
    ASSERT_TRUE(saved);
    const auto token = saved->attrDic.find(ShadowServer::AttrKey(ShadowServer::Attr::TOKEN));
    ASSERT_NE(token, saved->attrDic.end());
    EXPECT_EQ(std::get<int32_t>(token->second), 77);
}

TEST_F(BoardLaunchTest, ASecondStartInTheSameProcessIsRefused) {
    ASSERT_TRUE(Start());
    log.Expect("already started");
    EXPECT_FALSE(Start());
}

}  // namespace
}  // namespace tumbla
