#pragma once
// The shelf that moves back and forth on the table and shoves the items
// towards the front edge. A kinematic body moved every physics step along
// one of two scene curves of forward offset: `normalCurve` (periodic by its
// wrap) or `AllPushCurve` (the full push after a golden-777 win). The shake
// tool holds it at its most forward point for 6.5 s.
// Scene fields: "normalCurve", "AllPushCurve" (engine/tween/AnimationCurve.h;
// the short form {"keys": [[t, v], ...], "wrap": "loop"} is read too: flat
// tangents, and "wrap" sets both wrap modes), "baseVec", "forward" (default
// (0, 0, -1): towards the camera).

#include <functional>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/tween/AnimationCurve.h"
#include "game/core/EventCenter.h"

namespace tumbla {

class Pusher : public Component {
public:
    static constexpr glm::vec3 kShakePosition{0.0f, -27.6f, 141.6f};
    static constexpr float kShakeHoldSeconds = 6.5f;
    static constexpr float kShakeResumeTime = 21.4803f;

    AnimationCurve normalCurve, AllPushCurve;
    glm::vec3 baseVec{0.0f, -27.6f, 165.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};

    bool IsNormal() const { return _isNormal; }
    bool IsShake() const { return _isShake; }
    float TimeDelta() const { return _timeDelta; }
    // The position the shelf is sent to in the current step.
    glm::vec3 TargetPosition() const;
    // Reads a curve field in either form above.
    static AnimationCurve ReadCurve(const nlohmann::json& field, std::string_view where);

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;

private:
    void OnPushAll(const EventPayload& payload);
    void OnShakePush(const EventPayload& payload);

    float _normalDuration = 0.0f, _allDuration = 0.0f;
    bool _isNormal = true;
    bool _isShake = false;
    float _timeDelta = 0.0f;
    bool _pushAllPending = false;
    std::function<void()> _onPushAllFinish;
};

}  // namespace tumbla
