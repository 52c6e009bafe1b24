#pragma once
// The physics of one World: a PhysicsWorld stepped from the world's fixed
// step, built from the Rigidbody and Collider components of its objects.
// Reached as ScenePhysics::Of(world) (made on first use, dies with the
// world). See PhysicsComponents.h for how components map to bodies and for
// the order of work in a step.
//
// Enter/exit hooks run after the step from a copy of the step's list. A hook
// may deactivate, destroy, recycle, create or move objects: an event whose
// body has left the simulation (or was rebuilt) since the step is skipped,
// and so are objects waiting to be destroyed.

#include <optional>
#include <vector>

#include "engine/core/Handles.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsWorld.h"

namespace tumbla {

class World;
class GameObject;
class Settings;
class Transform;

struct RaycastHit {
    ObjectHandle object;               // the body's object (the Rigidbody's, or the static collider's)
    ComponentRef<Collider> collider;   // the static collider, or the body's first collider
    ComponentRef<Rigidbody> rigidbody; // null for static colliders
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

class ScenePhysics {
public:
    explicit ScenePhysics(World& world);
    ~ScenePhysics();
    ScenePhysics(const ScenePhysics&) = delete;
    ScenePhysics& operator=(const ScenePhysics&) = delete;

    static ScenePhysics& Of(World& world);

    // Reads the physics settings: "physics.threads" (0 automatic, 1 one
    // thread, n threads, up to 64) becomes PhysicsWorld::SetDefaultThreads
    // for the worlds made from then on; another value is logged and taken as
    // automatic. Called at boot, once the settings are loaded.
    static void ApplySettings(const Settings& settings);

    // Replaces the tuning; refused (false, logged) once a body exists.
    bool SetTuning(const PhysicsTuning& tuning);
    const PhysicsTuning& Tuning() const { return bodies->Tuning(); }

    // Layers a and b (0-31) stop or start testing each other. Takes effect
    // for bodies built or re-layered from now on (all bodies re-layer at the
    // next step).
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Nearest collider hit along origin + t * direction (t up to
    // maxDistance), on objects whose layer bit is in layerMask.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      uint32_t layerMask = 0xFFFFFFFFu,
                                      TriggerQuery triggers = TriggerQuery::Ignore);

    // Applies pending component changes now (done at every step and ray cast).
    void Flush();

    // The engine-side world (diagnostics, benchmarks). Do not create or
    // destroy bodies in it behind the components' back.
    PhysicsWorld& Bodies() { return *bodies; }
    int BodyCount() const { return bodies->BodyCount(); }

    // Called by the components.
    void AddRigidbody(Rigidbody& rb);
    void RemoveRigidbody(Rigidbody& rb);
    void RigidbodyChanged(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void ColliderChanged(Collider& c);
    BodyHandle BodyOf(const Rigidbody& rb) const;
    // Records the pose just written to a Rigidbody's Transform so the next
    // step does not take it for an outside teleport.
    void NoteTransformWritten(Rigidbody& rb);

private:
    struct Record {
        uint32_t generation = 1;
        bool alive = false;
        bool dirty = false;
        Rigidbody* rigidbody = nullptr;    // or:
        Collider* staticCollider = nullptr;
        GameObject* object = nullptr;      // the body's object
        ObjectHandle objectHandle;
        BodyHandle body;
        BodyHandle triggerBody;            // triggers of a Rigidbody that also has solids
        std::vector<Collider*> colliders;
        glm::vec3 syncedPosition{0.0f};
        glm::quat syncedRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 builtScale{1.0f};
        int builtLayer = 0;
        uint32_t builtMatrixSerial = 0;
    };
    struct Pending {
        ContactKind kind;
        BodyHandle a, b;
        uint64_t userA, userB;
        glm::vec3 point, normal;
        float relativeSpeed;
    };

    void Step(float dt);
    void Deliver();
    uint32_t NewRecord();
    void FreeRecord(uint32_t index);
    Record* RecordOf(uint64_t userValue, BodyHandle body);
    uint64_t UserValueOf(uint32_t index) const;
    void MarkDirty(uint32_t index);
    void DestroyBodies(Record& r);
    void Build(uint32_t index);
    void ResolveCollider(Collider& c);
    // The nearest Rigidbody in the simulation on c's object or above it.
    Rigidbody* OwningRigidbody(Collider& c);
    // Re-parenting an active object sends no component hook: once per step,
    // colliders that now sit under another Rigidbody (or under none) are
    // queued to join the right body.
    void ResolveMovedColliders();
    void Gather(Rigidbody& rb, GameObject& object, bool isRoot, std::vector<Collider*>& out) const;
    void SyncIn(Record& r);
    void SyncOut(Record& r);
    uint32_t MaskOf(int layer) const;

    World& world;
    std::unique_ptr<PhysicsWorld> bodies;
    int hookId = 0;
    std::vector<Record> records;   // [0] unused
    std::vector<uint32_t> freeRecords;
    std::vector<uint32_t> dirtyRecords;
    std::vector<Collider*> pendingColliders;
    std::vector<Rigidbody*> scratchRigidbodies;  // OwningRigidbody's, kept to avoid allocating per step
    std::vector<Pending> events;
    uint32_t layerMatrix[32];
    uint32_t matrixSerial = 1;
    bool flushing = false;
};

}  // namespace tumbla
