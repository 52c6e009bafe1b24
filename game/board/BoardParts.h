#pragma once
// The smaller pieces of the machine: pins (sounds on contact), removal
// walls beside and below the table, the follower that carries colliders
// along with a moving part, the camera fit, and the side-wall animator.

#include <map>
#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace tumbla {

// On the pin field's body (all pins form one compound): every contact plays
// a pin sound, the night one with the particle of child 1 at night.
class Pin : public Component {
public:
    static inline int curAudioIdx = 0;
    void OnCollisionEnter(ObjectHandle other, const CollisionInfo& info) override;
};

// Items touching it leave the board without credit or sound.
class DestoryWall : public Component {
public:
    void OnCollisionEnter(ObjectHandle other, const CollisionInfo& info) override;
};

// Moves its kinematic body to `target` (scene path) every physics step.
class FllowMove : public Component {
public:
    ObjectHandle target;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void FixedUpdate() override;
};

// Fits the board camera's field of view to the screen's aspect, once at start.
class CameraAdjust : public Component {
public:
    // The field of view for a screen of W x H pixels and a scene value `fov`.
    static float FitFieldOfView(float width, float height, float fov);
    void Start() override;
};

// The board's physics world: gravity and step settings for the machine's
// scale, applied in Awake, before any body of the scene exists. Put it on the
// scene's first object. Fields (each optional, else the engine's default):
// "gravity" [x,y,z], "substeps", "solverIterations", "sleepLinearSpeed",
// "sleepAngularSpeed", "sleepTime", "ccdRadiusFraction".
class BoardPhysics : public Component {
public:
    PhysicsTuning tuning;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
};

// A minimal animator: named states, each a local position reached in
// `duration` seconds. Fields: "states": {"wall_in": [x,y,z], ...},
// "duration", "initial" (state applied at once on creation).
class StateAnimator : public Component {
public:
    std::map<std::string, glm::vec3> states;
    float duration = 0.5f;
    void Play(const std::string& state);
    const std::string& CurrentState() const { return current; }
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Update() override;

private:
    std::string current;
    glm::vec3 from{0.0f}, to{0.0f};
    float elapsed = -1.0f;
};

}  // namespace tumbla
