#pragma once
// Rigid bodies and colliders as components of scene objects.
//
// Which colliders make a body:
//   - A Rigidbody gathers every active, enabled Collider on its object and
//     below it, except below a deeper active Rigidbody: they form one body
//     (several = a compound), posed as the Rigidbody's object. Its solid
//     colliders push; its trigger colliders form a second, kinematic body
//     that follows it (one step behind). The first solid collider's material
//     is the body's.
//   - A Collider with no active, enabled Rigidbody above it is a static body
//     of its own.
//   - Sizes take the objects' world scale (a cylinder's radius the larger of
//     its x/z scales). A change of the body object's scale rebuilds the body
//     at the next step; a collider's own scale counts only when built.
//   - An object's `layer` (0-31) is its collision layer; see
//     ScenePhysics::IgnoreLayerCollision. Static and kinematic bodies never
//     test each other.
//
// Timing: changes (enable, disable, new or changed colliders) take effect at
// the next physics step, except that disabling (deactivating the object,
// parking it in a pool, destroying it) takes its body out at once. A body
// that comes back starts at its object's pose with zero velocity.
// Per fixed step (ScenePhysics): pending changes -> Transform changes
// teleport bodies -> kinematic moves -> step -> dynamic and moved kinematic
// bodies write their pose to the Transform -> enter/exit hooks
// (Component::OnCollisionEnter/OnTriggerEnter...) on the body objects.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsTypes.h"

namespace tumbla {

class ScenePhysics;
class Rigidbody;

class Collider : public Component {
public:
    bool IsTrigger() const { return trigger; }
    void SetTrigger(bool value);
    const PhysicsMaterial& Material() const { return material; }
    void SetMaterial(const PhysicsMaterial& value);
    // Centre of the shape in the object's local space.
    glm::vec3 Center() const { return center; }
    void SetCenter(glm::vec3 value);
    // The Rigidbody this collider is part of (nullptr: static, or not in the
    // simulation). Valid from the step after it was enabled.
    Rigidbody* AttachedRigidbody() const;

    // The shape sized by the object's world scale `scale` (absolute values),
    // centred on the origin of its own frame.
    virtual ShapeDef ScaledShape(glm::vec3 scale) const = 0;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

protected:
    Collider() = default;
    // Copies the settings, never the simulation state.
    Collider(const Collider& other)
        : Component(other), trigger(other.trigger), material(other.material), center(other.center) {}
    void Changed();

private:
    friend class ScenePhysics;
    bool trigger = false;
    PhysicsMaterial material;
    glm::vec3 center{0.0f};
    // Simulation state, owned by ScenePhysics.
    ScenePhysics* scene = nullptr;
    uint32_t record = 0;         // the body record it is part of (0: none yet)
    Transform* builtParent = nullptr;
    bool pending = false;
};

// Fields: "size" [x,y,z] (full size).
class BoxCollider : public Collider {
public:
    glm::vec3 Size() const { return size; }
    void SetSize(glm::vec3 value);
    ShapeDef ScaledShape(glm::vec3 scale) const override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

private:
    glm::vec3 size{1.0f};
};

// A radius and a full height along the local Y axis (cylinder, capsule).
class RoundCollider : public Collider {
public:
    float Radius() const { return radius; }
    float Height() const { return height; }
    void SetRadius(float value);
    void SetHeight(float value);
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

protected:
    RoundCollider(float defaultRadius, float defaultHeight) : radius(defaultRadius), height(defaultHeight) {}
    float radius;
    float height;
};

// A flat disc by default: the axis is the object's local Y, so a coin with
// identity rotation lies flat. Fields: "radius", "height" (full thickness).
class CylinderCollider : public RoundCollider {
public:
    CylinderCollider() : RoundCollider(0.5f, 1.0f) {}
    ShapeDef ScaledShape(glm::vec3 scale) const override;
};

// Fields: "radius".
class SphereCollider : public Collider {
public:
    float Radius() const { return radius; }
    void SetRadius(float value);
    ShapeDef ScaledShape(glm::vec3 scale) const override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

private:
    float radius = 0.5f;
};

// Along the local Y axis. Fields: "radius", "height" (full length, caps included).
class CapsuleCollider : public RoundCollider {
public:
    CapsuleCollider() : RoundCollider(0.5f, 2.0f) {}
    ShapeDef ScaledShape(glm::vec3 scale) const override;
};

// Fields: "isKinematic", "useGravity", "mass", "drag", "angularDrag",
// "continuous" (CCD), "constraints": list of "FreezePositionX" ...
// "FreezeRotationZ" (or "None", "FreezeRotation", "FreezeAll").
class Rigidbody : public Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);

    bool IsKinematic() const { return kinematic; }
    void SetKinematic(bool value);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool value);
    float Mass() const { return mass; }
    void SetMass(float value);
    // Damping per second, 0..1 (see PhysicsTuning::defaultDrag).
    float Drag() const { return drag; }
    float AngularDrag() const { return angularDrag; }
    void SetDrag(float value);
    void SetAngularDrag(float value);
    const BodyConstraints& Constraints() const { return constraints; }
    void SetConstraints(const BodyConstraints& value);
    // Continuous collision: a fast body is swept so it cannot pass through a
    // thin collider in one step. Costs nothing while the body moves slowly.
    bool ContinuousCollision() const { return continuous; }
    void SetContinuousCollision(bool value);

    // World units per second / radians per second, world axes. Before the
    // body exists (the step after enabling) these are kept and applied then.
    glm::vec3 Velocity() const;
    glm::vec3 AngularVelocity() const;
    void SetVelocity(glm::vec3 value);
    void SetAngularVelocity(glm::vec3 value);
    // Dynamic bodies only (ignored on kinematic ones).
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    // The body's pose (the object's while it has no body).
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // Teleport: body and Transform at once, velocity kept.
    void SetPosition(glm::vec3 world);
    void SetRotation(glm::quat world);
    // Kinematic: the pose reached at the end of the next step, with the
    // velocity that covers the move, so friction carries what lies on it;
    // the Transform follows after the step. Dynamic: a teleport.
    void MovePosition(glm::vec3 world);
    void MoveRotation(glm::quat world);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();
    // True while a body for this component is in the simulation.
    bool HasBody() const;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

private:
    friend class ScenePhysics;
    friend class Collider;
    bool kinematic = false;
    bool useGravity = true;
    bool continuous = false;
    float mass = 1.0f;
    float drag = -1.0f;         // <0: the tuning's default
    float angularDrag = -1.0f;  // <0: the tuning's default
    BodyConstraints constraints;
    // Simulation state, owned by ScenePhysics; never copied.
    ScenePhysics* scene = nullptr;
    uint32_t record = 0;
    glm::vec3 pendingVelocity{0.0f};
    glm::vec3 pendingAngularVelocity{0.0f};
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    glm::vec3 movePosition{0.0f};
    glm::quat moveRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Registers Rigidbody, BoxCollider, CylinderCollider, SphereCollider and
// CapsuleCollider with the ComponentRegistry under those names.
void RegisterPhysicsComponents();

}  // namespace tumbla
