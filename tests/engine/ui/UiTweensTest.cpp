/*
 * Checks that UI tweens bring image and group values to their targets and end when the component
 * they act on is destroyed. Time moves only through the host's 0.05 s steps, so a value midway can
 * be compared with a worked number.
 */
#include "UiTestSupport.h"

#include "engine/tween/TweenManager.h"
#include "engine/ui/UiTweens.h"

namespace tumbla::test {
namespace {

class UiTweensTest : public UiFixture {
protected:
    // TweenManager is reached through static calls, so it is reset on both sides of a test.
    UiTweensTest() { TweenManager::ResetForTests(); }
    ~UiTweensTest() override { TweenManager::ResetForTests(); }
};

TEST_F(UiTweensTest, FadesAndFillsReachTheirEndValues) {
    UiImage& img = ImageAt("Bar", nullptr, {0, 0}, {100, 10});
    GameObject& panel = MakeAt("Panel", nullptr, {0, 0}, {10, 10});
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    Tweens::DOFade(img, 0.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::DOFade(group, 0.25f, 0.5f);
    Tweens::DOFillAmount(img, 0.5f, 0.5f).SetEase(Ease::OutBack);  // overshoots, clamped
    host.StepFor(0.3, 0.05f);
    // After 0.3 of 0.5 s a linear fade has covered 60 %: 1 - 0.6 = 0.4.
    EXPECT_NEAR(img.color.a, 0.4f, 1e-3f);
    EXPECT_LE(img.fillAmount, 1.0f);
    host.StepFor(0.5, 0.05f);
    EXPECT_FLOAT_EQ(img.color.a, 0.0f);
    EXPECT_FLOAT_EQ(group.alpha, 0.25f);
    EXPECT_FLOAT_EQ(img.fillAmount, 0.5f);
}

TEST_F(UiTweensTest, RemovingTheTweenedComponentEndsTheTween) {
    UiImage& img = ImageAt("Img", nullptr, {0, 0}, {100, 10});
    Tween t = Tweens::DOColor(img, {1, 0, 0, 1}, 1.0f);
    host.StepFor(0.2, 0.05f);
    world.Destroy(img);
    host.StepFor(0.2, 0.05f);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace tumbla::test
