// The game booted headless on the real board with the tutorial on: a new
// player's first step cuts a hole around the drop point, a tap inside it
// drops a token, a tap outside only moves the tutorial on; an overlay that
// lets every touch through leaves the board to the player.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/Screen.h"
#include "engine/http/HttpClient.h"
#include "engine/input/InputState.h"
#include "engine/settings/Settings.h"
#include "game/board/GuideMask.h"
#include "game/board/TNGameSystem.h"
#include "game/boot/BoardLaunch.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIGuidePanel.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class GuideScenario : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previousAssets = old;
        setenv("TUMBLA_ASSET_DIR", TUMBLA_TEST_ASSET_DIR, 1);
        setenv("TUMBLA_NETTIME_SITES", "[]", 1);
        Settings::ResetGlobal();
        Resources::ResetForTests();
        BoardLaunch::ResetForTests();
        Screen::SetSize({540.0f, 960.0f});
        EngineRandom::InitState(20261225);
        logs.Expect("/config/ad.json"), logs.Expect("fetch reward id failed");  // no configuration host here
        logs.Expect("Response Error");  // nor a maker backend
        logs.Expect("af_id is empty");  // the returning player's country refresh, with no attribution id
    }
    void TearDown() override {
        Input::ResetForTests();
        BoardLaunch::ResetForTests();
        host.reset();
        unsetenv("TUMBLA_NETTIME_SITES");
        Settings::ResetGlobal();
        setenv("TUMBLA_ASSET_DIR", previousAssets.c_str(), 1);
        Resources::ResetForTests();
    }
    void Boot() {
        host = std::make_unique<TestHost>();
        Input::SetSource(&input);
        BoardLaunchDef def;
        def.boot.silenceLogs = false;
        def.boot.installCrashReporter = false;
        def.backendClients = false;
        def.guide = true;
        ASSERT_TRUE(BoardLaunch::Start(host->GetWorld(), http, def));
        // A returning player: the login does not wait for the country lookup.
        auto account = UserData::AccountInfo() ? std::make_shared<Account>(*UserData::AccountInfo()) : std::make_shared<Account>();
        account->country = "US";
        UserData::SetAccountInfo(account);
        ASSERT_TRUE(host->StepUntil([] {
            // The scene loads off the frame loop: give it real time too.
            if (BoardLaunch::CurrentPhase() == BoardLaunch::Phase::Ready) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        },
                                    6000, kDt));
        host->StepFor(1.0, kDt);
        ASSERT_TRUE(TNGameSystem::Instance);
    }
    // A press and release at screen point `at` (pixels, bottom-left); the drops it made.
    int64_t Tap(glm::vec2 at) {
        const int64_t before = TNGameSystem::Instance->dropCount;
        input.BeginFrame();
        input.OnPointerDown(kMousePointerId, at);
        host->StepFor(2 * kDt, kDt);
        input.BeginFrame();
        input.OnPointerUp(kMousePointerId, at);
        host->StepFor(0.5, kDt);
        return TNGameSystem::Instance->dropCount - before;
    }
    UIGuidePanel* Guide() const { return PanelManager::Instance()->GetPanel<UIGuidePanel>(UI::UIGUIDEPANEL); }

    std::string previousAssets;
    std::unique_ptr<TestHost> host;
    HttpClient http;
    InputState input;
    test::TempDir data;
    test::LogCapture logs;
};

TEST_F(GuideScenario, InsideTheBoardHoleATapDropsAndOutsideItOnlyMovesTheTutorialOn) {
    Boot();
    UIGuidePanel* guide = Guide();
    ASSERT_NE(guide, nullptr) << "a new player meets the tutorial";
    EXPECT_EQ(guide->ShownStep(), 0);
    EXPECT_TRUE(GlobalData::guideFlag);
    GuideMask* mask = guide->Mask();
    ASSERT_NE(mask, nullptr);
    GameObject* drop = host->GetWorld().Find("GuideTargets/Drop");
    ASSERT_NE(drop, nullptr);
    ASSERT_EQ(mask->target.Get(), drop);
    EXPECT_EQ(mask->Force, 6);
    EXPECT_FALSE(mask->isUI);
    EXPECT_TRUE(mask->FingerShown());

    const glm::vec3 hole = SceneCamera::Main()->WorldToScreenPoint(drop->transform.Position());
    const glm::vec2 inside{hole.x + 10.0f, hole.y - 10.0f};
    const glm::vec2 outside{270.0f, 120.0f};  // low on the screen, over the table
    const int32_t energy = UserData::PhysicalCount();

    EXPECT_EQ(Tap(inside), 1);
    EXPECT_EQ(UserData::PhysicalCount(), energy - 1);
    EXPECT_EQ(UserData::CurGuideID(), 0) << "the board took the tap, not the tutorial";

    EXPECT_EQ(Tap(outside), 0);
    EXPECT_EQ(UserData::PhysicalCount(), energy - 1);
    EXPECT_EQ(UserData::CurGuideID(), 1) << "the overlay took it: one step on";
    EXPECT_EQ(Guide()->ShownStep(), 1);

    // An overlay that lets every touch through: the same outside tap drops.
    mask->SetMat(drop->Handle(), 4, false, 260.0f);
    EXPECT_TRUE(mask->FingerShown());
    EXPECT_EQ(Tap(outside), 1);
    EXPECT_EQ(UserData::CurGuideID(), 1);
}

}  // namespace
}  // namespace tumbla
