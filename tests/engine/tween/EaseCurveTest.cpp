/*
 * Checks ease functions and keyframe curves as pure calculations, with no world or frame loop.
 * Ease tests call EvaluateEase with a progress value, plus overshoot and period for the flash
 * shapes, and compare the result with hand-worked numbers. Curve tests build an AnimationCurve
 * from keys or JSON and sample it inside and outside its key range. The last test joins the two
 * halves by passing a curve through an EaseSpec.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace tumbla {
namespace {

struct EaseCase {
    Ease ease;
    float overshoot;
    float period;
    float t;
    float expected;
};

TEST(Ease, GivesTheExpectedProgressAtSamplePoints) {
    // The expected values come from the closed forms. OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375,
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and OutSine at 1/3 is sin(30 degrees) = 0.5.
    const EaseCase cases[] = {
        {Ease::Linear, kEaseUnset, kEaseUnset, 0.3f, 0.3f},
        {Ease::OutQuad, kEaseUnset, kEaseUnset, 0.5f, 0.75f},
        {Ease::OutQuad, kEaseUnset, kEaseUnset, 0.25f, 0.4375f},
        {Ease::InQuad, kEaseUnset, kEaseUnset, 0.5f, 0.25f},
        {Ease::InOutQuad, kEaseUnset, kEaseUnset, 0.25f, 0.125f},
        {Ease::InCubic, kEaseUnset, kEaseUnset, 0.5f, 0.125f},
        {Ease::OutSine, kEaseUnset, kEaseUnset, 1.0f / 3.0f, 0.5f},
        {Ease::OutBounce, kEaseUnset, kEaseUnset, 1.0f, 1.0f},
        // One flash: start -> end with an in-out quadratic shape.
        {Ease::InOutFlash, 1.0f, 0.0f, 0.25f, 0.125f},
        {Ease::InOutFlash, 1.0f, 0.0f, 0.5f, 0.5f},
        {Ease::InOutFlash, 1.0f, 0.0f, 1.0f, 1.0f},
        // Two flashes: out to the end and back; an even count ends at the start.
        {Ease::InOutFlash, 2.0f, 0.0f, 0.25f, 0.5f},
        {Ease::InOutFlash, 2.0f, 0.0f, 0.5f, 1.0f},
        {Ease::InOutFlash, 2.0f, 0.0f, 0.75f, 0.5f},
        {Ease::InOutFlash, 2.0f, 0.0f, 1.0f, 0.0f},
        // Three linear flashes end on the end value.
        {Ease::Flash, 3.0f, 0.0f, 1.0f, 1.0f},
        {Ease::Flash, 3.0f, 0.0f, 0.5f, 0.5f},
    };
    for (const EaseCase& c : cases) {
        EXPECT_NEAR(EvaluateEase(c.ease, c.t, c.overshoot, c.period), c.expected, 1e-4f)
            << EaseName(c.ease) << " overshoot " << c.overshoot << " at " << c.t;
    }
}

TEST(Ease, EveryNonFlashEaseStartsAtZeroAndEndsAtOne) {
    // The loop casts plain integers to Ease, so it needs the enum to run without gaps from 0 to
    // InOutBounce. An ease placed after InOutBounce is not covered here; flash shapes could not
    // pass, as an even flash count ends at 0.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_NEAR(EvaluateEase(e, 0.0f), 0.0f, 1e-4f) << EaseName(e);
        EXPECT_NEAR(EvaluateEase(e, 1.0f), 1.0f, 1e-4f) << EaseName(e);
    }
}

TEST(Ease, FlashDecayShrinksTheSwingsAwayFromTheEnd) {
    // Two flashes with full decay: the first swing stays whole, later ones shrink.
    const float full = EvaluateEase(Ease::Flash, 0.5f, 2.0f, 0.0f);
    // Progress 0.5 of two flashes is the peak of the first swing, where the undecayed value is 1.
    // Only the last argument differs between the two calls, so any drop comes from the decay.
    const float decayed = EvaluateEase(Ease::Flash, 0.5f, 2.0f, 1.0f);
    EXPECT_NEAR(full, 1.0f, 1e-4f);
    EXPECT_LT(decayed, full);
}

TEST(Ease, NamesRoundTrip) {
    Ease out = Ease::Linear;
    ASSERT_TRUE(ParseEase("InOutFlash", out));
    EXPECT_EQ(out, Ease::InOutFlash);
    // Parsing is case-sensitive: the same name in lower case is refused.
    EXPECT_FALSE(ParseEase("inoutflash", out));
}

// Two keys with flat tangents: the smoothstep between them.
AnimationCurve TwoKeyCurve() { return AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}); }

TEST(AnimationCurve, TwoFlatKeysEvaluateAsHermiteSmoothstep) {
    const AnimationCurve c = TwoKeyCurve();
    EXPECT_NEAR(c.Evaluate(0.0f), 0.0f, 1e-5f);
    // With flat tangents the segment is 3t^2 - 2t^3. At 0.25 that gives 0.1875 - 0.03125 =
    // 0.15625, and by symmetry 0.75 gives 1 - 0.15625 = 0.84375.
    EXPECT_NEAR(c.Evaluate(0.25f), 0.15625f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(0.75f), 0.84375f, 1e-5f);
    EXPECT_NEAR(c.Evaluate(1.0f), 1.0f, 1e-5f);
}

TEST(AnimationCurve, TangentsShapeTheSegment) {
    // Slope 1 at both ends of a unit rise is the straight line.
    const AnimationCurve line({{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}});
    EXPECT_NEAR(line.Evaluate(0.3f), 0.3f, 1e-5f);
    // An infinite tangent makes a step that holds the left value.
    const AnimationCurve step = AnimationCurve::ReadJson(
        nlohmann::json::parse(R"([{"time":0,"value":2,"outTangent":"Infinity"},{"time":1,"value":5}])"), "test");
    // The step holds right up to the next key, and the key's own time already yields the new
    // value.
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 2.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 5.0f);
}

TEST(AnimationCurve, WrapModesApplyOutsideTheKeyRange) {
    AnimationCurve c = TwoKeyCurve();
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 0.0f);  // clamp
    EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 1.0f);
    c.postWrapMode = CurveWrap::Loop;
    EXPECT_NEAR(c.Evaluate(1.25f), 0.15625f, 1e-5f);
    // Looping drops whole periods of the key range: 7.5 becomes 0.5, just as 1.25 above becomes
    // 0.25.
    EXPECT_NEAR(c.Evaluate(7.5f), 0.5f, 1e-5f);
    c.postWrapMode = CurveWrap::PingPong;
    EXPECT_NEAR(c.Evaluate(1.25f), 0.84375f, 1e-5f);  // running back
    EXPECT_NEAR(c.Evaluate(2.25f), 0.15625f, 1e-5f);  // forward again
    c.preWrapMode = CurveWrap::Loop;
    // Before the first key, looping wraps upwards: -0.75 + 1 = 0.25, the same sample as in the
    // forward loop.
    EXPECT_NEAR(c.Evaluate(-0.75f), 0.15625f, 1e-5f);
}

TEST(AnimationCurve, EmptyAndSingleKeyCurvesAreConstant) {
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    // A single key gives its value at any time, here 7 at time 5 although the key sits at 0.2.
    EXPECT_FLOAT_EQ(AnimationCurve({{0.2f, 7.0f, 0.0f, 0.0f}}).Evaluate(5.0f), 7.0f);
}

TEST(AnimationCurve, JsonRoundTripKeepsKeysAndModes) {
    AnimationCurve c = TwoKeyCurve();
    c.postWrapMode = CurveWrap::PingPong;
    const AnimationCurve back = AnimationCurve::ReadJson(c.ToJson(), "test");
    ASSERT_EQ(back.Keys().size(), 2u);
    EXPECT_EQ(back.postWrapMode, CurveWrap::PingPong);
    // Time 1.25 lies past the last key, so this sample depends on the wrap mode as well as the
    // keys: ping-pong gives 0.84375, while clamping would give 1.
    EXPECT_NEAR(back.Evaluate(1.25f), c.Evaluate(1.25f), 1e-6f);
}

TEST(Ease, ACurveEaseStretchesItsKeyRangeOverTheTween) {
    EaseSpec spec;
    spec.curve = std::make_shared<AnimationCurve>(AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f));
    // Progress 0.5 maps to curve time 1, where the line from 0 to 4 reads 2. The curve's value is
    // returned as it is, not scaled to 0..1.
    EXPECT_NEAR(EvaluateEase(spec, 0.5f), 2.0f, 1e-5f);  // curve time 1 of 0..2
}

}  // namespace
}  // namespace tumbla
