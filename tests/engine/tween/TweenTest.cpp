/*
 * Drives tweens through a real host and world in fixed steps and checks the values they write, the
 * callbacks they fire and when they stop being active. A test creates tweens on a transform, a
 * renderer or a plain variable, calls Play to step frames, then reads the target back. The tween
 * manager is shared by the whole process, so the fixture resets it before and after each test.
 * Several tests destroy targets or kill tweens part-way, to pin down lifetimes as well as values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace tumbla {
namespace {

// The frame length in seconds: Play(0.5) is ten frames. Checks made part-way allow a small
// tolerance because the steps add up in floating point.
constexpr float kDt = 0.05f;

class TweenTest : public ::testing::Test {
protected:
    TweenTest() : world(host.GetWorld()), object(world.CreateObject("Target")) {
        // Tweens left in the shared manager would otherwise be stepped in the next test and point
        // at objects of a world that is gone.
        TweenManager::ResetForTests();
    }
    ~TweenTest() override { TweenManager::ResetForTests(); }

    // Tweens made between frames take their first step in the next frame.
    void Play(double seconds) { host.StepFor(seconds, kDt); }
    float X() const { return object.transform.LocalPosition().x; }

    // The declaration order matters: world is bound from host, and object is created through
    // world, so each must be initialised after the one it uses.
    TestHost host;
    World& world;
    GameObject& object;
};

TEST_F(TweenTest, YoyoLoopOfTwoReturnsToTheStartValue) {
    object.transform.SetLocalPosition({2.0f, 0.0f, 0.0f});
    bool completed = false;
    Tween t = Tweens::DOLocalMoveX(object.transform, 10.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(2, LoopType::Yoyo)
                  .OnComplete([&] { completed = true; });
    Play(0.5);
    // Half-way from 2 to 10 is 6.
    EXPECT_NEAR(X(), 6.0f, 1e-3f);
    Play(0.5);
    EXPECT_NEAR(X(), 10.0f, 1e-3f);
    Play(0.5);
    EXPECT_NEAR(X(), 6.0f, 1e-3f);  // on the way back
    // The two loops last 2.0 seconds and this runs to 2.1, so rounding in the summed steps cannot
    // leave the tween one frame short of its end.
    Play(0.6);
    EXPECT_NEAR(X(), 2.0f, 1e-4f);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(t.IsActive());  // auto-killed
}

TEST_F(TweenTest, RestartAndIncrementalLoopsDifferAfterTheFirstLoop) {
    GameObject& other = world.CreateObject("Other");
    Tweens::DOLocalMoveX(object.transform, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3, LoopType::Restart);
    Tweens::DOLocalMoveX(other.transform, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Incremental);
    Play(3.2);
    EXPECT_NEAR(X(), 1.0f, 1e-4f);
    // Restart begins each loop at 0 again and so ends on 1. Incremental begins where the last loop
    // ended: 0 to 1, 1 to 2, 2 to 3.
    EXPECT_NEAR(other.transform.LocalPosition().x, 3.0f, 1e-4f);
}

TEST_F(TweenTest, SequenceJoinRunsBothTweensInParallel) {
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::DOLocalMoveX(object.transform, 10.0f, 1.0f).SetEase(Ease::Linear));
    // Join starts this tween together with the one appended before it, so the next Append is
    // placed at 1.0 second, after both.
    s.Join(Tweens::DOScale(object.transform, 3.0f, 1.0f).SetEase(Ease::Linear));
    s.Append(Tweens::DOLocalMoveY(object.transform, 4.0f, 1.0f).SetEase(Ease::Linear));
    EXPECT_FLOAT_EQ(s.Duration(), 2.0f);  // the joined tween adds no time
    Play(0.5);
    EXPECT_NEAR(X(), 5.0f, 1e-3f);
    EXPECT_NEAR(object.transform.LocalScale().x, 2.0f, 1e-3f);
    EXPECT_NEAR(object.transform.LocalPosition().y, 0.0f, 1e-4f);  // appended: not yet
    Play(1.0);
    EXPECT_NEAR(X(), 10.0f, 1e-4f);
    EXPECT_NEAR(object.transform.LocalScale().x, 3.0f, 1e-4f);
    // At 1.5 seconds the second move is half done: 0.5 of 4 is 2.
    EXPECT_NEAR(object.transform.LocalPosition().y, 2.0f, 1e-3f);
}

TEST_F(TweenTest, SequenceInsertAndCallbacksFireAtTheirTimes) {
    std::vector<std::string> order;
    Sequence s = Tweens::NewSequence();
    s.AppendInterval(1.0f);
    s.AppendCallback([&] { order.push_back("after interval"); });
    // Inserted at an absolute time, so it fires before the callback at 1.0 second although it was
    // added later. The order vector would show call order if the sequence ignored the times.
    s.InsertCallback(0.5f, [&] { order.push_back("half"); });
    s.Insert(0.0f, Tweens::DOLocalMoveX(object.transform, 4.0f, 0.5f).SetEase(Ease::Linear));
    s.OnComplete([&] { order.push_back("complete"); });
    Play(0.25);
    // The inserted move runs from 0 to 0.5 seconds, so at 0.25 it is half-way to 4.
    EXPECT_NEAR(X(), 2.0f, 1e-3f);
    EXPECT_TRUE(order.empty());
    Play(1.0);
    EXPECT_EQ(order, (std::vector<std::string>{"half", "after interval", "complete"}));
}

TEST_F(TweenTest, TweenOnADestroyedObjectStopsWithoutTouchingIt) {
    int updates = 0;
    bool completed = false, killed = false;
    Tween t = Tweens::DOLocalMoveX(object.transform, 10.0f, 1.0f)
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { completed = true; })
                  .OnKill([&] { killed = true; });
    Play(0.3);
    // Without at least one update before the destruction, the later check that the count stays the
    // same would prove nothing.
    ASSERT_GT(updates, 0);
    const int before = updates;
    world.Destroy(object);
    Play(1.0);  // the object's memory is gone: ASan would catch a write
    EXPECT_EQ(updates, before);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(killed);  // target loss ends the tween without callbacks
    EXPECT_FALSE(t.IsActive());
    // The manager must also let go of the entry; an inactive handle alone would not show that.
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceHoldingATweenOfADestroyedObjectCarriesOnWithTheRest) {
    GameObject& other = world.CreateObject("Other");
    bool completed = false;
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::DOLocalMoveX(object.transform, 10.0f, 1.0f).SetEase(Ease::Linear));
    s.Join(Tweens::DOLocalMoveX(other.transform, 10.0f, 1.0f).SetEase(Ease::Linear));
    s.OnComplete([&] { completed = true; });
    Play(0.5);
    world.Destroy(object);
    // The sequence lasts 1.0 second and this takes it to 1.1. The surviving tween must reach its
    // end, and the lost one must neither stall the sequence nor keep OnComplete from firing.
    Play(0.6);
    EXPECT_NEAR(other.transform.LocalPosition().x, 10.0f, 1e-4f);
    EXPECT_TRUE(completed);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndKillStopLeavesTheValue) {
    GameObject& other = world.CreateObject("Other");
    bool completedA = false, completedB = false;
    Tween a = Tweens::DOLocalMoveX(object.transform, 8.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        completedA = true;
    });
    Tween b = Tweens::DOLocalMoveX(other.transform, 8.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] {
        completedB = true;
    });
    Play(0.5);
    // Both tweens are half-way at 4. Complete writes the end value and fires OnComplete within the
    // call, so the checks below need no further frame; Stop leaves 4 in place and fires no
    // completion.
    a.Kill(KillMode::Complete);
    b.Kill(KillMode::Stop);
    EXPECT_FLOAT_EQ(X(), 8.0f);
    EXPECT_TRUE(completedA);
    EXPECT_NEAR(other.transform.LocalPosition().x, 4.0f, 1e-3f);
    EXPECT_FALSE(completedB);
    // Runs past the original end time to show that the stopped tween does not resume.
    Play(1.0);
    EXPECT_NEAR(other.transform.LocalPosition().x, 4.0f, 1e-3f);
}

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeIsStopped) {
    GameObject& other = world.CreateObject("Other");
    Tweens::DOLocalMoveX(object.transform, 1.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::DOLocalMoveX(other.transform, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(TweenTime::Real);
    // The scale is changed after both tweens exist, so it has to be taken into account while
    // stepping, not when a tween is made.
    world.time.timeScale = 0.0f;
    Play(0.5);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    // The host still stepped 0.5 seconds of real time, which is half of this move.
    EXPECT_NEAR(other.transform.LocalPosition().x, 0.5f, 1e-3f);
}

TEST_F(TweenTest, PauseHoldsAndDelayWaits) {
    Tween t = Tweens::DOLocalMoveX(object.transform, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Play(0.5);
    // The delay has just run out, so the move is still at its start.
    EXPECT_NEAR(X(), 0.0f, 1e-4f);
    Play(0.25);
    EXPECT_NEAR(X(), 0.25f, 1e-3f);
    t.Pause();
    Play(1.0);
    EXPECT_NEAR(X(), 0.25f, 1e-3f);
    t.Play();
    // The move had used 0.25 of its second before the pause. Another 0.75 finishes it, which shows
    // that the paused second was not counted.
    Play(0.75);
    EXPECT_NEAR(X(), 1.0f, 1e-4f);
}

TEST_F(TweenTest, RelativeRotationGoesBeyond360) {
    Tweens::DOLocalRotate(object.transform, {0.0f, 0.0f, 720.0f}, 1.0f, RotateMode::FastBeyond360)
        .SetRelative()
        .SetEase(Ease::Linear);
    // A quarter of 720 degrees is 180, which turns the x axis to -x. A tween that took the
    // shortest way would treat 720 as no turn at all and leave the axis at +x.
    Play(0.25);  // 180 degrees in
    glm::vec3 fwd = object.transform.LocalRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(fwd.x, -1.0f, 1e-3f);
    Play(0.75);  // two full turns: back where it began
    fwd = object.transform.LocalRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(fwd.x, 1.0f, 1e-3f);
}

TEST_F(TweenTest, KillByTargetStopsItsTweens) {
    Tweens::DOLocalMoveX(object.transform, 1.0f, 1.0f);
    Tweens::DOScale(object.transform, 2.0f, 1.0f);
    EXPECT_TRUE(Tween::IsTweening(object.Handle()));
    // Returns how many tweens were killed, here the move and the scale.
    EXPECT_EQ(Tween::Kill(object.Handle()), 2);
    EXPECT_FALSE(Tween::IsTweening(object.Handle()));
}

TEST_F(TweenTest, MaterialFadeAndColourEndWithTheirRendererOnly) {
    MeshRenderer& mesh = object.AddComponent<MeshRenderer>();
    mesh.material.color = {1.0f, 1.0f, 1.0f, 1.0f};
    Tween fade = Tweens::DOMaterialFade(mesh, 0.0f, 1.0f).SetEase(Ease::Linear);
    Play(0.5);
    EXPECT_NEAR(mesh.material.color.a, 0.5f, 1e-3f);
    // Transparency follows the faded alpha: the renderer started opaque with alpha 1.
    EXPECT_TRUE(mesh.IsTransparent());
    Play(0.6);
    EXPECT_FLOAT_EQ(mesh.material.color.a, 0.0f);
    EXPECT_FALSE(fade.IsActive());

    GameObject& other = world.CreateObject("Other");
    MeshRenderer& gone = other.AddComponent<MeshRenderer>();
    Tween tint = Tweens::DOMaterialColor(gone, {1.0f, 0.0f, 0.0f, 1.0f}, 1.0f);
    Tween move = Tweens::DOLocalMoveX(other.transform, 1.0f, 1.0f);
    Play(0.2);
    // The tint is bound to the renderer and the move to the object's transform, so losing the
    // component must end just the first of them.
    world.Destroy(gone);  // the renderer goes, the object stays
    Play(0.2);
    EXPECT_FALSE(tint.IsActive());
    EXPECT_TRUE(move.IsActive());
}

TEST_F(TweenTest, RotationShakeSwingsWithinItsStrengthFadesAndEndsWhereItBegan) {
    // A start angle other than zero lets the last check tell a return to the start from a reset to
    // no rotation.
    object.transform.SetLocalRotation(glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, 10.0f))));
    const glm::quat start = object.transform.LocalRotation();
    ShakeOptions options;
    options.vibrato = 10;
    options.randomness = 0.0f;  // every swing at its full (faded) size
    Tween t = Tweens::DOShakeRotation(object.transform, 1.0f, glm::vec3(0.0f, 0.0f, 30.0f), options);
    float early = 0.0f, late = 0.0f;
    int signChanges = 0;
    float previous = 0.0f;
    for (int frame = 1; frame <= 20; ++frame) {
        // One frame per pass, so every step of the one-second shake is sampled: 20 frames of 0.05
        // seconds. The angle is read relative to start, and its sign comes from the z part of the
        // quaternion.
        Play(kDt);
        // Offset from the start angle around z, in degrees.
        const float angle =
            glm::degrees(glm::angle(glm::inverse(start) * object.transform.LocalRotation())) *
            ((glm::inverse(start) * object.transform.LocalRotation()).z < 0.0f ? -1.0f : 1.0f);
        EXPECT_LE(std::abs(angle), 30.0f + 1e-2f) << frame;
        if (frame <= 5) early = std::max(early, std::abs(angle));
        // Frames 15 to 19 cover 0.75 to 0.95 seconds. Frame 20 is left out because the shake ends
        // there and its offset should be zero.
        if (frame >= 15 && frame < 20) late = std::max(late, std::abs(angle));
        if (angle * previous < 0.0f) ++signChanges;
        // A sample of exactly zero is not remembered, so a swing that passes through zero on a
        // frame still counts as one change of sign.
        if (angle != 0.0f) previous = angle;
    }
    EXPECT_GT(early, 20.0f);
    EXPECT_LT(late, early * 0.5f);  // fade-out
    EXPECT_GE(signChanges, 7);      // about ten swings a second, back and forth
    EXPECT_FALSE(t.IsActive());
    // A quaternion and its negative are the same rotation, hence the absolute value of the dot
    // product.
    EXPECT_NEAR(std::abs(glm::dot(object.transform.LocalRotation(), start)), 1.0f, 1e-5f);
}

TEST_F(TweenTest, IntValueTweensRoundAndStepCallbacksCountLoops) {
    int value = 0, steps = 0;
    // The tween reaches the variable through the getter and setter alone, so no game object is
    // involved and the captured locals must outlive it.
    Tweens::To<int>([&] { return value; }, [&](int v) { value = v; }, 10, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(2, LoopType::Yoyo)
        .OnStepComplete([&] { ++steps; });
    Play(0.35);
    EXPECT_EQ(value, 4);  // 3.5 rounds up, it is not cut to 3
    Play(0.65);
    EXPECT_EQ(value, 10);
    // A step is one finished loop, so the outward half has counted once and the way back adds the
    // second.
    EXPECT_EQ(steps, 1);
    Play(1.1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(steps, 2);
}

// Callbacks may kill or make any tween, their own included, while the
// manager is stepping: nothing may run twice, skip, or touch freed state.
TEST_F(TweenTest, CallbacksThatKillAndCreateTweensMidStepAreSafe) {
    GameObject& other = world.CreateObject("Other");
    int selfUpdates = 0, victimUpdates = 0, made = 0, completions = 0;
    // Declared before it is assigned so that the callback can capture it by reference and kill the
    // very tween that is running it.
    Tween self;
    Tween victim = Tweens::DOLocalMoveX(other.transform, 5.0f, 1.0f).OnUpdate([&] { ++victimUpdates; });
    self = Tweens::DOLocalMoveX(object.transform, 5.0f, 1.0f).OnUpdate([&] {
        ++selfUpdates;
        if (selfUpdates == 2) {
            victim.Kill();
            self.Kill();
            for (int i = 0; i < 50; ++i) {  // enough to make the manager grow its storage
                Tweens::DOScale(object.transform, 2.0f, 0.1f).OnComplete([&] {
                    ++completions;
                    // Kills the remaining scale tweens from inside a completion callback. They
                    // share one duration and would otherwise finish too, which the count of 1
                    // below would reveal.
                    if (completions == 1) Tween::KillAll();
                });
                ++made;
            }
        }
    });
    // The callback acts on frame 2, at 0.1 seconds, which leaves 0.2 seconds for the new
    // 0.1-second tweens to finish.
    Play(0.3);
    EXPECT_EQ(selfUpdates, 2);
    // The victim may be stepped before or after self in frame 2, so one or two updates are both
    // accepted, but none after the kill.
    EXPECT_LE(victimUpdates, 2);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(made, 50);
    EXPECT_EQ(completions, 1);  // the first completion killed the rest
    EXPECT_EQ(TweenManager::Instance().ActiveCount(), 0);
}

TEST_F(TweenTest, DestroyingTheTargetFromItsOwnCallbackEndsTheTween) {
    bool completed = false;
    Tween t = Tweens::DOLocalMoveX(object.transform, 5.0f, 1.0f)
                  .OnUpdate([&] { world.Destroy(object); })
                  .OnComplete([&] { completed = true; });
    // Runs well past the one-second duration, so a tween that outlived its target would have
    // completed by now.
    Play(1.5);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(t.IsActive());
}

}  // namespace
}  // namespace tumbla
