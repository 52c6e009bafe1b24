/*
 * Maps progress from 0 to 1 onto an eased value, either by formula or by a custom curve. The
 * EaseSpec overload uses its curve when that has keys and otherwise passes type, overshoot and
 * period to the formula overload. That one clamps the progress and gives overshoot and period a
 * meaning per family, with NaN selecting the family's default. Results may leave the range 0 to 1,
 * as the back and elastic shapes do. A name table converts eases to and from text.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cstring>
#include <numbers>

#include "engine/tween/AnimationCurve.h"

namespace tumbla {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackDefault = 1.70158f;

// Four arcs of one parabola that meet at 1. Since n equals d * d, the first reaches 1 at t = 1/d;
// the second bottoms out at 0.75 and rises by 0.25 to 1 at 2/d. The offsets depend on n and d, so
// changing one alone breaks the joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Standard elastic: a sine wave of `period` (fraction of the duration) under
// an exponential envelope; amplitude below 1 is raised to 1 so the wave
// still reaches the end value.
float InElastic(float t, float amplitude, float period) {
    // The envelope is still 2^-10 at t = 0, so both ends are pinned to exact values.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    float s;
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        s = period / 4.0f;
    } else {
        // The shift makes the wave reach exactly 1 at the end: for amplitude 2 the sine there is
        // 0.5, and 2 * 0.5 = 1. The quarter period above does the same for amplitude 1.
        s = period / (2.0f * kPi) * std::asin(1.0f / amplitude);
    }
    t -= 1.0f;
    return -(amplitude * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / period));
}

// Runs the in-shape backwards and upside down, so it begins at 0 and settles at 1.
float OutElastic(float t, float amplitude, float period) { return 1.0f - InElastic(1.0f - t, amplitude, period); }

float InOutElastic(float t, float amplitude, float period) {
    if (t < 0.5f) return 0.5f * InElastic(2.0f * t, amplitude, period);
    return 0.5f + 0.5f * OutElastic(2.0f * t - 1.0f, amplitude, period);
}

float ShapeIn(float u) { return u * u; }
float ShapeOut(float u) { return 1.0f - (1.0f - u) * (1.0f - u); }
float ShapeInOut(float u) { return u < 0.5f ? 2.0f * u * u : 1.0f - 2.0f * (1.0f - u) * (1.0f - u); }

// See Ease.h. The tween is cut into `count` equal flashes; boundary j sits
// at the raw toggle value (j even: 0, odd: 1), pulled towards the final
// value by the decay weight; each flash runs between its two boundaries
// with the chosen shape.
float FlashEase(Ease kind, float t, float overshoot, float period) {
    // Overshoot serves as the flash count, rounded to the nearest whole number and at least 1.
    int count = std::isnan(overshoot) ? 1 : std::max(1, static_cast<int>(std::lround(overshoot)));
    float decay = std::isnan(period) ? 0.0f : std::clamp(period, -1.0f, 1.0f);
    // An odd count ends on the target value, an even one back at the start.
    float final = (count % 2 == 1) ? 1.0f : 0.0f;
    auto boundary = [&](int j) {
        // The start is pinned because a negative decay would pull it towards the final value: with
        // 3 flashes and decay -1 it would come out as 1.
        if (j == 0) return 0.0f;
        float raw = (j % 2 == 1) ? 1.0f : 0.0f;
        float frac = static_cast<float>(j) / static_cast<float>(count);
        // Positive decay fades the flashes out, negative decay lets them grow. With 4 flashes,
        // boundaries 1 and 3 are 0.75 and 0.25 for decay 1, but 0.25 and 0.75 for decay -1.
        float weight = decay >= 0.0f ? 1.0f - decay * frac : 1.0f + decay * (1.0f - frac);
        return final + (raw - final) * weight;
    };
    float scaled = t * static_cast<float>(count);
    // At t = 1 `scaled` equals `count`; the limit keeps the last flash, with u = 1, instead of
    // starting another. With 4 flashes, t = 0.375 gives 1.5: flash 1, halfway.
    int k = std::min(count - 1, static_cast<int>(scaled));
    float u = scaled - static_cast<float>(k);
    switch (kind) {
        case Ease::InFlash: u = ShapeIn(u); break;
        case Ease::OutFlash: u = ShapeOut(u); break;
        case Ease::InOutFlash: u = ShapeInOut(u); break;
        default: break;
    }
    float a = boundary(k);
    float b = boundary(k + 1);
    return a + (b - a) * u;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot, float period) {
    // Also keeps the square roots of the circular eases from getting a negative argument.
    t = std::clamp(t, 0.0f, 1.0f);
    float back = std::isnan(overshoot) ? kBackDefault : overshoot;
    float amplitude = std::isnan(overshoot) ? 1.0f : overshoot;
    // A period of zero would divide by zero in InElastic, so anything not positive takes the
    // default.
    float elasticPeriod = (std::isnan(period) || period <= 0.0f) ? 0.3f : period;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine: return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.0f);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart: return t < 0.5f ? 8.0f * std::pow(t, 4.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 4.0f) / 2.0f;
        case Ease::InQuint: return std::pow(t, 5.0f);
        case Ease::OutQuint: return 1.0f - std::pow(1.0f - t, 5.0f);
        case Ease::InOutQuint: return t < 0.5f ? 16.0f * std::pow(t, 5.0f) : 1.0f - std::pow(-2.0f * t + 2.0f, 5.0f) / 2.0f;
        // The power alone would give 2^-10 at t = 0, so the start is pinned to 0; the other
        // exponential eases pin their ends likewise.
        case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                            : (std::sqrt(1.0f - std::pow(-2.0f * t + 2.0f, 2.0f)) + 1.0f) / 2.0f;
        case Ease::InElastic: return InElastic(t, amplitude, elasticPeriod);
        case Ease::OutElastic: return OutElastic(t, amplitude, elasticPeriod);
        case Ease::InOutElastic: return InOutElastic(t, amplitude, elasticPeriod);
        // Dips below 0 before rising: with the default, t = 0.5 gives about -0.088.
        case Ease::InBack: return t * t * ((back + 1.0f) * t - back);
        case Ease::OutBack: {
            float u = t - 1.0f;
            return u * u * ((back + 1.0f) * u + back) + 1.0f;
        }
        case Ease::InOutBack: {
            // Both halves give 0.5 at t = 0.5 whatever `s` is, so scaling it causes no jump.
            float s = back * 1.525f;
            return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((s + 1.0f) * 2.0f * t - s)) / 2.0f
                            : (std::pow(2.0f * t - 2.0f, 2.0f) * ((s + 1.0f) * (t * 2.0f - 2.0f) + s) + 2.0f) / 2.0f;
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) / 2.0f : (1.0f + OutBounce(2.0f * t - 1.0f)) / 2.0f;
        // These get the raw overshoot and period, as NaN has other defaults here and a negative
        // period is a valid decay.
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: return FlashEase(ease, t, overshoot, period);
    }
    // Reached only for a value outside the cases above, which then acts as linear.
    return t;
}

float EvaluateEase(const EaseSpec& ease, float t) {
    if (ease.curve && !ease.curve->Keys().empty()) {
        float t0 = ease.curve->StartTime();
        float t1 = ease.curve->EndTime();
        // Stretches progress over the curve's own key range: keys from 2 to 6 and t = 0.25 read
        // the curve at 3. The result is not rescaled, so a curve that should end on the target has
        // to end at 1.
        return ease.curve->Evaluate(t0 + (t1 - t0) * std::clamp(t, 0.0f, 1.0f));
    }
    return EvaluateEase(ease.type, t, ease.overshoot, ease.period);
}

namespace {
struct EaseNameEntry {
    Ease ease;
    const char* name;
};
// Serves both directions. An ease added to the enum needs a row here, or EaseName reports it as
// "Linear" and ParseEase refuses its name; it needs a case in EvaluateEase too.
constexpr EaseNameEntry kEaseNames[] = {
    {Ease::Linear, "Linear"},         {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},       {Ease::OutQuart, "OutQuart"},
    {Ease::InOutQuart, "InOutQuart"}, {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"},         {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},   {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
    {Ease::InOutCirc, "InOutCirc"},   {Ease::InElastic, "InElastic"},   {Ease::OutElastic, "OutElastic"},
    {Ease::InOutElastic, "InOutElastic"}, {Ease::InBack, "InBack"},     {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::InBounce, "InBounce"},     {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"}, {Ease::Flash, "Flash"},         {Ease::InFlash, "InFlash"},
    {Ease::OutFlash, "OutFlash"},     {Ease::InOutFlash, "InOutFlash"},
};
}  // namespace

const char* EaseName(Ease ease) {
    for (const auto& e : kEaseNames) {
        if (e.ease == ease) return e.name;
    }
    return "Linear";
}

// The match is exact, including case. `out` is written only on success, so a caller can preset a
// default.
bool ParseEase(const char* name, Ease& out) {
    if (!name) return false;
    for (const auto& e : kEaseNames) {
        if (std::strcmp(e.name, name) == 0) {
            out = e.ease;
            return true;
        }
    }
    return false;
}

}  // namespace tumbla
