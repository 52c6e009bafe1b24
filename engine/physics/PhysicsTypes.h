#pragma once
// Plain data of the physics world: handles, definitions with defaults, the
// events a step produces, ray hits and the tuning values.
//
// Units are the board's own: lengths in table units (the table is ~56 wide,
// a coin radius ~1.6), time in seconds, mass in "coin masses" (a coin is 1).
// Every axis of a shape that has one (cylinder, capsule) is the local Y axis:
// a coin lying flat has its axis along world Y.

#include <cstdint>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace tumbla {

// A body in a PhysicsWorld. {index, generation}: the handle goes stale when
// the body is destroyed and never resolves to the body that reuses the slot.
// Index 0 is never used, so a default handle is null.
struct BodyHandle {
    uint32_t index = 0;
    uint32_t generation = 0;

    bool IsNull() const { return index == 0; }
    friend bool operator==(BodyHandle, BodyHandle) = default;
};

// A body owns exactly one collider (which may be a compound of several
// shapes), so a collider is named by its body's handle. A collider without a
// rigid body (a wall, a trigger zone) is a Static body.
using ColliderHandle = BodyHandle;

enum class BodyType {
    Static,     // never moves; costs nothing once its pairs are built
    Kinematic,  // moved by MovePosition/MoveRotation; pushes, is not pushed
    Dynamic,    // simulated
};

enum class ForceMode {
    Force,           // mass * units/s^2, applied over the next step
    Impulse,         // mass * units/s, applied at once
    VelocityChange,  // units/s, mass ignored
    Acceleration,    // units/s^2, mass ignored, over the next step
};

// Per-axis freezes, world axes. The board uses "none" and "freeze rotation
// about the vertical axis" (freezeRotation = {false, true, false}).
struct BodyConstraints {
    bool freezePosition[3] = {false, false, false};
    bool freezeRotation[3] = {false, false, false};

    static BodyConstraints None() { return {}; }
    static BodyConstraints FreezeRotationY() {
        BodyConstraints c;
        c.freezeRotation[1] = true;
        return c;
    }
    friend bool operator==(const BodyConstraints&, const BodyConstraints&) = default;
};

struct RigidbodyDef {
    BodyType type = BodyType::Dynamic;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = 1.0f;            // Dynamic only; ignored otherwise
    float drag = -1.0f;           // linear damping 0..1 per second; <0 = tuning default
    float angularDrag = -1.0f;    // angular damping 0..1 per second; <0 = tuning default
    glm::vec3 linearVelocity{0.0f};
    glm::vec3 angularVelocity{0.0f};  // radians/s, world axes
    BodyConstraints constraints;
    bool continuousCollision = false;  // swept test while moving faster than its own size per step
    bool startAsleep = false;          // Dynamic only: parked until touched or woken
    bool enabled = true;               // a disabled body is not in the simulation at all
    bool useGravity = true;            // Dynamic only
    uint64_t userValue = 0;            // the owning object; returned in events and ray hits
};

enum class ShapeType { Box, Cylinder, Sphere, Capsule };

// One convex piece. A collider with several pieces is a compound.
struct ShapeDef {
    ShapeType type = ShapeType::Box;
    glm::vec3 halfExtents{0.5f};  // Box
    float radius = 0.5f;          // Cylinder, Sphere, Capsule
    float halfHeight = 0.5f;      // Cylinder (half thickness), Capsule (half length of the straight part)
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};

    static ShapeDef Box(glm::vec3 half) {
        ShapeDef s;
        s.type = ShapeType::Box;
        s.halfExtents = half;
        return s;
    }
    static ShapeDef Cylinder(float radius, float halfHeight) {
        ShapeDef s;
        s.type = ShapeType::Cylinder;
        s.radius = radius;
        s.halfHeight = halfHeight;
        return s;
    }
    static ShapeDef Sphere(float radius) {
        ShapeDef s;
        s.type = ShapeType::Sphere;
        s.radius = radius;
        return s;
    }
    static ShapeDef Capsule(float radius, float halfHeight) {
        ShapeDef s;
        s.type = ShapeType::Capsule;
        s.radius = radius;
        s.halfHeight = halfHeight;
        return s;
    }
};

struct PhysicsMaterial {
    float friction = 0.4f;
    float restitution = 0.0f;
};

// Collision filtering: two colliders test each other only when each one's
// layer is in the other's collidesWith mask. Bit meanings belong to the game
// (for example statics never test statics; triggers test only items).
struct ColliderDef {
    std::vector<ShapeDef> shapes;  // one = plain shape; several = compound
    PhysicsMaterial material;
    bool isTrigger = false;        // reports overlaps, never pushes
    bool contactEvents = true;     // report collision enter/exit for pairs involving this collider
    uint32_t layer = 1u;
    uint32_t collidesWith = 0xFFFFFFFFu;
};

// Two bodies began or stopped touching during the last step. `a` and `b`
// are ordered by handle index. normal is the world direction that pushes a
// away from b; point lies on b's surface; impulse is the summed normal
// impulse of the step (mass * units/s), 0 in exit events; relativeSpeed is
// the approach speed along the normal that impulse took away (units/s).
// Transient: valid until the next Step; handles may be stale by the time
// they are read if a body was destroyed while the list was processed.
struct ContactEvent {
    BodyHandle a;
    BodyHandle b;
    uint64_t userA = 0;
    uint64_t userB = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float impulse = 0.0f;
    float relativeSpeed = 0.0f;
};

// A non-trigger body began or stopped overlapping a trigger.
struct TriggerEvent {
    BodyHandle trigger;
    BodyHandle other;
    uint64_t userTrigger = 0;
    uint64_t userOther = 0;
};

enum class TriggerQuery { Ignore, Collide };

struct RayHit {
    BodyHandle body;
    uint64_t userValue = 0;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

// Values the world is built with. The defaults are what the coin table was
// measured with (60 Hz, coins r 1.6 x 0.4 thick, table ~56 x 140); see the
// bench in bench/physics for the figures behind them.
struct PhysicsTuning {
    // Board units, not metres: a coin is ~3 units wide. 9.81 keeps the drop
    // of a coin from the chute readable and is stable at 60 Hz with 0.4 thick
    // coins; ten times that needed 4 substeps on this machine class.
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    float fixedDt = 1.0f / 60.0f;
    // Internal steps per Step. 1 for the board: the pile is stable at 60 Hz
    // and each substep costs a whole step. A free-standing stack of 20 coins
    // needs 2 (with 10 iterations) to come to rest: solver error then grows
    // with stack height faster than warm starting removes it.
    int substeps = 1;
    // Solver iterations. On the 600-coin pusher bench 3, 4, 5 and 8 cost
    // within 10 % of each other (the step is dominated by per-pair contact
    // work, not by the solver); 3 let the pile jitter more. 5 it is.
    int solverIterations = 5;
    // Collision margin of convex shapes. A coin 0.4 thick is 10 margins
    // thick, so the rounded edges stay invisible and GJK stays robust.
    float collisionMargin = 0.04f;
    // Damping applied when a definition leaves drag at its default (Bullet
    // form: velocity *= (1 - d)^seconds). A little linear drag ends the slow
    // creep of coins sliding on glass-smooth walls; more angular drag calms
    // coins rolling on their rims. Small enough not to be seen in a push.
    float defaultDrag = 0.05f;
    float defaultAngularDrag = 0.3f;
    // Sleep thresholds scale with the board (Bullet's 0.8 / 1.0 are for
    // metre-sized worlds): below 0.3 units/s (a tenth of a coin width per
    // second) and 0.3 rad/s for sleepTime seconds a body may sleep; Bullet
    // parks whole islands only. Lower values (0.08 was tried) kept a resting
    // 20-coin stack awake for good.
    float sleepLinearSpeed = 0.3f;
    float sleepAngularSpeed = 0.3f;
    float sleepTime = 0.5f;
    // Continuous collision: swept sphere of this fraction of the smallest
    // shape half size, used once a step moves the body farther than the
    // same amount. A resting body never pays for it.
    float ccdRadiusFraction = 0.5f;
    // Contact error reduction, slop and warm-start share: Bullet's values.
    // On a free-standing 20-coin column, ERP 0.05 to 0.4, slop 0.01 and full
    // warm starting were tried; none let it rest, full warm starting made it
    // bounce.
    float contactErp = 0.2f;
    // Fastest a contact may push two bodies apart to undo a penetration
    // (units/s; 0: no limit). The push-out is erp * depth per substep, so at
    // a high ERP a deep overlap (a collider switched on inside a resting
    // pile, a pile pressed against a rail's end) would throw items out at
    // 100+ units/s; deeper contacts are treated as this deep.
    float maxDepenetrationSpeed = 0.0f;
    float linearSlop = 0.0f;
    float warmstartFactor = 0.85f;
    // Split impulse off: less penetration at the same cost on the pusher
    // table; with it on, the 20-coin column collapsed.
    bool splitImpulse = false;
    // Solve contacts in order of height (see BottomUpSolver).
    bool bottomUpContacts = true;
    // Closed-form contacts for flat cylinders (CoinContact.cpp) instead of
    // GJK: 600 coins 18.3 -> 12.1 ms per step, worst coin-table penetration
    // 0.055 -> 0.076 units (stock Bullet settings: 0.18).
    bool coinContacts = true;
    // With coinContacts: a flat cylinder lying across a long thin one (a
    // token on a pin) takes a contact normal leaning away from the rod by
    // this much per unit of the disc centre's offset from it, so the disc
    // slides off like off a domed top. 0 keeps the true normal: a disc a
    // little off centre then balances on the rod for seconds.
    float rodShed = 0.0f;
    // Threads a step may use, the calling one included: 1 steps on the
    // calling thread alone; 0 takes PhysicsWorld::DefaultThreads() (the
    // "physics.threads" setting, whose 0 is min(4, cores - 1)).
    // Helpers run the narrow phase (each pair's contact routine, about half
    // of a step on the full board); the solver stays on one thread, since
    // the pile is one island and its order is the bottom-up one. The result
    // is the same to the bit for every count (ParallelDispatcher.h).
    int threads = 0;

    // Materials the board's colliders take (the world itself does not apply
    // them). Bullet multiplies the two frictions and the two restitutions of
    // a contact, so a 0 on either side gives a frictionless, dead contact.
    // Coins/tokens: 0.4 each gives 0.16 coin on coin and lets a pile shear
    // under the pusher instead of moving as one block; restitution 0 keeps
    // drops from bouncing (thin coins bouncing tunnel and look wrong).
    PhysicsMaterial itemMaterial{0.4f, 0.0f};
    // Table and pusher deck: 0.6 so the pusher carries what lies on it
    // (0.24 against a coin).
    PhysicsMaterial tableMaterial{0.6f, 0.0f};
    // Pins: low friction so coins slide off instead of balancing on them.
    PhysicsMaterial pinMaterial{0.05f, 0.0f};
    // Side walls and glass: frictionless, coins must not climb them.
    PhysicsMaterial wallMaterial{0.0f, 0.0f};
};

}  // namespace tumbla
