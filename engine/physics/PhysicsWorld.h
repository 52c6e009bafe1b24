#pragma once
// The engine's rigid-body world (Bullet behind it; no Bullet type leaks out).
//
// Owned by whoever runs the fixed step (later the scene's physics system).
// Bodies are created from definitions and reached through BodyHandles that go
// stale on destroy. Call order per fixed step:
//   MovePosition/MoveRotation on kinematic bodies, forces, ...
//   Step(fixedDt)
//   read CollisionEnterEvents()/... and react (destroy, disable, teleport,
//   create are all allowed here: the lists are plain copies and Bullet is
//   idle between steps).
// Nothing in here calls back into user code. Every call comes from the
// thread that owns the world; Step may hand part of its work to helper
// threads of its own (PhysicsTuning::threads) and returns once they are done.

#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/PhysicsTypes.h"

namespace tumbla {

class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsTuning& tuning = PhysicsTuning{});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsTuning& Tuning() const;
    // Threads the step may use (PhysicsTuning::threads resolved; 1 once
    // helper threads failed to start).
    int Threads() const;
    // The count a world takes when its tuning leaves PhysicsTuning::threads
    // at 0: set at boot from the "physics.threads" setting
    // (ScenePhysics::ApplySettings); 0, the start value, is
    // StepWorkers::Automatic(). Process-wide; worlds made earlier keep theirs.
    static void SetDefaultThreads(int threads);
    static int DefaultThreads();

    // Static and kinematic bodies never test each other (whatever their
    // layers say): no broadphase pair, no contact, no trigger overlap.

    // --- lifetime
    // Returns a null handle (and logs) when the collider has no usable shape.
    BodyHandle CreateBody(const RigidbodyDef& body, const ColliderDef& collider);
    // Stale handles are ignored. Pairs with the body vanish without exit events.
    void DestroyBody(BodyHandle body);
    bool IsValid(BodyHandle body) const;
    int BodyCount() const;

    // A disabled body leaves the simulation (no cost, no contacts, no
    // events); enabling puts it back where it was, velocities kept.
    void SetEnabled(BodyHandle body, bool enabled);
    bool IsEnabled(BodyHandle body) const;

    // --- state
    uint64_t UserValue(BodyHandle body) const;
    void SetUserValue(BodyHandle body, uint64_t value);
    BodyType Type(BodyHandle body) const;
    glm::vec3 Position(BodyHandle body) const;
    glm::quat Rotation(BodyHandle body) const;
    // Places the body at once: no sweep, no velocity from the jump, old
    // contacts forgotten. VelocityReset::Clear also zeroes both velocities.
    enum class VelocityReset { Keep, Clear };
    void Teleport(BodyHandle body, glm::vec3 position, glm::quat rotation,
                  VelocityReset reset = VelocityReset::Clear);

    // Kinematic bodies: the target reached at the end of the next Step. The
    // body gets the velocity that covers the move in that step, so friction
    // carries what lies on it. On a dynamic body these teleport.
    void MovePosition(BodyHandle body, glm::vec3 position);
    void MoveRotation(BodyHandle body, glm::quat rotation);

    glm::vec3 LinearVelocity(BodyHandle body) const;
    glm::vec3 AngularVelocity(BodyHandle body) const;
    void SetLinearVelocity(BodyHandle body, glm::vec3 velocity);
    void SetAngularVelocity(BodyHandle body, glm::vec3 velocity);
    // Dynamic bodies only; wakes the body. `at` (world point) adds torque.
    void AddForce(BodyHandle body, glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(BodyHandle body, glm::vec3 force, glm::vec3 at,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(BodyHandle body, glm::vec3 torque, ForceMode mode = ForceMode::Force);

    float Mass(BodyHandle body) const;
    void SetMass(BodyHandle body, float mass);
    void SetDrag(BodyHandle body, float drag, float angularDrag);
    // Dynamic bodies only: false leaves the body floating (no world gravity).
    void SetUseGravity(BodyHandle body, bool useGravity);
    bool UseGravity(BodyHandle body) const;
    BodyConstraints Constraints(BodyHandle body) const;
    void SetConstraints(BodyHandle body, const BodyConstraints& constraints);
    void SetContinuousCollision(BodyHandle body, bool on);
    bool ContinuousCollision(BodyHandle body) const;

    bool IsSleeping(BodyHandle body) const;
    void WakeUp(BodyHandle body);
    void Sleep(BodyHandle body);

    // --- collider
    void SetMaterial(BodyHandle body, const PhysicsMaterial& material);
    PhysicsMaterial Material(BodyHandle body) const;
    bool IsTrigger(BodyHandle body) const;
    void SetTrigger(BodyHandle body, bool isTrigger);
    void SetLayer(BodyHandle body, uint32_t layer, uint32_t collidesWith);

    // --- stepping
    // Advances by dt (normally Tuning().fixedDt) and rebuilds the event lists.
    void Step(float dt);
    // Wakes every dynamic body (after a wall is removed, for example).
    void WakeAll();
    int AwakeDynamicCount() const;

    // Events of the last Step. Transient: overwritten by the next Step.
    const std::vector<ContactEvent>& CollisionEnterEvents() const;
    const std::vector<ContactEvent>& CollisionExitEvents() const;
    const std::vector<TriggerEvent>& TriggerEnterEvents() const;
    const std::vector<TriggerEvent>& TriggerExitEvents() const;

    // --- queries
    // Nearest hit along origin + t * direction, t in [0, maxDistance];
    // direction need not be unit length. Only layers in `mask` are hit.
    std::optional<RayHit> RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  uint32_t mask = 0xFFFFFFFFu,
                                  TriggerQuery triggers = TriggerQuery::Ignore) const;

    // Contact manifolds with at least one point after the last step (for
    // benchmarks and diagnostics).
    int ContactPairCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace tumbla
