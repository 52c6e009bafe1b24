/*
 * Sends pointer events at buttons that carry extra behaviours and checks the actions, clicks,
 * sounds, scales and overlays that result. The fixture counts clicks and swaps in a sound sink
 * that records names instead of playing them. Timed behaviours need frames to pass between press
 * and release, so Hold steps the host while the pointer stays down. The rest cover tab selection,
 * press and hover scaling, and clicks that fall through clear pixels.
 */
#include "UiTestSupport.h"

#include <memory>

#include "engine/ui/ButtonBehaviours.h"
#include "engine/ui/ImageRaycastFilter.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSound.h"

namespace tumbla::test {
namespace {

class ButtonBehavioursTest : public UiFixture {
protected:
    ButtonBehavioursTest() {
        struct Recording : UiSound {
            std::vector<std::string>* sounds;
            explicit Recording(std::vector<std::string>* s) : sounds(s) {}
            void PlayEffect(const std::string& name) override { sounds->push_back(name); }
        };
        // The sink becomes the global one and keeps a raw pointer to this fixture's vector. The
        // destructor body resets it before the members are destroyed, so it cannot write to a dead
        // vector.
        UiSound::Install(std::make_unique<Recording>(&sounds));
    }
    ~ButtonBehavioursTest() override { UiSound::Reset(); }

    // Makes a 100 by 100 image with a button on it. Every button made here adds to the same click
    // counter.
    GameObject& ButtonObject(const std::string& name, glm::vec2 min) {
        GameObject& o = ImageAt(name, nullptr, min, {100, 100}).Owner();
        o.AddComponent<Button>().onClick.AddListener([this] { ++clicks; });
        return o;
    }
    void Hold(double seconds) { host.StepFor(seconds, 0.05f); }

    std::vector<std::string> sounds;
    int clicks = 0;
};

TEST_F(ButtonBehavioursTest, LongPressFiresOnceAndTheReleaseIsNoClick) {
    GameObject& o = ButtonObject("Hold", {100, 100});
    ButtonLongPress& lp = o.AddComponent<ButtonLongPress>();
    std::vector<bool> fired;
    lp.action = [&](bool longPress) { fired.push_back(longPress); };

    Down({150, 150});
    // Brackets the threshold: nothing after 0.4 seconds, fired by 0.6. The further second shows
    // that a press without repeat fires just once.
    Hold(0.4);
    EXPECT_TRUE(fired.empty());
    Hold(0.2);
    Hold(1.0);
    Up({150, 150});
    EXPECT_EQ(fired, (std::vector<bool>{true}));
    // The release happens over the button and would normally click; the long press uses it up.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"sounds/beat"}));
}

TEST_F(ButtonBehavioursTest, AShortPressIsAPlainClickAndLeavingCancels) {
    GameObject& o = ButtonObject("Hold", {100, 100});
    ButtonLongPress& lp = o.AddComponent<ButtonLongPress>();
    std::vector<bool> fired;
    lp.action = [&](bool longPress) { fired.push_back(longPress); };

    Down({150, 150});
    Hold(0.2);
    Up({150, 150});
    // A release before the threshold reports false through the same action, and the normal click
    // goes ahead as well.
    EXPECT_EQ(fired, (std::vector<bool>{false}));
    EXPECT_EQ(clicks, 1);

    Down({150, 150});
    MoveTo({500, 500});
    Hold(1.0);
    Up({500, 500});
    // Leaving the button ends the press, so neither the hold that follows nor the release reports
    // anything.
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ButtonBehavioursTest, RepeatingLongPressSpeedsUpDownToTheMinimumRate) {
    GameObject& o = ButtonObject("Hold", {100, 100});
    ButtonLongPress& lp = o.AddComponent<ButtonLongPress>();
    lp.isRepeat = true;
    lp.repeatRate = 0.2f;
    // Taken off the interval after each repeat until minRate is reached: 0.2, 0.15, 0.1, then 0.1
    // from there on.
    lp.factor = 0.05f;
    lp.minRate = 0.1f;
    int fired = 0;
    lp.action = [&](bool) { ++fired; };
    Down({150, 150});
    Hold(0.5);
    EXPECT_EQ(fired, 1);
    // Then after 0.2, 0.15, 0.1, 0.1, ... seconds.
    Hold(0.2);
    EXPECT_EQ(fired, 2);
    Hold(0.15);
    EXPECT_EQ(fired, 3);
    Hold(0.5);
    // Half a second at the minimum interval of 0.1 adds five calls to the three so far.
    EXPECT_EQ(fired, 8);
}

TEST_F(ButtonBehavioursTest, ToggleMenuReportsTheTabAndThePreviousOne) {
    GameObject& bar = MakeAt("Bar", nullptr, {0, 0}, {600, 100});
    ToggleMenu& menu = bar.AddComponent<ToggleMenu>();
    for (int i = 0; i < 3; ++i) {
        // Tabs are 200 wide and side by side, so x = 250 falls in tab 1 and x = 450 in tab 2.
        MakeAt("Tab" + std::to_string(i), &bar, {i * 200.0f, 0}, {200, 100}).AddComponent<UiImage>().Owner().AddComponent<Button>();
    }
    std::vector<std::pair<int, int>> seen;
    menu.onSelect = [&](int i, int previous) { seen.emplace_back(i, previous); };
    host.Step();  // Start binds the tabs
    Click({250, 50});
    Click({250, 50});  // already selected
    Click({450, 50});
    // The second click on tab 1 adds no entry, and the first selection has no previous tab to
    // report.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, ToggleMenu::kNone}, {2, 1}}));
}

TEST_F(ButtonBehavioursTest, EffectShowsTheOverlayAndScalesWhilePressed) {
    GameObject& o = ButtonObject("Pressy", {100, 100});
    UiImage& overlay = ImageAt("Overlay", &o, {0, 0}, {100, 100});
    ButtonEffect& effect = o.AddComponent<ButtonEffect>();
    effect.image = ComponentRef<UiImage>::From(&overlay);
    effect.isChangeScale = true;
    // Called by hand once the image is set, after which the overlay must be hidden until a press.
    effect.Awake();
    EXPECT_FALSE(overlay.Owner().ActiveSelf());
    Down({150, 150});
    EXPECT_TRUE(overlay.Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(o.transform.LocalScale().x, 0.9f);
    Up({150, 150});
    EXPECT_FALSE(overlay.Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(o.transform.LocalScale().x, 1.0f);
}

TEST_F(ButtonBehavioursTest, PressAndHoverOnOneButtonEndAtTheSizeThePointerCallsFor) {
    GameObject& o = ButtonObject("Both", {100, 100});
    o.AddComponent<ButtonHover>();
    ButtonEffect& effect = o.AddComponent<ButtonEffect>();
    effect.isChangeScale = true;
    MoveTo({150, 150});
    EXPECT_FLOAT_EQ(o.transform.LocalScale().x, ButtonHover::kHoverScale);
    Down({150, 150});
    // The press and hover factors multiply. If either behaviour wrote its own scale outright, the
    // other's would be lost, and so would the size to return to on release.
    EXPECT_FLOAT_EQ(o.transform.LocalScale().x, ButtonHover::kHoverScale * 0.9f);
    Up({150, 150});
    EXPECT_FLOAT_EQ(o.transform.LocalScale().x, ButtonHover::kHoverScale) << "released, still over it";

    // Pressed, dragged off and let go away from it: back to 1, not to the hover size.
    Down({150, 150});
    MoveTo({400, 400});
    Up({400, 400});
    EXPECT_FLOAT_EQ(o.transform.LocalScale().x, 1.0f);
}

TEST_F(ButtonBehavioursTest, RaycastFilterLetsTouchesThroughTransparentPixels) {
    int below = 0;
    GameObject& under = ImageAt("Under", nullptr, {0, 0}, {200, 100}).Owner();
    under.AddComponent<Button>().onClick.AddListener([&] { ++below; });

    // A 2x1 sprite: opaque left pixel, clear right pixel, on a wider page.
    auto page = std::make_shared<Image>();
    page->width = 4;
    page->height = 1;
    // The sprite covers texels 1 and 2 of the page. The outer texels have the opposite alpha to
    // their neighbours, so a filter that ignored the sprite's offset or width would get at least
    // one of the two clicks wrong.
    page->rgba = {9, 9, 9, 0, 255, 255, 255, 255, 255, 255, 255, 0, 9, 9, 9, 255};
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = page;
    sprite->rect = {1, 0, 2, 1};
    GameObject& shape = ButtonObject("Shape", {0, 0});
    // Stretched to 200 wide, each sprite pixel covers 100 units: x = 50 hits the opaque one and x
    // = 150 the clear one.
    shape.Rect()->sizeDelta = {200, 100};
    shape.GetComponent<UiImage>()->SetSprite(sprite);
    shape.AddComponent<ImageRaycastFilter>();

    Click({50, 50});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 0);
    Click({150, 50});
    EXPECT_EQ(clicks, 1);
    // The clear pixel does not swallow the click; it goes on to the button underneath.
    EXPECT_EQ(below, 1);
}

}  // namespace
}  // namespace tumbla::test
