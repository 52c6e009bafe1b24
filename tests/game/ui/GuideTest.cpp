// The tutorial's overlay (modes, hole, finger, which touches pass) and the
// tutorial panel's steps, on the UI root with the built templates.

#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "game/board/GuideMask.h"
#include "game/core/GameClock.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"
#include "game/ui/UIGuidePanel.h"

namespace tumbla::test {
namespace {

constexpr const char* kPanel = UI::UIGUIDEPANEL;

class GuideTest : public UiTest {
protected:
    GuideTest() { Screen::SetSize({540.0f, 960.0f}); }
    ~GuideTest() override { Screen::ResetForTests(); }

    CanvasLayout Layout() const { return CanvasLayout::Fit(Screen::Size()); }

    // Opens the panel at `step` and hands back its overlay.
    GuideMask& OpenAt(int32_t step) {
        UserData::SetCurGuideID(step);
        panels->Show(kPanel);
        Wait(0.05);
        GuideMask* mask = panels->GetPanel<UIGuidePanel>(kPanel)->Mask();
        EXPECT_NE(mask, nullptr);
        return *mask;
    }
    // A 100 x 100 widget centred at canvas point `at`, under Layer1 (it
    // takes no touches itself, so a touch the overlay lets through hits nothing).
    GameObject& Widget(glm::vec2 at) {
        GameObject& w = world.CreateObject("target");
        w.transform.SetParent(&world.Find("UIRoot/Canvas/Layer1")->transform, ParentMode::KeepLocalPose);
        RectTransform& r = w.AddRect();
        r.anchorMin = r.anchorMax = {0.0f, 0.0f};
        r.anchoredPosition = at;
        r.sizeDelta = {100.0f, 100.0f};
        w.AddComponent<UiImage>().raycastTarget = false;
        return w;
    }
    // Whether the overlay takes a touch at canvas point `p` (it is then the top-most target there).
    bool Takes(const GuideMask& mask, glm::vec2 p) {
        EventSystem events;
        return events.Raycast(world, p, Layout()) == &mask.Owner();
    }
    glm::vec4 Param(const GuideMask& mask, const char* name) const {
        for (const EffectParam& e : mask.Owner().GetComponent<UiImage>()->materialParams)
            if (e.name == name) return e.value;
        ADD_FAILURE() << "no " << name;
        return {};
    }
    static int32_t SavedStep() {
        auto back = ConfigSystem::DeserializeObject();
        if (!back) return -1;
        auto it = back->attrDic.find(AttrKey(Attr::CURGUIDEID));
        return it == back->attrDic.end() ? -1 : std::get<int32_t>(it->second);
    }
    GameObject* Step(int32_t n) const { return Child(kPanel, "Content/step" + std::to_string(n)); }
};

TEST_F(GuideTest, EachModeSetsTheTintTheFingerAndWhichTouchesPass) {
    GuideMask& mask = OpenAt(0);
    const glm::vec2 centre{300.0f, 700.0f};
    GameObject& target = Widget(centre);
    const glm::vec2 away{600.0f, 200.0f};
    const glm::vec4 black{0.0f, 0.0f, 0.0f, 0.7f}, clear{0.0f};
    struct Case {
        int32_t mode;
        bool black, finger, takesInside, takesOutside;
    } cases[] = {
        {0, false, false, false, true}, {1, true, false, true, true},   {2, false, true, false, true},
        {3, false, false, true, true},  {4, false, true, false, false}, {5, false, false, false, false},
        {6, true, true, false, true},   {7, false, false, false, true}, {9, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        mask.SetMat(target.Handle(), c.mode, true, 200.0f);
        EXPECT_EQ(Param(mask, "_Color"), c.black ? black : clear);
        EXPECT_EQ(mask.FingerShown(), c.finger);
        EXPECT_EQ(Takes(mask, centre), c.takesInside);
        EXPECT_EQ(Takes(mask, away), c.takesOutside);
        // A UI target is hit-tested against its own rectangle.
        EXPECT_EQ(Takes(mask, centre + glm::vec2(45.0f, -45.0f)), c.takesInside);
        EXPECT_EQ(Takes(mask, centre + glm::vec2(55.0f, 0.0f)), c.takesOutside);
    }
    // Without a target the hole modes take every touch; 4 and 5 still take none.
    for (int32_t mode : {0, 2, 4, 5, 6, 7}) {
        SCOPED_TRACE("no target, mode " + std::to_string(mode));
        mask.SetMat({}, mode, true, 200.0f);
        const bool passes = mode == 4 || mode == 5;
        EXPECT_EQ(Takes(mask, centre), !passes);
        EXPECT_EQ(Param(mask, "_Origin").z, 0.0f) << "no hole";
    }
}

TEST_F(GuideTest, ABoardTargetIsHitInHalfTheHoleSizeAndMeasuredAgainOnEveryTouch) {
    // An odd screen: the hole's origin uses the integer halves the shader uses.
    Screen::SetSize({541.0f, 961.0f});
    GameObject& cam = world.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<SceneCamera>();
    cam.transform.SetPosition({0.0f, 0.0f, 100.0f});  // looking down -z at the item
    GameObject& item = world.CreateObject("item");
    item.transform.SetPosition({5.0f, 8.0f, 0.0f});

    GuideMask& mask = OpenAt(0);
    mask.SetMat(item.Handle(), 6, false, 200.0f);
    SceneCamera* camera = SceneCamera::Main();
    ASSERT_EQ(camera, cam.GetComponent<SceneCamera>());
    const glm::vec3 s = camera->WorldToScreenPoint(item.transform.Position());
    EXPECT_FLOAT_EQ(mask.v4.x, s.x - 270.0f);
    EXPECT_FLOAT_EQ(mask.v4.y, s.y - 480.0f);
    EXPECT_FLOAT_EQ(mask.v4.z, 200.0f);

    const glm::vec2 at = ScreenToCanvas({s.x, s.y}, Layout());
    // The hit square is 100 x 100 canvas units around the target.
    EXPECT_FALSE(Takes(mask, at));
    EXPECT_FALSE(Takes(mask, at + glm::vec2(45.0f, 45.0f)));
    EXPECT_TRUE(Takes(mask, at + glm::vec2(55.0f, 0.0f)));
    EXPECT_TRUE(Takes(mask, at + glm::vec2(0.0f, -55.0f)));

    // The target moves: the next touch measures it where it is now.
    item.transform.SetPosition({-20.0f, -10.0f, 0.0f});
    const glm::vec3 moved = camera->WorldToScreenPoint(item.transform.Position());
    const glm::vec2 now = ScreenToCanvas({moved.x, moved.y}, Layout());
    ASSERT_GT(glm::length(now - at), 150.0f);
    EXPECT_TRUE(Takes(mask, at));
    EXPECT_FALSE(Takes(mask, now));
}

TEST_F(GuideTest, TheFingerStandsAboveTheHoleAndBobsDownAndBackForever) {
    GuideMask& mask = OpenAt(0);
    const glm::vec2 centre{375.0f, 500.0f};  // 167 below the canvas centre
    GameObject& target = Widget(centre);
    mask.SetMat(target.Handle(), 2, true, 200.0f);
    GameObject* finger = mask.finger.Get();
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(mask.FingerSortingOrder(), 50);
    const float holeY = centre.y - 667.0f;
    auto y = [&] { return finger->Rect()->anchoredPosition.y; };
    EXPECT_NEAR(y(), holeY + 200.0f, 0.01f);
    EXPECT_NEAR(finger->Rect()->anchoredPosition.x, 0.0f, 0.5f);
    Wait(0.4);
    EXPECT_NEAR(y(), holeY + 100.0f, 2.0f);
    Wait(0.4);
    EXPECT_NEAR(y(), holeY + 200.0f, 2.0f);
    Wait(3.2);
    EXPECT_NEAR(y(), holeY + 200.0f, 3.0f) << "still bobbing, ten swings later";
    Wait(0.4);
    EXPECT_NEAR(y(), holeY + 100.0f, 3.0f);

    // A mode without the finger hides it and stops its bob.
    mask.SetMat(target.Handle(), 3, true, 200.0f);
    EXPECT_FALSE(mask.FingerShown());
    const float stopped = y();
    Wait(0.3);
    EXPECT_FLOAT_EQ(y(), stopped);
    // On a board target the finger keeps sorting order 0.
    GameObject& item = world.CreateObject("item");
    mask.SetMat(item.Handle(), 6, false, 200.0f);
    EXPECT_EQ(mask.FingerSortingOrder(), 0);
}

TEST_F(GuideTest, FiveTapsTakeANewPlayerToStepFiveAndCloseThePanelSavingTheStep) {
    GameClock::SetGameTimeForTests(100.0);  // every throttled save after the first is skipped
    GuideMask& mask = OpenAt(0);
    EXPECT_TRUE(GlobalData::guideFlag);
    EXPECT_TRUE(Step(1)->ActiveSelf());
    EXPECT_EQ(mask.Force, 6);
    EXPECT_FALSE(panels->MaskObject()->ActiveSelf()) << "the overlay is the only dimming";
    for (int32_t tap = 1; tap <= 4; ++tap) {
        Press(kPanel, "Content/btnBG");
        EXPECT_EQ(UserData::CurGuideID(), tap);
        for (int32_t n = 1; n <= 7; ++n) EXPECT_EQ(Step(n)->ActiveSelf(), n == tap + 1) << "tap " << tap;
        EXPECT_TRUE(mask.Owner().ActiveSelf());
    }
    EXPECT_EQ(SavedStep(), 1);
    Press(kPanel, "Content/btnBG");
    EXPECT_EQ(UserData::CurGuideID(), 5);
    EXPECT_EQ(SavedStep(), 5) << "the end of a part is written at once";
    EXPECT_FALSE(GlobalData::guideFlag);
    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(kPanel));
    EXPECT_FALSE(UIGuidePanel::ShowsAtLogin());
}

TEST_F(GuideTest, ReopenedAtStepFiveTheMaskIsHiddenAndTwoTapsCloseItAtSeven) {
    // Another panel's dimming is on when the tutorial comes back.
    panels->Show(UI::UISETTINGPANEL);
    Wait(0.6);
    ASSERT_TRUE(panels->MaskObject()->ActiveSelf());
    GuideMask& mask = OpenAt(5);
    EXPECT_TRUE(GlobalData::guideFlag);
    EXPECT_TRUE(Step(6)->ActiveSelf());
    EXPECT_FALSE(mask.Owner().ActiveSelf());
    EXPECT_FALSE(panels->MaskObject()->ActiveSelf());
    // The background takes the taps itself while the overlay is hidden.
    const CanvasRect bg = UiRect(*Child(kPanel, "Content/btnBG"), Layout());
    EventSystem events;
    EXPECT_EQ(events.Raycast(world, bg.Center(), Layout()), Child(kPanel, "Content/btnBG"));

    Press(kPanel, "Content/btnBG");
    EXPECT_EQ(UserData::CurGuideID(), 6);
    EXPECT_TRUE(Step(7)->ActiveSelf());
    EXPECT_FALSE(mask.Owner().ActiveSelf());
    ASSERT_TRUE(panels->GetUI(kPanel));
    Press(kPanel, "Content/btnBG");
    EXPECT_EQ(UserData::CurGuideID(), 7);
    EXPECT_EQ(SavedStep(), 7);
    EXPECT_FALSE(GlobalData::guideFlag);
    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(kPanel));
}

TEST_F(GuideTest, TheTutorialOpensAtLoginOnlyUpToStepFourAndClosesItselfPastTheLast) {
    for (int32_t step : {0, 3, 4, 5, 6, 7, 12}) {
        SCOPED_TRACE(step);
        UserData::SetCurGuideID(step);
        EXPECT_EQ(UIGuidePanel::OpenAtLogin(), step <= 4);
        Wait(0.1);
        EXPECT_EQ(static_cast<bool>(panels->GetUI(kPanel)), step <= 4);
        panels->Close(kPanel);
        Wait(0.5);
    }
    // Asked for past the last step (a script, a damaged save): it goes away.
    UserData::SetCurGuideID(7);
    panels->Show(kPanel);
    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(kPanel));
    EXPECT_FALSE(GlobalData::guideFlag);
}

TEST_F(GuideTest, ClosingThePanelFromOutsideReleasesTheTutorialFlag) {
    OpenAt(2);
    ASSERT_TRUE(GlobalData::guideFlag);
    panels->Close(kPanel);
    Wait(0.5);
    EXPECT_FALSE(GlobalData::guideFlag);
}

}  // namespace
}  // namespace tumbla::test
