#include "engine/ui/WorldAnchor.h"

#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/Screen.h"
#include "engine/ui/Selectable.h"
#include "UiTestSupport.h"

namespace tumbla::test {
namespace {

// A camera at z = 10 looking down -Z at the origin, a 540x960 screen, and the
// canvas fitted to it (about 0.72 pixels per canvas unit), so canvas and screen
// points differ and the conversion is exercised.
class WorldAnchorTest : public UiFixture {
protected:
    WorldAnchorTest() {
        Screen::SetSize({540.0f, 960.0f});
        layout = CanvasLayout::Fit({540.0f, 960.0f});
        UiScreen::SetLayout(layout);
        GameObject& cam = world.CreateObject("MainCam");
        cam.tag = "MainCamera";
        cam.transform.SetPosition({0.0f, 0.0f, 10.0f});
        camera = &cam.AddComponent<SceneCamera>();
        jar = &world.CreateObject("Jar");
    }
    ~WorldAnchorTest() override {
        Screen::ResetForTests();
        UiScreen::ResetForTests();
    }

    // A 100x60 button under a parent that is moved and scaled, so the anchor
    // has to undo its parent's frame.
    WorldAnchor& MakeAnchoredButton(glm::vec2 offset = {0.0f, 0.0f}) {
        GameObject& holder = MakeAt("Holder", nullptr, {40.0f, 30.0f}, {400.0f, 400.0f});
        holder.transform.SetLocalScale({1.5f, 1.5f, 1.0f});
        button = &ImageAt("JarButton", &holder, {0.0f, 0.0f}, {100.0f, 60.0f}).Owner().AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        button->Owner().Rect()->pivot = glm::vec2(0.5f);  // the pivot is what lands on the target
        WorldAnchor& anchor = button->Owner().AddComponent<WorldAnchor>();
        anchor.target = "Jar";
        anchor.offset = offset;
        return anchor;
    }

    glm::vec2 Expected(glm::vec3 worldPoint, glm::vec2 offset) const {
        return glm::vec2(camera->WorldToScreenPoint(worldPoint)) / layout.scale + offset;
    }

    SceneCamera* camera = nullptr;
    GameObject* jar = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(WorldAnchorTest, KeepsThePivotOverTheTargetAsItMoves) {
    const glm::vec2 offset{0.0f, 25.0f};
    MakeAnchoredButton(offset);
    struct Case {
        glm::vec3 at;
    } cases[] = {{{0.0f, 0.0f, 0.0f}}, {{2.0f, -3.0f, 0.0f}}, {{-1.5f, 4.0f, -6.0f}}};
    for (const Case& c : cases) {
        jar->transform.SetPosition(c.at);
        host.StepFrames(2);
        const CanvasRect r = UiRect(button->Owner(), layout);
        const glm::vec2 want = Expected(c.at, offset);
        EXPECT_NEAR(r.Center().x, want.x, 0.01f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(r.Center().y, want.y, 0.01f) << c.at.x << "," << c.at.y;
        // Its size stays as laid out (the parent's 1.5 scale included).
        EXPECT_NEAR(r.size.x, 150.0f, 0.01f);
    }
    // The origin is the middle of the 540-pixel-wide screen.
    jar->transform.SetPosition({0.0f, 0.0f, 0.0f});
    host.StepFrames(1);
    EXPECT_NEAR(UiRect(button->Owner(), layout).Center().x, 270.0f / layout.scale, 0.01f);
}

TEST_F(WorldAnchorTest, AClickAtTheFollowedSpotReachesTheButton) {
    MakeAnchoredButton();
    jar->transform.SetPosition({2.0f, 3.0f, 0.0f});
    host.StepFrames(2);
    Click(Expected(jar->transform.Position(), {}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(WorldAnchorTest, HidesWhileTheTargetIsBehindTheCameraOrGoneAndFindsItAgainByName) {
    WorldAnchor& anchor = MakeAnchoredButton();
    host.StepFrames(2);
    ASSERT_TRUE(anchor.IsShown());

    jar->transform.SetPosition({0.0f, 0.0f, 20.0f});  // behind the camera
    host.StepFrames(1);
    EXPECT_FALSE(anchor.IsShown());
    EXPECT_EQ(EffectiveGroupState(button->Owner()).alpha, 0.0f);
    Click(UiRect(button->Owner(), layout).Center());
    EXPECT_EQ(clicks, 0) << "a hidden anchor must not take taps";

    jar->transform.SetPosition({1.0f, 1.0f, 0.0f});
    host.StepFrames(1);
    EXPECT_TRUE(anchor.IsShown());
    EXPECT_EQ(EffectiveGroupState(button->Owner()).alpha, 1.0f);

    world.Destroy(*jar);
    host.StepFrames(2);
    EXPECT_FALSE(anchor.IsShown());

    GameObject& again = world.CreateObject("Jar");
    again.transform.SetPosition({-2.0f, 0.0f, 0.0f});
    host.StepFrames(1);
    EXPECT_TRUE(anchor.IsShown());
    EXPECT_NEAR(UiRect(button->Owner(), layout).Center().x, Expected(again.transform.Position(), {}).x, 0.01f);
    Click(UiRect(button->Owner(), layout).Center());
    EXPECT_EQ(clicks, 1);
}

TEST_F(WorldAnchorTest, HidesWithoutACamera) {
    WorldAnchor& anchor = MakeAnchoredButton();
    host.StepFrames(2);
    ASSERT_TRUE(anchor.IsShown());
    camera->SetEnabled(false);
    host.StepFrames(1);
    EXPECT_FALSE(anchor.IsShown());
}

}  // namespace
}  // namespace tumbla::test
