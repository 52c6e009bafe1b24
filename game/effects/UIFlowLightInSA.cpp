/*
 * Moves a light band over a UI image by rewriting one shader input as time passes. Start writes
 * the inputs that stay fixed and picks the first phase; Update adds the frame time to elapsed,
 * steps through the sweep and wait phases, and hands the eased position to Apply. The offsets
 * shared by all instances shape only the first sweep and the first wait, but Update reads them
 * afresh on each call, so changing them midway shifts a first sweep already running.
 */
#include "game/effects/UIFlowLightInSA.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"

namespace tumbla {

namespace {
struct SharedOffsets {
    float moveTime = 0.0f;
    float delayMoveTime = 0.0f;
};
SharedOffsets& Shared() {
    static SharedOffsets offsets;
    return offsets;
}
}  // namespace

void UIFlowLightInSA::SetSharedOffsets(float moveTime, float delayMoveTime) {
    Shared() = SharedOffsets{moveTime, delayMoveTime};
}
float UIFlowLightInSA::SharedMoveTime() { return Shared().moveTime; }
float UIFlowLightInSA::SharedDelayMoveTime() { return Shared().delayMoveTime; }
void UIFlowLightInSA::ResetForTests() { Shared() = SharedOffsets{}; }

void UIFlowLightInSA::SetInput(const char* name, glm::vec4 value) {
    UiImage* image = GetComponent<UiImage>();
    if (!image) return;
    // An input already in the list is overwritten in place, so the repeated "_MoveTime" writes do
    // not make the list grow.
    for (EffectParam& p : image->materialParams) {
        if (p.name == name) {
            p.value = value;
            return;
        }
    }
    image->materialParams.push_back(EffectParam{name, value});
}

void UIFlowLightInSA::Apply(float value) {
    moveTimeValue = value;
    SetInput("_MoveTime", glm::vec4(value, 0.0f, 0.0f, 0.0f));
}

void UIFlowLightInSA::Start() {
    UiImage* image = GetComponent<UiImage>();
    if (!image) {
        EngineLog::Write(LogSeverity::Warning, "[UIFlowLightInSA] '" + Owner().name + "' has no Image");
        // With no image there is nothing to drive, and Still makes Update return at once.
        phase = Phase::Still;
        return;
    }
    if (image->material.empty()) image->material = kShader;
    SetInput("_FlowlightColor", color);
    SetInput("_Power", glm::vec4(kPower, 0.0f, 0.0f, 0.0f));
    SetInput("_MoveSpeed", glm::vec4(speed, 0.0f, 0.0f, 0.0f));
    SetInput("_LargeWidth", glm::vec4(kLargeWidth, 0.0f, 0.0f, 0.0f));
    SetInput("_LittleWidth", glm::vec4(kLittleWidth, 0.0f, 0.0f, 0.0f));
    SetInput("_SkewRadio", glm::vec4(kSkewRadio, 0.0f, 0.0f, 0.0f));
    SetInput("_Lengthlitandlar", glm::vec4(std::clamp(length, 0.0f, 0.5f), 0.0f, 0.0f, 0.0f));
    elapsed = 0.0f;
    if (speed == 0.0f) {
        // 1 / 0 would be a sweep of infinite length: keep the band parked.
        phase = Phase::Still;
        Apply(0.0f);
        return;
    }
    phase = Phase::FirstSweep;
    // An offset past the end is cut to one sweep: at speed 2 a sweep lasts 0.5 s, so a shared
    // moveTime of 0.8 starts at 0.5 and leaves the first sweep no length.
    Apply(std::clamp(SharedMoveTime(), 0.0f, std::abs(1.0f / speed)));
}

void UIFlowLightInSA::Update() {
    if (phase == Phase::Still) return;
    // The sign of speed does not affect the timing; it reaches the shader only through
    // "_MoveSpeed". Start sends a speed of 0 to Still, so it has left by the return above.
    const float sweep = std::abs(1.0f / speed);
    const float start = std::clamp(SharedMoveTime(), 0.0f, sweep);
    // Waits are floored at zero: a delayTime of 1 with a shared delay of 1.5 gives a first wait of
    // 0, which the loop below steps straight over.
    auto lengthOf = [&](Phase p) {
        switch (p) {
            case Phase::FirstSweep: return sweep - start;
            case Phase::FirstWait: return std::max(0.0f, delayTime - SharedDelayMoveTime());
            case Phase::Sweep: return sweep;
            case Phase::Wait: return std::max(0.0f, delayTime);
            case Phase::Still: break;
        }
        return 0.0f;
    };
    auto next = [](Phase p) {
        switch (p) {
            case Phase::FirstSweep: return Phase::FirstWait;
            case Phase::FirstWait: return Phase::Sweep;
            case Phase::Sweep: return Phase::Wait;
            default: return Phase::Sweep;
        }
    };
    elapsed += Time::DeltaTime();
    // A long frame may cross several phases; the sweep itself is never empty,
    // so a handful of steps always settles.
    for (int guard = 0; guard < 8 && elapsed >= lengthOf(phase); ++guard) {
        // Subtracting the length, not zeroing elapsed, carries the surplus over: 0.6 s into a 0.5
        // s sweep becomes 0.1 s into the wait.
        elapsed -= lengthOf(phase);
        phase = next(phase);
    }
    // A phase without length counts as finished, which also avoids dividing by zero.
    const float t = lengthOf(phase) > 0.0f ? std::clamp(elapsed / lengthOf(phase), 0.0f, 1.0f) : 1.0f;
    switch (phase) {
        case Phase::FirstSweep: Apply(start + (sweep - start) * EvaluateEase(easeType, t)); break;
        case Phase::Sweep: Apply(sweep * EvaluateEase(easeType, t)); break;
        default: Apply(sweep); break;  // waiting with the band past the right edge
    }
}

void UIFlowLightInSA::ReadFields(const nlohmann::json& fields, const TemplateContext& context) {
    (void)context;
    ReadColorField(fields, "color", color);
    auto readFloat = [&](const char* key, float& out) {
        if (auto it = fields.find(key); it != fields.end()) {
            if (it->is_number()) out = it->get<float>();
            else EngineLog::Write(LogSeverity::Warning, std::string("[UIFlowLightInSA] \"") + key + "\" is not a number");
        }
    };
    readFloat("speed", speed);
    readFloat("length", length);
    readFloat("delayTime", delayTime);
    if (auto it = fields.find("easeType"); it != fields.end()) {
        // A missing key leaves the ease alone, while a bad value sets it back to Linear whatever
        // it was before.
        if (!it->is_string() || !ParseEase(it->get<std::string>().c_str(), easeType)) {
            EngineLog::Write(LogSeverity::Warning, "[UIFlowLightInSA] unknown easeType, using Linear");
            easeType = Ease::Linear;
        }
    }
}

}  // namespace tumbla
