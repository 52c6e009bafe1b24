#pragma once
// Internal to engine/audio: the peak limiter at the end of the mix. The
// voices are summed wide (int32); the limiter turns that sum into 16-bit
// samples that never pass kCeiling, so many sounds at once (a shower of
// coins) get quieter together instead of clipping at full scale.
//
// Attack is instant: a frame whose peak times the current gain would pass
// the ceiling lowers the gain to exactly what fits, so no frame is ever
// over. The gain then recovers towards 1 with a kReleaseSeconds time
// constant. While the sum stays at or below the ceiling and the gain is back
// at 1, samples pass bit for bit: a single effect sounds as loud as it was.
//
// One instance per mixer; not thread-safe (the device's instance runs only on
// SDL's audio thread, the offline one only on the main thread).

#include <cstddef>
#include <cstdint>

namespace tumbla {

class Limiter {
public:
    // About -1 dBFS: room for the device's converter to round without
    // reaching full scale.
    static constexpr std::int32_t kCeiling = 29204;
    static constexpr float kReleaseSeconds = 0.1f;

    // `frames` interleaved stereo frames from `in` (the wide sum) to `out`.
    void Process(const std::int32_t* in, std::int16_t* out, std::size_t frames);
    void Reset() { reduction = 0.0f; }
    float Gain() const { return 1.0f - reduction; }

private:
    // 1 - gain, kept as such: a gain near 1 stepping up by tiny amounts would
    // round to no change in float and stall short of 1.
    float reduction = 0.0f;
};

}  // namespace tumbla
