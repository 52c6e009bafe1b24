// The tools' main-screen pieces and panels in the game booted headless on
// the real board: the guide hints, the slot offer closed at the night's end,
// the balloon panel following the boost.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/board/BoardDoors.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/SceneStateManager.h"
#include "game/core/ConstStr.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/tools/AgainPanels.h"
#include "game/tools/FlyBuff.h"
#include "game/tools/GuideButtons.h"
#include "game/ui/PanelManager.h"
#include "boot/BootTestSupport.h"

namespace tumbla {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Fixture whose tests must call Boot() first, since panels stays null until then.
class ToolsScenario : public test::BootedBoardTest {
protected:
    void Boot() {
        ASSERT_NO_FATAL_FAILURE(BootedBoardTest::Boot());
        panels = PanelManager::Instance();
        ASSERT_NE(panels, nullptr);
    }
    GameObject* Main(const std::string& path) const {
        return host->GetWorld().Find("UIRoot/Canvas/Layer1/UIMainPanel/Content/" + path);
    }
    static void Click(GameObject* button) {
        ASSERT_NE(button, nullptr);
        // Fires the click handler directly, with no pointer or hit test, so nothing lying over the
        // button can swallow the click.
        button->GetComponent<Button>()->onClick.Invoke();
    }
    // The alpha of the hint's first graphic.
    static float HintAlpha(const GuideHintButton& hint) {
        // -1 lies outside the alpha range of 0 to 1, so a hint without a live graphic fails the
        // alpha checks instead of reading as transparent.
        const Graphic* g = hint._graphics.empty() ? nullptr : hint._graphics.front().Get();
        return g ? g->color.a : -1.0f;
    }

    PanelManager* panels = nullptr;
};

// The saved step goes from 0 straight to 2 here; 1 is its value while a hint is on display, as the
// shake test shows. ShowWallGuide then finds 2 and must leave the step, the flag and the Guide
// object alone.
TEST_F(ToolsScenario, AClickMarksAHintDoneEvenWhenItNeverShowedSoItNeverShowsLater) {
    Boot();
    ASSERT_NE(WallButton::instance.Get(), nullptr);
    EXPECT_EQ(UserData::CounterInfo()->wallGuideStep, 0);
    Click(Main("wallBtn"));
    EXPECT_EQ(UserData::CounterInfo()->wallGuideStep, 2);
    BoardBoostsDoor::Get().ShowWallGuide();  // the first night, after the click
    EXPECT_EQ(UserData::CounterInfo()->wallGuideStep, 2);
    EXPECT_FALSE(WallButton::instance.Get()->isShowGuiding);
    EXPECT_FALSE(Main("wallBtn/Guide")->ActiveSelf());
}

// Timeline of the shake hint, counted from ShowShakeGuide: opaque for 1 s, a cubic fade down for 1
// s, then the mirrored way back up. The alpha checks fall at 0.9, 1.5, 1.8 and 2.5 s, so each
// StepFor builds on the ones before it.
TEST_F(ToolsScenario, AHintPulsesAfterASecondIsNotRestartedAndEndsAtTheClick) {
    Boot();
    ShakeButton* shake = ShakeButton::instance.Get();
    ASSERT_NE(shake, nullptr);
    BoardBoostsDoor::Get().ShowShakeGuide();
    EXPECT_EQ(UserData::CounterInfo()->shakeGuideStep, 1);
    EXPECT_TRUE(shake->isShowGuiding);
    EXPECT_TRUE(Main("shakeBtn/Guide")->ActiveSelf());
    ASSERT_FALSE(shake->_graphics.empty());

    host->StepFor(0.9, kDt);
    EXPECT_FLOAT_EQ(HintAlpha(*shake), 1.0f) << "white and opaque during the first second";
    host->StepFor(0.6, kDt);  // 0.5 s into the fade: InCubic gives 1 - 0.5^3
    EXPECT_NEAR(HintAlpha(*shake), 0.875f, 0.01f);

    shake->ShowGuide();  // the hint is showing: nothing restarts
    host->StepFor(0.3, kDt);
    // 0.8 s into the fade: 1 - 0.512 = 0.488. Had the second ShowGuide restarted the hint, it
    // would be 0.3 s into its opaque second and read 1.
    EXPECT_NEAR(HintAlpha(*shake), 1.0f - 0.8f * 0.8f * 0.8f, 0.01f);
    host->StepFor(0.7, kDt);  // 1.5 s into the loop: on the way back up
    EXPECT_NEAR(HintAlpha(*shake), 0.875f, 0.02f);

    Click(Main("shakeBtn"));
    EXPECT_FALSE(shake->isShowGuiding);
    EXPECT_FALSE(Main("shakeBtn/Guide")->ActiveSelf());
    EXPECT_EQ(UserData::CounterInfo()->shakeGuideStep, 2);
}

// Closing the slot offer after the night ran out ends the night only when
// nothing is left to spin.
TEST_F(ToolsScenario, ClosingTheSlotOfferAtTheNightsEndReturnsToDayOnlyWithNoSpinsLeft) {
    Boot();
    struct Case {
        int32_t stage;
        int32_t spins;
        SceneState::Id after;
    };
    // Against the first case, the second changes only the spins and the third only the stage, so
    // DAY is shown to need both conditions.
    for (const Case c : {Case{ConstStr::Slots_Expire, 0, SceneState::Id::DAY},
                         Case{ConstStr::Slots_Expire, 1, SceneState::Id::NIGHT},
                         Case{ConstStr::Slots_UnExpire, 0, SceneState::Id::NIGHT}}) {
        SCOPED_TRACE(c.stage * 10 + c.spins);
        // The first case ends in DAY, so each pass goes back to NIGHT before it sets the stage and
        // the spins.
        SceneStateManager::ChangeState(SceneState::Id::NIGHT, 45, false);
        TNGameSystem::Instance->GameStage = c.stage;
        UserData::SetSlotsNum(c.spins);
        ASSERT_TRUE(panels->Show(UI::UI_SLOTSAGAIN_PANEL).Get());
        auto* offer = panels->GetPanel<AgainPanel>(UI::UI_SLOTSAGAIN_PANEL);
        ASSERT_NE(offer, nullptr);
        host->StepFor(3.1, kDt);
        Click(offer->closeBtn.Get());
        host->StepFor(1.0, kDt);
        EXPECT_FALSE(panels->GetUI(UI::UI_SLOTSAGAIN_PANEL).Get());
        ASSERT_NE(SceneStateManager::CurState(), nullptr);
        EXPECT_EQ(SceneStateManager::CurState()->id, c.after);
        // The return to day also moves the stage to Rouletee_LightOff; when the night goes on,
        // closing the offer must leave the stage as it was set above.
        const int32_t stage = c.after == SceneState::Id::DAY ? ConstStr::Rouletee_LightOff : c.stage;
        EXPECT_EQ(TNGameSystem::Instance->GameStage, stage);
    }
}

TEST_F(ToolsScenario, TheBalloonPanelFollowsTheBoostAndClosesWhenItEnds) {
    GlobalData::country = "FR";
    Boot();
    GlobalData::country = "FR";  // the login copies the account's country
    UserData::CounterInfo()->flyBuffLeftTime = 3;
    FlyBuffPanel::StartTimeDown();
    ASSERT_TRUE(panels->Show(UI::UI_FLY_BUFF_PANEL).Get());
    auto* panel = panels->GetPanel<UIFlyBuffPanel>(UI::UI_FLY_BUFF_PANEL);
    ASSERT_NE(panel, nullptr);
    // Reads the label afresh on every call, so the same lambda serves before and after each tick.
    // A missing label gives an empty string, which fails the searches below without a crash.
    const auto text = [&] { return panel->hintText.Get() ? panel->hintText.Get()->text : std::string(); };
    EXPECT_NE(text().find("Time left: 3s"), std::string::npos) << text();
    EXPECT_NE(text().find(std::to_string(FlyBuffPanel::Probability()) + "%"), std::string::npos) << text();
    GameObject* icon = panel->icon.Get();
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->Rect()->anchoredPosition.x, 102.3f);
    EXPECT_FLOAT_EQ(icon->Rect()->anchoredPosition.y, -19.1f);

    host->StepFor(1.05, kDt);
    EXPECT_NE(text().find("Time left: 2s"), std::string::npos) << text();
    EXPECT_TRUE(GlobalData::balloonFlag);
    // 3.05 s in all: the three seconds are used up and the flag drops. The panel gets one more
    // second to close.
    host->StepFor(2.0, kDt);
    EXPECT_FALSE(GlobalData::balloonFlag);
    host->StepFor(1.0, kDt);
    EXPECT_FALSE(panels->GetUI(UI::UI_FLY_BUFF_PANEL).Get()) << "nothing left to tell";
}

TEST(ToolsTables, TheBoostColourAtAStartIsChosenByRangeAndTheDescentEndsBelowTheScreen) {
    // Values on both sides of each boundary: 61 is green and 60 orange, 16 is orange and 15 red.
    const std::vector<std::pair<int32_t, glm::vec4>> colours = {
        {120, FlyBuffPanel::GREEN}, {61, FlyBuffPanel::GREEN}, {60, FlyBuffPanel::ORANGE}, {50, FlyBuffPanel::ORANGE},
        {16, FlyBuffPanel::ORANGE}, {15, FlyBuffPanel::RED},   {1, FlyBuffPanel::RED}};
    for (const auto& [seconds, colour] : colours) EXPECT_EQ(FlyBuffPanel::ColorFor(seconds), colour) << seconds;
    // Integer division: (-750 * h) / w - 50.
    EXPECT_EQ(FlyBuffButton::ButtomY(1080, 1920), -1383);
    // Only the aspect ratio matters: -720000 / 540 truncates to -1333, as does -1440000 / 1080,
    // and 50 less is -1383.
    EXPECT_EQ(FlyBuffButton::ButtomY(540, 960), -1383);
    // -1200000 / 720 is about -1666.67, which C++ truncates toward zero to -1666, giving -1716;
    // rounding to nearest would give -1717.
    EXPECT_EQ(FlyBuffButton::ButtomY(720, 1600), -1716);
}

}  // namespace
}  // namespace tumbla
