#pragma once
// A value over time given by keys joined with cubic Hermite segments, as
// scene data carries it (the pusher's stroke curves, ease curves).
//
// Tangents are slopes in value units per time unit. An infinite tangent on
// either side of a segment makes it a step (the left key's value holds until
// the right key). Outside the key range the wrap modes apply: Clamp holds the
// first/last value, Loop repeats the key range, PingPong runs it back and
// forth. No keys evaluate to 0; one key to its value. Independent of the
// scene: needs only nlohmann-json.
//
// JSON (ReadJson):
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, ...],
//    "preWrapMode": "Clamp", "postWrapMode": "Loop"}
// A key may also be an array [time, value] or [time, value, in, out]; the
// whole curve may be a bare array of keys. Tangents may be the strings
// "Infinity"/"-Infinity". Wrap modes by name ("Clamp", "ClampForever",
// "Once", "Default" all clamp; "Loop"; "PingPong") or by the numbers 0, 1,
// 8 (clamp), 2 (loop), 4 (ping-pong). Keys are sorted by time after reading.

#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

namespace tumbla {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

enum class CurveWrap { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1), clamped outside.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat tangents at both ends: starts and ends slowly.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    float Evaluate(float time) const;

    // Inserts keeping the keys sorted by time; returns the key's index.
    int AddKey(const Keyframe& key);
    const std::vector<Keyframe>& Keys() const { return keys; }
    // First and last key time (0 without keys).
    float StartTime() const { return keys.empty() ? 0.0f : keys.front().time; }
    float EndTime() const { return keys.empty() ? 0.0f : keys.back().time; }

    CurveWrap preWrapMode = CurveWrap::Clamp;
    CurveWrap postWrapMode = CurveWrap::Clamp;

    // Reads the JSON form above. Bad keys or modes are logged (naming
    // `where`) and skipped; an unreadable value gives an empty curve.
    static AnimationCurve ReadJson(const nlohmann::json& data, std::string_view where);
    nlohmann::json ToJson() const;

private:
    float EvaluateInside(float time) const;
    std::vector<Keyframe> keys;
};

}  // namespace tumbla
