// The game booted headless on the real board with the tutorial on: a new
// player's first step cuts a hole around the drop point, a tap inside it
// drops a token, a tap outside only moves the tutorial on; an overlay that
// lets every touch through leaves the board to the player.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/SceneCamera.h"
#include "game/board/GuideMask.h"
#include "game/board/TNGameSystem.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIGuidePanel.h"
#include "boot/BootTestSupport.h"

namespace tumbla {
namespace {

constexpr float kDt = 1.0f / 60.0f;

class GuideScenario : public test::BootedBoardTest {
protected:
    GuideScenario() { launch.guide = true; }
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
