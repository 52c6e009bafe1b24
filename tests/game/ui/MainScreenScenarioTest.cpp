// The game booted headless on the real board with the main screen and the
// fly-in layer open: holding the pointer over the board still drops, and a
// press on a main-screen button does not.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/ui/ButtonBehaviours.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiLayout.h"
#include "game/board/TNGameSystem.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/effects/UIFlowLightInSA.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIGuidePanel.h"
#include "boot/BootTestSupport.h"

namespace tumbla {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// The usual hold point: window (270, 600) from the top of 540 x 960, in
// screen pixels with the origin bottom-left.
constexpr glm::vec2 kHoldAt{270.0f, 360.0f};

class MainScreenScenario : public test::BootedBoardTest {
protected:
    void SetUp() override {
        BootedBoardTest::SetUp();
        Util::ResetUiForTests();  // the tap guard's last click belongs to an earlier host's clock
    }
    void TearDown() override {
        Util::ResetUiForTests();
        BootedBoardTest::TearDown();
    }
    int64_t HoldFor(glm::vec2 at, double seconds) {
        const int64_t before = TNGameSystem::Instance->dropCount;
        input.BeginFrame();
        input.OnPointerDown(kMousePointerId, at);
        host->StepFor(seconds, kDt);
        input.BeginFrame();
        input.OnPointerUp(kMousePointerId, at);
        host->StepFor(0.5, kDt);
        return TNGameSystem::Instance->dropCount - before;
    }
};

TEST_F(MainScreenScenario, AHoldOverTheBoardDropsWithTheMainScreenOpenAndAButtonPressDoesNot) {
    Boot();
    PanelManager* panels = PanelManager::Instance();
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(panels->GetUI(UI::UIMAINPANEL).Get(), nullptr);
    ASSERT_NE(panels->GetUI(UI::UI_COIN_FLY_PANEL).Get(), nullptr);

    // Three seconds at one drop per 0.3 s.
    EXPECT_GE(HoldFor(kHoldAt, 3.0), 9);
    EXPECT_LE(UserData::PhysicalCount(), 31);

    // Over the wall button the press belongs to the UI.
    GameObject* wall = host->GetWorld().Find("UIRoot/Canvas/Layer1/UIMainPanel/Content/wallBtn");
    ASSERT_NE(wall, nullptr);
    const CanvasRect r = UiRect(*wall);
    const glm::vec2 onButton = CanvasToScreen(r.min + r.size * 0.5f, UiScreen::Layout());
    EXPECT_EQ(HoldFor(onButton, 2.0), 0);
}

TEST_F(MainScreenScenario, ButtonsLetRoundCornersThroughShrinkWhilePressedAndSweepInStepWithTheBoard) {
    Boot();
    // Past the tutorial, whose overlay takes every touch but the board's.
    UserData::SetCurGuideID(UIGuidePanel::kLastStep);
    if (auto* guide = PanelManager::Instance()->GetPanel<UIGuidePanel>(UI::UIGUIDEPANEL))
        guide->ShowStep(UIGuidePanel::kLastStep);
    host->StepFor(0.5, kDt);
    World& world = host->GetWorld();
    // The board's scene values are where every sweep starts.
    EXPECT_GT(TNGameSystem::Instance->moveTime, 0.0f);
    EXPECT_FLOAT_EQ(UIFlowLightInSA::SharedMoveTime(), TNGameSystem::Instance->moveTime);
    EXPECT_FLOAT_EQ(UIFlowLightInSA::SharedDelayMoveTime(), TNGameSystem::Instance->delayMoveTime);

    const std::pair<const char*, const char*> roundButtons[] = {
        {"UIRoot/Canvas/Layer1/UIMainPanel/Content/topBar/infoBtn", UI::UIINFOPANEL},
        {"UIRoot/Canvas/Layer1/UIMainPanel/Content/topBar/settingBtn", UI::UISETTINGPANEL}};
    for (const auto& [path, opens] : roundButtons) {
        GameObject* button = world.Find(path);
        ASSERT_NE(button, nullptr) << path;
        const CanvasRect r = UiRect(*button);
        // The square's corners are outside the round icon: touches there go
        // to whatever lies below, and a hold there drops on the board.
        for (glm::vec2 f :
             {glm::vec2(0.06f), glm::vec2(0.94f), glm::vec2(0.06f, 0.94f), glm::vec2(0.94f, 0.06f)})
            EXPECT_NE(EventSystem::Current()->Raycast(world, r.min + r.size * f, UiScreen::Layout()), button)
                << path << " at " << f.x << ", " << f.y;
        const glm::vec2 corner = CanvasToScreen(r.min + r.size * 0.94f, UiScreen::Layout());
        EXPECT_GE(HoldFor(corner, 1.0), 2) << path << ": the corner is the board's";
        const glm::vec2 centre = CanvasToScreen(r.min + r.size * 0.5f, UiScreen::Layout());
        EXPECT_EQ(HoldFor(centre, 1.0), 0) << path << ": the middle is the button's";
        EXPECT_NE(PanelManager::Instance()->GetUI(opens).Get(), nullptr) << path << " opens " << opens;
        PanelManager::Instance()->Close(opens);
        host->StepFor(0.6, kDt);
    }

    // The tool icons are not round: their whole square is the button's, gaps
    // between the strokes included.
    for (const char* tool : {"wallBtn", "shakeBtn", "noBaffleBtn"}) {
        GameObject* button = world.Find(std::string("UIRoot/Canvas/Layer1/UIMainPanel/Content/") + tool);
        ASSERT_NE(button, nullptr) << tool;
        const CanvasRect r = UiRect(*button);
        for (float x : {0.1f, 0.5f, 0.9f})
            for (float y : {0.1f, 0.5f, 0.9f})
                EXPECT_EQ(EventSystem::Current()->Raycast(world, r.min + r.size * glm::vec2(x, y), UiScreen::Layout()),
                          button)
                    << tool << " at " << x << ", " << y;
    }

    // A press shrinks the button and a release gives it its size back.
    GameObject* cash = world.Find("UIRoot/Canvas/Layer1/UIMainPanel/Content/topBar/maxBonusBtn");
    ASSERT_NE(cash, nullptr);
    const CanvasRect r = UiRect(*cash);
    const glm::vec2 at = CanvasToScreen(r.min + r.size * 0.5f, UiScreen::Layout());
    input.BeginFrame();
    input.OnPointerMove(kMousePointerId, at);
    host->StepFor(0.1, kDt);
    const float rest = cash->transform.LocalScale().x;
    EXPECT_NEAR(rest, ButtonHover::kHoverScale, 1e-3f) << "the pointer over it";
    input.BeginFrame();
    input.OnPointerDown(kMousePointerId, at);
    host->StepFor(0.1, kDt);
    EXPECT_NEAR(cash->transform.LocalScale().x, rest * 0.9f, 1e-3f);
    input.BeginFrame();
    input.OnPointerUp(kMousePointerId, at);
    host->StepFor(0.1, kDt);
    // The click opened the conversion panel, which now lies under the
    // pointer: neither pressed nor hovered.
    EXPECT_NE(PanelManager::Instance()->GetUI(UI::UICONVERTPANEL).Get(), nullptr);
    EXPECT_NEAR(cash->transform.LocalScale().x, 1.0f, 1e-3f);
}

// The refill panels that list the offerwalls: every line of text, every
// offerwall row and every button stands clear of the others and inside the
// panel's frame (the two-row list once covered the video count and the
// refill button).
TEST_F(MainScreenScenario, TheRefillPanelsWithTheOfferwallListOverlapNothing) {
    Boot();
    PanelManager* panels = PanelManager::Instance();
    struct Case {
        const char* panel;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases{
        {UI::UIFREEPHYSICALPANEL, {"infoTxt", "remainingText", "offerTxt", "btnNormalVideo", "btnNormalBuy"}},
        {UI::UI_COUNT_OFFERWALL_PANEL, {"infoTxt", "clockBg", "offerTxt", "btnOK"}},
    };
    for (const Case& c : cases) {
        panels->Show(c.panel);
        host->StepFor(0.5, kDt);
        GameObject* panel = panels->GetUI(c.panel).Get();
        ASSERT_NE(panel, nullptr) << c.panel;
        Transform* frameAt = panel->transform.Find("Content");
        ASSERT_NE(frameAt, nullptr) << c.panel;
        GameObject* frame = &frameAt->Owner();
        const auto part = [&](const std::string& path) -> GameObject* {
            Transform* at = frameAt->Find(path);
            return at && at->Owner().ActiveInHierarchy() ? &at->Owner() : nullptr;
        };
        std::vector<std::pair<std::string, CanvasRect>> rects;
        for (const std::string& name : c.parts) {
            EXPECT_NE(frameAt->Find(name), nullptr) << c.panel << ": " << name;
            if (GameObject* o = part(name)) rects.emplace_back(name, UiRect(*o));  // shown ones only
        }
        int rows = 0;
        for (const char* row : {"btnTapjoy", "btnIronsource"}) {
            GameObject* o = part(std::string("offerwallListC/OfferwallList/") + row);
            if (!o) continue;
            rects.emplace_back(row, UiRect(*o));
            ++rows;
        }
        EXPECT_EQ(rows, 2) << c.panel << ": both offerwalls are listed";
        const CanvasRect inside = UiRect(*frame);
        for (size_t i = 0; i < rects.size(); ++i) {
            const CanvasRect& a = rects[i].second;
            EXPECT_TRUE(a.min.x >= inside.min.x && a.min.y >= inside.min.y && a.Max().x <= inside.Max().x &&
                        a.Max().y <= inside.Max().y)
                << c.panel << ": " << rects[i].first << " reaches out of the frame";
            for (size_t j = i + 1; j < rects.size(); ++j) {
                const CanvasRect& b = rects[j].second;
                const bool apart = a.Max().x <= b.min.x || b.Max().x <= a.min.x || a.Max().y <= b.min.y ||
                                   b.Max().y <= a.min.y;
                EXPECT_TRUE(apart) << c.panel << ": " << rects[i].first << " overlaps " << rects[j].first;
            }
        }
        panels->Close(c.panel);
        host->StepFor(0.5, kDt);
    }
}

}  // namespace
}  // namespace tumbla
