/*
 * Applies one gain to both channels of a frame, so the stereo balance holds while loud peaks are
 * pulled down. The reduction carries over between calls, so a mix may be processed in blocks of
 * differing size.
 */
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioClip.h"

namespace tumbla {
namespace {

// Per-frame step of the release towards 1 (a one-pole filter).
const float kRelease =
    1.0f - std::exp(-1.0f / (Limiter::kReleaseSeconds * static_cast<float>(AudioClip::kRate)));

// The clamp catches a result that float rounding pushes just past the ceiling.
std::int16_t Scaled(std::int32_t v, float gain) {
    const auto out = static_cast<std::int32_t>(std::lround(static_cast<float>(v) * gain));
    return static_cast<std::int16_t>(std::clamp(out, -Limiter::kCeiling, Limiter::kCeiling));
}

}  // namespace

void Limiter::Process(const std::int32_t* in, std::int16_t* out, std::size_t frames) {
    constexpr auto kCeilingF = static_cast<float>(kCeiling);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::int32_t left = in[f * 2], right = in[f * 2 + 1];
        const auto peak = static_cast<float>(std::max(std::abs(left), std::abs(right)));
        // A peak of 58408 at rest gives a reduction of 0.5 and an output of 29204. Silence cannot
        // pass the test, so the division never sees zero.
        if (peak * (1.0f - reduction) > kCeilingF) reduction = 1.0f - kCeilingF / peak;
        if (reduction == 0.0f) {
            // The peak is within the ceiling here: the samples pass as they are.
            out[f * 2] = static_cast<std::int16_t>(left);
            out[f * 2 + 1] = static_cast<std::int16_t>(right);
            continue;
        }
        const float gain = 1.0f - reduction;
        out[f * 2] = Scaled(left, gain);
        out[f * 2 + 1] = Scaled(right, gain);
        reduction *= 1.0f - kRelease;
        // The decay alone would only creep towards zero; snapping it restores the exact
        // pass-through above.
        if (reduction < 1e-4f) reduction = 0.0f;
    }
}

}  // namespace tumbla
