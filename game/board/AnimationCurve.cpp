/*
 * Reads a keyed curve from JSON and samples it. Evaluate folds the time into the key range by the
 * wrap mode, finds the two keys around it and eases between them; it relies on the sorting done in
 * FromJson.
 */
#include "game/board/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "game/foundation/Log.h"

namespace tumbla {

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (keys.size() == 1) return keys[0].second;
    const float start = keys.front().first;
    const float end = keys.back().first;
    const float span = end - start;
    if (span > 0.0f && (t < start || t > end)) {
        if (wrap == Wrap::Loop) {
            // The inner fmod can be negative, so span is added before the second one: with keys
            // from 0 to 2, t = -0.5 becomes 1.5.
            t = start + std::fmod(std::fmod(t - start, span) + span, span);
        } else if (wrap == Wrap::PingPong) {
            // One period runs there and back: with keys from 0 to 2, t = 3 gives u = 3, folded to
            // 1.
            float u = std::fmod(std::fmod(t - start, 2 * span) + 2 * span, 2 * span);
            t = start + (u > span ? 2 * span - u : u);
        }
    }
    if (t <= start) return keys.front().second;
    if (t >= end) return keys.back().second;
    // Here t lies strictly between the end keys, so both neighbours exist, and b's time is greater
    // than a's even among duplicate times.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const auto& k) { return v < k.first; });
    const auto& b = *it;
    const auto& a = *(it - 1);
    const float u = (t - a.first) / (b.first - a.first);
    // Smoothstep: u = 0.25 gives about 0.156.
    const float s = u * u * (3.0f - 2.0f * u);
    return a.second + (b.second - a.second) * s;
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& j) {
    AnimationCurve c;
    if (!j.is_object()) return c;
    const std::string w = j.value("wrap", "clamp");
    c.wrap = w == "loop" ? Wrap::Loop : w == "pingpong" ? Wrap::PingPong : Wrap::Clamp;
    auto keys = j.find("keys");
    if (keys == j.end() || !keys->is_array()) return c;
    for (const auto& k : *keys) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
            Log::W("AnimationCurve", "curve key skipped: {0}", k.dump());
            continue;
        }
        c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
    }
    std::sort(c.keys.begin(), c.keys.end());
    return c;
}

}  // namespace tumbla
