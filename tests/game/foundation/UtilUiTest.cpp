/*
 * Drives the UI helpers against a real world, canvas and event system, with simulated pointer
 * input and hand-stepped time. Clicks are sent in canvas coordinates and reach buttons through the
 * event system, while StepFor moves the click guard and the tweens forward. Sounds end up in a
 * list the tests can compare. Because the helpers, tweens, screen and sound sink keep static
 * state, the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/input/InputState.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/ButtonBehaviours.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSound.h"
#include "game/foundation/UtilTween.h"
#include "game/foundation/UtilUi.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

class UtilUiTest : public ::testing::Test {
protected:
    UtilUiTest() : world(host.GetWorld()), canvas(world.CreateObject("Canvas")) {
        canvas.AddRect();
        canvas.AddComponent<Canvas>();
        UiScreen::ResetForTests();
        TweenManager::ResetForTests();
        Util::ResetUiForTests();
        // The recorder is owned by UiSound but writes into the fixture's list. The destructor body
        // resets UiSound before the members are destroyed, so the pointer does not outlive the
        // list.
        struct Recording : UiSound {
            std::vector<std::string>* sounds;
            explicit Recording(std::vector<std::string>* s) : sounds(s) {}
            void PlayEffect(const std::string& name) override { sounds->push_back(name); }
        };
        UiSound::Install(std::make_unique<Recording>(&sounds));
    }
    ~UtilUiTest() override {
        UiSound::Reset();
        Util::ResetUiForTests();
        TweenManager::ResetForTests();
    }

    // Anchors and pivot at zero make min the widget's corner, so one placed at {200, 0} covers x
    // from 200 to 300 and a click at {250, 50} lands in its middle. Without a parent it goes
    // straight under the canvas. The image gives the event system something to hit.
    GameObject& Widget(const std::string& name, glm::vec2 min, GameObject* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent ? &parent->transform : &canvas.transform);
        RectTransform& rt = o.AddRect();
        rt.anchorMin = rt.anchorMax = rt.pivot = glm::vec2(0.0f);
        rt.anchoredPosition = min;
        rt.sizeDelta = {100, 100};
        o.AddComponent<UiImage>();
        return o;
    }
    // Press and release are processed as two input frames, since a click needs both seen in order.
    // No world time passes here; tests that need a gap between clicks must call StepFor
    // themselves.
    void Click(glm::vec2 p) {
        input.BeginFrame();
        input.OnPointerDown(kMousePointerId, CanvasToScreen(p, layout));
        events.Process(world, input, layout);
        input.BeginFrame();
        input.OnPointerUp(kMousePointerId, CanvasToScreen(p, layout));
        events.Process(world, input, layout);
    }

    // Declaration order matters: world refers into host and canvas is created from world, so host
    // has to be constructed first and destroyed last.
    TestHost host;
    World& world;
    GameObject& canvas;
    CanvasLayout layout;
    InputState input;
    EventSystem events;
    std::vector<std::string> sounds;
};

TEST_F(UtilUiTest, ASecondClickWithinTheGuardIsIgnoredOnAnyButton) {
    GameObject& a = Widget("A", {0, 0});
    GameObject& b = Widget("B", {200, 0});
    int clicksA = 0, clicksB = 0;
    Util::AddClick(*a.AddComponent<Button>().Owner().GetComponent<Button>(), [&] { ++clicksA; });
    b.AddComponent<Button>();
    Util::AddClick(b, [&](GameObject& go) {
        EXPECT_EQ(&go, &b);
        ++clicksB;
    });

    Click({50, 50});
    // The guard is shared between buttons, so the click accepted on A also blocks B 0.1 s later.
    // By 0.25 s it has run out.
    host.StepFor(0.1, 0.05f);
    Click({250, 50});  // another button, 0.1 s later
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 0);
    host.StepFor(0.15, 0.05f);  // 0.25 s after the accepted click
    Click({250, 50});
    EXPECT_EQ(clicksB, 1);
    // Two sounds for three clicks: the ignored one is silent as well.
    EXPECT_EQ(sounds, (std::vector<std::string>{"sounds/beat", "sounds/beat"}));
}

TEST_F(UtilUiTest, AddClickReplacesEveryEarlierListenerAndHonoursTheSoundName) {
    GameObject& a = Widget("A", {0, 0});
    Button& btn = a.AddComponent<Button>();
    int old = 0, fresh = 0;
    // Added directly to the button, not through Util, to show that AddClick clears foreign
    // listeners too.
    btn.onClick.AddListener([&] { ++old; });
    Util::AddClick(btn, [&] { ++old; });
    Util::AddClick(btn, [&] { ++fresh; }, std::string("sounds/uiopen"));
    Click({50, 50});
    EXPECT_EQ(old, 0);
    EXPECT_EQ(fresh, 1);
    EXPECT_EQ(btn.onClick.ListenerCount(), 1);
    // Steps past the guard, so that the second click is not swallowed by it.
    host.StepFor(0.3, 0.05f);
    Util::AddClick(btn, [&] { ++fresh; }, std::string());  // silent
    Click({50, 50});
    EXPECT_EQ(sounds, (std::vector<std::string>{"sounds/uiopen"}));
}

TEST_F(UtilUiTest, TheGuardRunsOnRealTimeSoAPausedGameKeepsItsButtons) {
    GameObject& a = Widget("A", {0, 0});
    int clicks = 0;
    Util::AddClick(a.AddComponent<Button>(), [&] { ++clicks; });
    // Scaled time now stands still while StepFor still advances real time. A guard measured in
    // scaled time would see no time pass and drop the second click.
    world.time.timeScale = 0.0f;
    Click({50, 50});
    host.StepFor(0.3, 0.05f);
    Click({50, 50});
    EXPECT_EQ(clicks, 2);
}

TEST_F(UtilUiTest, SliderBindingPassesTheValueWithoutTheGuard) {
    GameObject& s = Widget("Slider", {0, 0});
    Slider& slider = s.AddComponent<Slider>();
    std::vector<float> seen;
    // The -1 marks a call to this earlier listener; its absence from the result shows that
    // AddSlider replaced it.
    slider.onValueChanged.AddListener([&](float) { seen.push_back(-1.0f); });
    Util::AddSlider(s, [&](GameObject&, float v) { seen.push_back(v); }, std::string());
    // Both changes come with no time between them, so the click guard would have dropped the
    // second.
    slider.SetValue(0.25f);
    slider.SetValue(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f}));
}

TEST_F(UtilUiTest, LongPressBindingReachesTheLongPressComponent) {
    GameObject& a = Widget("Hold", {0, 0});
    std::vector<bool> seen;
    Util::AddLongPress(a, [&](GameObject&, bool pressed) { seen.push_back(pressed); });
    ButtonLongPress* lp = a.GetComponent<ButtonLongPress>();
    ASSERT_NE(lp, nullptr);
    // Press and release come without any time between them, so the hold is never reached and only
    // the release is reported, as false.
    Click({50, 50});
    EXPECT_EQ(seen, (std::vector<bool>{false}));
}

TEST_F(UtilUiTest, GrayingSkipsNoGrayImagesAndCanStopTouches) {
    GameObject& button = Widget("Button", {0, 0});
    GameObject& icon = Widget("Icon", {0, 0}, &button);
    GameObject& badge = Widget("Badge", {0, 0}, &button);
    badge.tag = Util::kNoGrayTag;
    icon.SetActive(false);

    // The tag protects only the material. Touches are switched off on the badge as well, otherwise
    // it would still catch clicks meant to be blocked.
    Util::ObjUnEnable(button, true, Util::GrayCast::ToggleTouches);
    EXPECT_EQ(button.GetComponent<UiImage>()->material, "Gray");
    EXPECT_EQ(icon.GetComponent<UiImage>()->material, "Gray");  // inactive ones too
    EXPECT_EQ(badge.GetComponent<UiImage>()->material, "");
    EXPECT_FALSE(button.GetComponent<UiImage>()->raycastTarget);
    EXPECT_FALSE(badge.GetComponent<UiImage>()->raycastTarget);

    Util::ObjUnEnable(button, false, Util::GrayCast::ToggleTouches);
    EXPECT_EQ(button.GetComponent<UiImage>()->material, "");
    EXPECT_TRUE(button.GetComponent<UiImage>()->raycastTarget);

    // Without the ToggleTouches argument only the look changes and raycastTarget keeps its value.
    Util::ObjUnEnable(button, true);
    EXPECT_TRUE(button.GetComponent<UiImage>()->raycastTarget);
}

TEST_F(UtilUiTest, UnGrayingGivesTheMaterialBackToItsOwner) {
    // Stands in for an effect component that supplies the image's material. Ungraying must ask
    // such an owner to apply it again, where a plain image just goes back to an empty material
    // name.
    struct Sweep : Component, IGraphicMaterialOwner {
        void ApplyMaterial(Graphic& g) override { g.material = "UI/Unlit/Flowlight"; }
    };
    GameObject& a = Widget("Shiny", {0, 0});
    a.AddComponent<Sweep>();
    UiImage& img = *a.GetComponent<UiImage>();
    Util::ImageToGray(img, true);
    EXPECT_EQ(img.material, "Gray");
    Util::ImageToGray(img, false);
    EXPECT_EQ(img.material, "UI/Unlit/Flowlight");
}

TEST_F(UtilUiTest, PanelOpeningRisesAndFadesInAndClosingReverses) {
    GameObject& parent = Widget("Layer", {0, 0});
    // Created before the panel so that it is the parent's first child, the one the closing
    // animation hides.
    GameObject& mask = Widget("Mask", {0, 0}, &parent);
    GameObject& panel = Widget("Panel", {0, 0}, &parent);
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();

    Sequence open = Util::UITweenAni(panel.transform);
    ASSERT_TRUE(open.IsActive());
    // The start values are set during the call itself, before any step; otherwise the panel would
    // show for a frame in its final place.
    EXPECT_FLOAT_EQ(panel.transform.LocalPosition().y, -100.0f);
    EXPECT_FLOAT_EQ(group.alpha, 0.4f);
    // The fade is shorter than the rise: at 0.2 s alpha has reached 1 while the panel is still
    // below its place, which it reaches by 0.3 s.
    host.StepFor(0.2, 0.05f);
    EXPECT_NEAR(group.alpha, 1.0f, 1e-4f);
    EXPECT_LT(panel.transform.LocalPosition().y, 0.0f);
    host.StepFor(0.1, 0.05f);
    EXPECT_NEAR(panel.transform.LocalPosition().y, 0.0f, 1e-3f);

    EXPECT_TRUE(Util::UICloseTweenAni(panel.transform).IsActive());
    EXPECT_FALSE(mask.ActiveSelf());  // the parent's first child goes at once
    host.StepFor(0.3, 0.05f);
    EXPECT_NEAR(group.alpha, 0.0f, 1e-4f);
    EXPECT_NEAR(panel.transform.LocalPosition().y, -100.0f, 1e-3f);

    // This widget has no CanvasGroup, and the helper answers with an inactive sequence, so callers
    // can test IsActive before chaining on it.
    GameObject& plain = Widget("Plain", {0, 0});
    EXPECT_FALSE(Util::UITweenAni(plain.transform).IsActive());
}

TEST_F(UtilUiTest, DOFadeWaitsForItsDelayAndEndsWithTheObject) {
    GameObject& a = Widget("Fade", {0, 0});
    UiImage& img = *a.GetComponent<UiImage>();
    // Fades over 0.2 s after a 0.5 s delay: at 0.4 s nothing has changed, and at 0.8 s the end at
    // 0.7 s has passed.
    Util::DOFade(a, 0.0f, 0.2f, 0.5f);
    host.StepFor(0.4, 0.05f);
    EXPECT_FLOAT_EQ(img.color.a, 1.0f);
    host.StepFor(0.4, 0.05f);
    EXPECT_NEAR(img.color.a, 0.0f, 1e-4f);

    GameObject& b = Widget("Gone", {0, 0});
    Tween u = Util::DOFade(b, 0.0f, 1.0f);
    // The tween must stop with its target, or later steps would write to a destroyed image.
    world.Destroy(b);
    host.StepFor(0.2, 0.05f);
    EXPECT_FALSE(u.IsActive());
}

TEST_F(UtilUiTest, DO3DFadeFadesTheFirstMeshRendererAtOrBelowTheObject) {
    GameObject& jar = world.CreateObject("Jar");
    // The renderer sits on the child, so the helper has to search below the object it is given.
    GameObject& glass = world.CreateObject("Glass", &jar.transform);
    MeshRenderer& mesh = glass.AddComponent<MeshRenderer>();
    Util::DO3DFade(jar, 0.25f, 0.2f, 0.1f);
    // With a 0.1 s delay and a 0.2 s fade, 0.05 s is still waiting and 0.45 s is past the end at
    // 0.3 s.
    host.StepFor(0.05, 0.05f);
    EXPECT_FLOAT_EQ(mesh.material.color.a, 1.0f) << "still in its delay";
    host.StepFor(0.4, 0.05f);
    EXPECT_NEAR(mesh.material.color.a, 0.25f, 1e-4f);

    GameObject& bare = world.CreateObject("Bare");
    test::LogCapture logs;
    EXPECT_FALSE(Util::DO3DFade(bare, 0.0f, 0.2f).IsActive());
    EXPECT_TRUE(logs.Contains("has no mesh renderer"));
}

TEST_F(UtilUiTest, NewObjectsSitAtTheParentsOriginAndAMissingTemplateNamesItsPath) {
    GameObject& parent = Widget("Parent", {0, 0});
    GameObject& original = Widget("Row", {30, 40});
    // Position and scale differ from the defaults on purpose, so the checks below show that the
    // copy is reset and does not inherit them.
    original.transform.SetLocalScale({2, 2, 2});
    GameObject* copy = Util::NewUIGameObj(&original, &parent.transform);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform.Parent(), &parent.transform);
    EXPECT_EQ(copy->transform.LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(copy->transform.LocalScale(), glm::vec3(1.0f));
    // A null template object gives back null, whereas an unknown path throws and names the path in
    // its message.
    EXPECT_EQ(Util::NewUIGameObj(static_cast<const GameObject*>(nullptr), &parent.transform), nullptr);

    try {
        Util::New3DGameObj("common/none/Missing", nullptr);
        FAIL() << "no throw";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("common/none/Missing"), std::string::npos);
    }
}

TEST_F(UtilUiTest, ToastsGoToTheInstalledHandler) {
    std::vector<std::pair<std::string, int>> shown;
    struct Toasts : Util::ToastDoor {
        std::vector<std::pair<std::string, int>>* shown;
        explicit Toasts(std::vector<std::pair<std::string, int>>* s) : shown(s) {}
        void ShowToast(const std::string& t, int style) override { shown->emplace_back(t, style); }
    };
    Util::ToastDoor::Install(std::make_unique<Toasts>(&shown));
    Util::ShowContent("New tokens has arrived, come on try your luck.", 1);
    // Must stop the test on a mismatch, as the next line indexes the list.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].second, 1);
}

}  // namespace
}  // namespace tumbla
