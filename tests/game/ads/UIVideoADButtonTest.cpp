// The video button follows the ads' readiness, except in free mode.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "AdsTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "game/ads/ADManager.h"
#include "game/ads/UIVideoADButton.h"
#include "game/presentation/UiAnimations.h"
#include "game/ui/PanelTemplates.h"

namespace tumbla {
namespace {

class VideoButtonTest : public test::AdsTest {
protected:
    // The templates name their components by type, so these must be registered before a piece is
    // instantiated. Each check keeps a second test in the same process from registering again.
    VideoButtonTest() {
        if (!ComponentRegistry::IsRegistered("Image")) RegisterUiComponents();
        if (!ComponentRegistry::IsRegistered("UIVideoADButton"))
            ComponentRegistry::Register<UIVideoADButton>("UIVideoADButton");
        if (!ComponentRegistry::IsRegistered("CircleLoading")) RegisterPresentationComponents();
    }
    ~VideoButtonTest() override { PanelTemplates::ResetForTests(); }

    // The shared piece with `position`.
    UIVideoADButton& Make(const char* position) {
        auto piece = PanelTemplates::Load("UIPanel/Common/VideoButton");
        EXPECT_NE(piece, nullptr);
        // Works on a copy, so the position written below stays out of the shared piece and out of
        // the buttons made from it later.
        auto t = std::make_shared<ObjectTemplate>(*piece);
        for (ComponentTemplate& c : t->components)
            if (c.type == "UIVideoADButton") c.fields["adPosition"] = position;
        // The position is already in the template at this point, so the button has it from the
        // moment it is created.
        GameObject* o = world.Instantiate(t);
        return *o->GetComponent<UIVideoADButton>();
    }
    static bool Active(UIVideoADButton& b, const char* child) {
        // Reads the child's own switch and not whether its parents are active too. The child must
        // exist, as the result of FindChild is used unchecked.
        return b.Owner().transform.FindChild(child)->Owner().ActiveSelf();
    }
    static std::string Text(UIVideoADButton& b) {
        return b.Owner().transform.FindChild("Text")->Owner().GetComponent<UiText>()->text;
    }
    // The loading circle's turn about z, in degrees (-180..180).
    static float Turn(UIVideoADButton& b) {
        // The angle of the turned x axis. It jumps from 180 to -180, so differences between two
        // readings have to be wrapped.
        const glm::vec3 x = b.Owner().transform.FindChild("loading")->LocalRotation() * glm::vec3(1, 0, 0);
        return glm::degrees(std::atan2(x.y, x.x));
    }
    static std::string Sprite(UIVideoADButton& b) { return b.Owner().GetComponent<UiImage>()->spriteName; }
    static void SetReady(bool ready) {
        // The flag is set before the event, so that listeners find the new value when they look.
        // The tests step no frame afterwards, so a button has to update within Invoke.
        ADManager::isMopubAdReady = ready;
        ADManager::onRewardADChange.Invoke();
    }
};

TEST_F(VideoButtonTest, TheButtonShowsLoadingWhileNoVideoIsReadyAndWatchOnceOneIs) {
    UIVideoADButton& wall = Make("WALL");
    // No frame has been stepped since Make, so the button must have its waiting look as soon as it
    // is instantiated.
    EXPECT_TRUE(Active(wall, "loading"));
    EXPECT_FALSE(Active(wall, "iconVideo"));
    EXPECT_EQ(Text(wall), "Loading");
    EXPECT_EQ(Sprite(wall), "btn_grey_162");
    ASSERT_EQ(AnalyticsEvents("wall_ads").size(), 1u) << "a button made while no video is ready reports gray";
    EXPECT_EQ(AnalyticsEvents("wall_ads")[0]["params"][0]["name"], "gray");
    // While it waits the circle turns, a full turn a second.
    const float before = Turn(wall);
    Wait(0.25);
    // 0.25 s at one turn a second is 90 degrees. The remainder takes care of a wrap at 180, and
    // the 8 degrees allow for one frame, which is 6 degrees at 60 a second.
    EXPECT_NEAR(std::fabs(std::remainder(Turn(wall) - before, 360.0f)), 90.0f, 8.0f);

    SetReady(true);
    EXPECT_FALSE(Active(wall, "loading"));
    // Read right after the change and before the next frame, so any turning during the wait would
    // show as a difference.
    const float stopped = Turn(wall);
    Wait(0.25);
    EXPECT_FLOAT_EQ(Turn(wall), stopped) << "the circle stops once the video is ready";
    EXPECT_TRUE(Active(wall, "iconVideo"));
    EXPECT_EQ(Text(wall), "Watch");
    EXPECT_EQ(Sprite(wall), "btn_red_162");

    // The position selects both the label and the report's name: with a video ready, WALL says
    // "Watch" and this one "Spin Again".
    UIVideoADButton& again = Make("SLOTSAGAIN");
    EXPECT_EQ(Text(again), "Spin Again");
    EXPECT_TRUE(AnalyticsEvents("slotsx2_ads").empty()) << "no gray report while a video is ready";
}

// A panel that asks its video button in its own Awake, before the button woke.
struct PanelAskingFirst : Component {
    void Awake() override {
        // The panel is the parent, and its Awake runs before that of its child, so CheckAD reaches
        // a button that has not set itself up yet. A panel without such a child does nothing.
        if (Transform* t = Owner().transform.FindChild("videoBtn"))
            t->Owner().GetComponent<UIVideoADButton>()->CheckAD();
    }
};

TEST_F(VideoButtonTest, AButtonAskedByItsPanelBeforeItWokeStillShowsItsSpinner) {
    if (!ComponentRegistry::IsRegistered("PanelAskingFirst"))
        ComponentRegistry::Register<PanelAskingFirst>("PanelAskingFirst");
    auto panel = std::make_shared<ObjectTemplate>();
    panel->name = "Panel";
    panel->components.push_back(ComponentTemplate{"PanelAskingFirst"});
    // The piece is added under its own name, which has to be "videoBtn", as both the panel and the
    // test look it up that way.
    panel->children.push_back(*PanelTemplates::Load("UIPanel/Common/VideoButton"));
    GameObject* root = world.Instantiate(panel);
    ASSERT_NE(root, nullptr);
    UIVideoADButton& button = *root->transform.FindChild("videoBtn")->Owner().GetComponent<UIVideoADButton>();
    // The button's own Awake has run by now as well, and it must not undo or miss what the early
    // CheckAD call decided.
    EXPECT_TRUE(Active(button, "loading"));
    EXPECT_FALSE(Active(button, "iconVideo"));
    EXPECT_EQ(Text(button), "Loading");
}

TEST_F(VideoButtonTest, FreeModeIgnoresReadinessUntilItEnds) {
    SetReady(true);
    UIVideoADButton& shake = Make("SHAKE");
    shake.SetIsFree(true);
    EXPECT_EQ(Text(shake), "Free");
    EXPECT_FALSE(Active(shake, "iconVideo"));
    EXPECT_FALSE(Active(shake, "loading"));
    // Both changes fire the readiness event while the button is free, and neither may replace the
    // "Free" label.
    SetReady(false);
    SetReady(true);
    EXPECT_EQ(Text(shake), "Free");
    // Leaving free mode shows the readiness of now, even when it did not change meanwhile.
    shake.SetIsFree(false);
    // No event follows the end of free mode, so the label can only come from SetIsFree looking at
    // the readiness itself.
    EXPECT_EQ(Text(shake), "Watch");
    EXPECT_TRUE(Active(shake, "iconVideo"));
}

}  // namespace
}  // namespace tumbla
