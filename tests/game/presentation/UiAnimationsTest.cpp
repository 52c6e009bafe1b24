/*
 * Steps small UI animations through simulated time and checks their state at chosen moments: a
 * rolling number, a spinner and a frame sequence. Tweens live in shared state, so the fixture
 * clears them before and after each case.
 */
#include <gtest/gtest.h>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "game/presentation/TextEffects.h"
#include "game/presentation/UiAnimations.h"

namespace tumbla {
namespace {

class UiAnimationsTest : public ::testing::Test {
protected:
    UiAnimationsTest() : world(host.GetWorld()) { TweenManager::ResetForTests(); }
    ~UiAnimationsTest() override { TweenManager::ResetForTests(); }
    // Declared before world, which is bound to this host's world during construction.
    TestHost host;
    World& world;
};

TEST_F(UiAnimationsTest, TextRollReachesTheTargetInAboutHalfASecondWhateverTheDistance) {
    for (std::int64_t target : {7LL, 1000LL, 123456789LL, -50LL}) {
        SCOPED_TRACE(target);
        GameObject& o = world.CreateObject("Roll");
        UiText& text = o.AddComponent<UiText>();
        TextRoll& roll = o.AddComponent<TextRoll>();
        roll.ChangeText(0, target);
        EXPECT_EQ(text.text, "0");
        host.StepFor(0.25, 1.0f / 60.0f);
        EXPECT_TRUE(roll.IsRolling());
        const std::int64_t mid = roll.Shown();
        // Halfway in time means halfway in value, within 5 percent plus 1 for rounding: for 7 the
        // middle is 3.5 give or take 1.35.
        EXPECT_NEAR(static_cast<double>(mid), static_cast<double>(target) / 2.0, std::abs(target) * 0.05 + 1.0);
        host.StepFor(0.3, 1.0f / 60.0f);
        EXPECT_FALSE(roll.IsRolling());
        // By 0.55 s the roll has ended on the exact integer; a float would turn 123456789 into
        // 123456792.
        EXPECT_EQ(text.text, std::to_string(target));
    }
}

TEST_F(UiAnimationsTest, CircleLoadingTurnsWhileEnabledAndStopsWhenDisabled) {
    GameObject& o = world.CreateObject("Spinner");
    o.AddComponent<CircleLoading>();
    host.StepFor(0.25, 0.05f);
    // The X axis ends up on Y after 0.25 s, which makes one full turn per second.
    glm::vec3 fwd = o.transform.LocalRotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(fwd.y, 1.0f, 1e-3f);  // a quarter turn
    o.SetActive(false);
    const glm::quat held = o.transform.LocalRotation();
    host.StepFor(0.5, 0.05f);
    EXPECT_EQ(o.transform.LocalRotation(), held);
}

TEST_F(UiAnimationsTest, SequenceFrameAnimWrapsAndPausesBetweenRuns) {
    GameObject& o = world.CreateObject("Frames");
    o.AddComponent<UiImage>();
    SequenceFrameAnim& anim = o.AddComponent<SequenceFrameAnim>();
    for (int i = 0; i < 3; ++i) anim.Source.push_back(std::make_shared<Sprite>());
    // Ten frames a second give 0.1 s per frame: 0.2 s reaches frame 2 and 0.3 s wraps to 0. The
    // pause of 1 s then holds frame 0, and 1.1 s after the wrap frame 1 shows.
    anim.mFrame = 10;
    anim.needpause = true;
    anim.paseTimes = 1.0f;
    host.StepFor(0.2, 0.05f);
    EXPECT_EQ(anim.Frame(), 2);
    host.StepFor(0.1, 0.05f);
    EXPECT_EQ(anim.Frame(), 0);  // wrapped, now pausing
    host.StepFor(0.9, 0.05f);
    EXPECT_EQ(anim.Frame(), 0);
    host.StepFor(0.2, 0.05f);
    EXPECT_EQ(anim.Frame(), 1);
    EXPECT_EQ(o.GetComponent<UiImage>()->GetSprite(), anim.Source[1]);
    anim.PlayOrStop(false);
    host.StepFor(0.5, 0.05f);
    // Stopping holds the current frame instead of going back to 0.
    EXPECT_EQ(anim.Frame(), 1);
}

}  // namespace
}  // namespace tumbla
