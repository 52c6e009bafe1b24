#pragma once
// A curve of one value over time, read from scene data:
//   { "keys": [[t0, v0], [t1, v1], ...], "wrap": "loop" | "pingpong" | "clamp" }
// Between keys the value eases in and out (flat tangents at every key), so a
// motion built from it starts and stops without jerks. Outside the key range
// the wrap decides: loop repeats, pingpong mirrors, clamp holds the ends.

#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tumbla {

class AnimationCurve {
public:
    enum class Wrap { Clamp, Loop, PingPong };
    std::vector<std::pair<float, float>> keys;  // sorted by time
    Wrap wrap = Wrap::Clamp;

    float Evaluate(float t) const;
    // Time of the last key (0 without keys).
    float Duration() const { return keys.empty() ? 0.0f : keys.back().first; }
    // Keys are sorted; bad entries are logged and skipped.
    static AnimationCurve FromJson(const nlohmann::json& j);
};

}  // namespace tumbla
