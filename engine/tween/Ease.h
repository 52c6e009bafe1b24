#pragma once
// Easing functions: map a tween's normalised time (0 at the start, 1 at the
// end) to its normalised progress. Most return 0 at 0 and 1 at 1; Back and
// Elastic overshoot in between; an even flash count ends at 0.
//
// Parameters, when a tween leaves them unset (NaN):
//   Back     overshoot 1.70158 (how far it pulls back / overshoots).
//   Elastic  overshoot = amplitude (default 1, never below 1), period as a
//            fraction of the duration (default 0.3).
//   Flash    overshoot = number of flashes, rounded, at least 1 (default 1):
//            the value runs start -> end -> start -> ... once per flash, so an
//            odd count ends on the end value and an even count on the start
//            value. period = decay in [-1, 1]: 0 keeps every flash at full
//            swing; > 0 shrinks the swings away from the final value as
//            time goes on (1: the last swing is gone); < 0 starts with the
//            weakened swings and grows them towards the end. Within each
//            flash Flash moves linearly, InFlash accelerates, OutFlash
//            decelerates and InOutFlash does both (quadratic shapes).

#include <cmath>
#include <limits>
#include <memory>

namespace tumbla {

class AnimationCurve;

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

constexpr float kEaseUnset = std::numeric_limits<float>::quiet_NaN();

// An ease with its optional parameters, or a curve. A set curve wins over
// `type`: the curve's key range (first to last key time) is stretched over
// the tween's duration and its value is the progress.
struct EaseSpec {
    Ease type = Ease::OutQuad;
    float overshoot = kEaseUnset;
    float period = kEaseUnset;
    std::shared_ptr<const AnimationCurve> curve;
};

// Progress at normalised time `t` (clamped to 0..1).
float EvaluateEase(Ease ease, float t, float overshoot = kEaseUnset, float period = kEaseUnset);
float EvaluateEase(const EaseSpec& ease, float t);

// The name as written in scene data ("OutQuad"); parsing is case-sensitive.
const char* EaseName(Ease ease);
bool ParseEase(const char* name, Ease& out);

}  // namespace tumbla
