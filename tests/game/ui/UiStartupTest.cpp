// The game's start-up brings the UI up and hands the board's panel requests to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "engine/http/HttpClient.h"
#include "engine/settings/Settings.h"
#include "game/board/BoardDoors.h"
#include "game/boot/BoardLaunch.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Runs the real start-up on a headless host with a scene name that does not exist, which shows
// that the UI root does not depend on the board's scene being loaded.
TEST(UiStartupTest, TheGameStartUpBuildsTheUiRootAndTheBoardsPanelRequestsOpenPanels) {
    ::setenv("TUMBLA_NETTIME_SITES", "[]", 1);
    // Reset here and again at the end, so settings do not carry over between this test and its
    // neighbours.
    Settings::ResetGlobal();
    test::TempDir dir;
    test::LogCapture log;
    log.Expect("NoSuchScene");
    log.Expect("/config/ad.json"), log.Expect("fetch reward id failed");  // no configuration host here
    log.Expect("Response Error");  // the configuration fetches too
    {
        auto host = std::make_unique<TestHost>();
        HttpClient http;
        BoardLaunchDef def;
        def.scene = "NoSuchScene";
        def.boot.installCrashReporter = false;
        def.boot.silenceLogs = false;
        ASSERT_TRUE(BoardLaunch::Start(host->GetWorld(), http, def));
        host->StepFrames(3);
        ASSERT_NE(PanelManager::Instance(), nullptr);
        ASSERT_NE(host->GetWorld().Find("UIRoot/Canvas/Layer1"), nullptr);
        // The request goes through the board's door and not to the panel manager, so the panel
        // turning up under Layer1 proves that start-up connected the two.
        BoardPanelsDoor::Get().ShowPanel(UI::UI_PHYSICAL_PANEL);
        host->StepFrames(2);
        EXPECT_NE(host->GetWorld().Find("UIRoot/Canvas/Layer1/UIPhysicalPanel/Content/closeBtn"), nullptr);
        // Has to run while the host and the HTTP client still exist; both were passed to Start and
        // are destroyed at the end of this block.
        BoardLaunch::ResetForTests();
    }
    ::unsetenv("TUMBLA_NETTIME_SITES");
    Settings::ResetGlobal();
}

}  // namespace
}  // namespace tumbla
