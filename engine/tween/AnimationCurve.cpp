/*
 * Evaluates keyed curves and converts them to and from JSON. The constructor and AddKey keep the
 * keys sorted by time, which the binary search in EvaluateInside depends on. Evaluate first folds
 * a time outside the key range back into it by the wrap mode of that side, then EvaluateInside
 * blends the two surrounding keys. ReadJson skips keys it can't read and hands the rest to the
 * sorting constructor; ToJson writes a form that ReadJson accepts.
 */
#include "engine/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

void Warn(std::string_view where, const std::string& what) {
    EngineLog::Write(LogSeverity::Warning, "[AnimationCurve] " + std::string(where) + ": " + what);
}

bool ReadNumber(const nlohmann::json& j, float& out) {
    if (j.is_number()) {
        out = j.get<float>();
        // Refuses only NaN. Infinity passes because tangents may use it; ReadKey rejects it for
        // time and value.
        return std::isfinite(out) || std::isinf(out);
    }
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "Infinity" || s == "inf") {
            out = std::numeric_limits<float>::infinity();
            return true;
        }
        if (s == "-Infinity" || s == "-inf") {
            out = -std::numeric_limits<float>::infinity();
            return true;
        }
    }
    return false;
}

// Leaves `out` alone on failure, so the caller must not use it unless this returns true.
bool ReadWrap(const nlohmann::json& j, CurveWrap& out) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "Clamp" || s == "ClampForever" || s == "Once" || s == "Default") out = CurveWrap::Clamp;
        else if (s == "Loop") out = CurveWrap::Loop;
        else if (s == "PingPong") out = CurveWrap::PingPong;
        else return false;
        return true;
    }
    if (j.is_number_integer()) {
        switch (j.get<int>()) {
            case 0: case 1: case 8: out = CurveWrap::Clamp; return true;
            case 2: out = CurveWrap::Loop; return true;
            case 4: out = CurveWrap::PingPong; return true;
            default: return false;
        }
    }
    return false;
}

const char* WrapName(CurveWrap w) {
    switch (w) {
        case CurveWrap::Loop: return "Loop";
        case CurveWrap::PingPong: return "PingPong";
        case CurveWrap::Clamp: break;
    }
    return "Clamp";
}

// May leave `key` half filled when it returns false, so the caller has to drop it. Missing
// tangents keep their default of 0.
bool ReadKey(const nlohmann::json& j, Keyframe& key) {
    if (j.is_array()) {
        // Three numbers are refused, because tangents come only as a pair.
        if (j.size() != 2 && j.size() != 4) return false;
        if (!ReadNumber(j[0], key.time) || !ReadNumber(j[1], key.value)) return false;
        if (j.size() == 4 && (!ReadNumber(j[2], key.inTangent) || !ReadNumber(j[3], key.outTangent))) return false;
    } else if (j.is_object()) {
        auto time = j.find("time");
        auto value = j.find("value");
        if (time == j.end() || value == j.end()) return false;
        if (!ReadNumber(*time, key.time) || !ReadNumber(*value, key.value)) return false;
        if (auto in = j.find("inTangent"); in != j.end() && !ReadNumber(*in, key.inTangent)) return false;
        if (auto out = j.find("outTangent"); out != j.end() && !ReadNumber(*out, key.outTangent)) return false;
    } else {
        return false;
    }
    return std::isfinite(key.time) && std::isfinite(key.value);
}

// JSON has no infinity and the library would write null, which ReadNumber refuses; the strings let
// step keys survive a round trip.
nlohmann::json TangentJson(float v) {
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return v;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {
    // The sort must be stable: two keys at one time form a jump, and their order says which value
    // comes first. With (0,0), (1,1), (1,5), (2,5) the curve climbs to 1 and reads 5 from time 1
    // on.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero below, so a single key with the end value stands for the
    // curve.
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0.0f, 0.0f}});
    float slope = (v1 - v0) / (t1 - t0);
    // With both tangents equal to the chord's slope the cubic reduces to a straight line. Swapped
    // times work too: the slope is the same and the constructor sorts the keys.
    return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve({Keyframe{t0, v1, 0.0f, 0.0f}});
    // From 0 to 1, a quarter of the way gives 0.15625 and half of the way 0.5.
    return AnimationCurve({Keyframe{t0, v0, 0.0f, 0.0f}, Keyframe{t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({Keyframe{t0, value, 0.0f, 0.0f}, Keyframe{t1, value, 0.0f, 0.0f}});
}

int AnimationCurve::AddKey(const Keyframe& key) {
    // A key with an existing time goes after its equals, as in the constructor: adding time 1 to
    // keys at 0, 1, 1 returns index 3.
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    return static_cast<int>(keys.insert(at, key) - keys.begin());
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty()) return 0.0f;
    if (keys.size() == 1 || !std::isfinite(time)) return keys.front().value;
    float t0 = keys.front().time;
    float t1 = keys.back().time;
    float length = t1 - t0;
    // All keys share one time, so there is no range to repeat and fmod by zero would give NaN.
    if (length <= 0.0f) return time < t0 ? keys.front().value : keys.back().value;
    // The end time itself counts as inside, so a loop gives the last key's value there and wraps
    // only beyond it.
    if (time < t0 || time > t1) {
        CurveWrap mode = time < t0 ? preWrapMode : postWrapMode;
        switch (mode) {
            case CurveWrap::Clamp: time = std::clamp(time, t0, t1); break;
            case CurveWrap::Loop: {
                // fmod keeps the sign of its first argument, hence the correction. For keys from 0
                // to 2, time 5 maps to 1 and time -0.5 to 1.5.
                float r = std::fmod(time - t0, length);
                if (r < 0.0f) r += length;
                time = t0 + r;
                break;
            }
            case CurveWrap::PingPong: {
                // One cycle is there and back. For keys from 0 to 2, time 3 lies on the way back
                // and maps to 4 - 3 = 1.
                float r = std::fmod(time - t0, 2.0f * length);
                if (r < 0.0f) r += 2.0f * length;
                time = t0 + (r <= length ? r : 2.0f * length - r);
                break;
            }
        }
    }
    return EvaluateInside(time);
}

float AnimationCurve::EvaluateInside(float time) const {
    auto right = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    if (right == keys.begin()) return keys.front().value;
    // Reached at exactly the last key's time, where no key lies to the right.
    if (right == keys.end()) return keys.back().value;
    const Keyframe& a = *(right - 1);
    const Keyframe& b = *right;
    float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // Must come before the blend, where an infinite tangent would give infinity or NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (time - a.time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    float h10 = s3 - 2.0f * s2 + s;
    float h01 = -2.0f * s3 + 3.0f * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per time unit while s runs from 0 to 1, so `dt` rescales them. At s =
    // 0.5 the weights are 0.5, 0.125, 0.5 and -0.125, so equal tangents cancel out there.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::ReadJson(const nlohmann::json& data, std::string_view where) {
    const nlohmann::json* keyList = nullptr;
    AnimationCurve curve;
    if (data.is_array()) {
        keyList = &data;
    } else if (data.is_object()) {
        auto it = data.find("keys");
        if (it == data.end() || !it->is_array()) {
            Warn(where, "no \"keys\" array; using an empty curve");
            return curve;
        }
        keyList = &*it;
        for (const char* field : {"preWrapMode", "postWrapMode"}) {
            auto w = data.find(field);
            if (w == data.end()) continue;
            CurveWrap mode;
            if (ReadWrap(*w, mode)) {
                (std::string_view(field) == "preWrapMode" ? curve.preWrapMode : curve.postWrapMode) = mode;
            } else {
                Warn(where, std::string("unknown ") + field + " " + w->dump() + "; clamping");
            }
        }
    } else {
        Warn(where, "a curve must be an object or an array; using an empty curve");
        return curve;
    }
    std::vector<Keyframe> read;
    for (const auto& k : *keyList) {
        Keyframe key;
        if (ReadKey(k, key)) read.push_back(key);
        else Warn(where, "skipping bad key " + k.dump());
    }
    // The assignment below replaces the whole curve and would reset both modes to Clamp, so they
    // are carried across.
    CurveWrap pre = curve.preWrapMode;
    CurveWrap post = curve.postWrapMode;
    curve = AnimationCurve(std::move(read));
    curve.preWrapMode = pre;
    curve.postWrapMode = post;
    return curve;
}

nlohmann::json AnimationCurve::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Keyframe& k : keys) {
        list.push_back({{"time", k.time}, {"value", k.value}, {"inTangent", TangentJson(k.inTangent)},
                        {"outTangent", TangentJson(k.outTangent)}});
    }
    return {{"keys", list}, {"preWrapMode", WrapName(preWrapMode)}, {"postWrapMode", WrapName(postWrapMode)}};
}

}  // namespace tumbla
