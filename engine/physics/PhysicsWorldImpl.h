#pragma once
// Private to engine/physics: the Bullet objects behind PhysicsWorld.

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/StepWorkers.h"

namespace tumbla {

struct BodySlot {
    std::unique_ptr<btRigidBody> body;
    // shapes[0] is the body's root shape; compound children follow it.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    uint32_t generation = 1;
    // Bumped on every destroy and disable: pair keys carry it, so a pair
    // remembered from before never matches a body that left and came back.
    uint32_t serial = 1;
    bool alive = false;
    bool enabled = false;
    bool isTrigger = false;
    bool contactEvents = true;
    BodyType type = BodyType::Dynamic;
    uint64_t userValue = 0;
    uint32_t layer = 1;
    uint32_t collidesWith = 0xFFFFFFFFu;
    float mass = 0.0f;
    float ccdRadius = 0.0f;
    bool ccd = false;
    bool useGravity = true;
    BodyConstraints constraints;
};

// A touching pair as remembered between steps. Keys are
// (slot index << 32) | serial, with keyA's index below keyB's.
struct TouchingPair {
    uint64_t keyA = 0;
    uint64_t keyB = 0;
    bool trigger = false;
    int manifold = -1;  // index into the dispatcher's manifolds of this step
};

struct PhysicsWorld::Impl {
    PhysicsTuning tuning;
    // Declared first so the dispatcher that points at them dies before them.
    std::unique_ptr<btCollisionAlgorithmCreateFunc> coinCoinCreate;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> coinBoxCreate;
    std::unique_ptr<btOverlapFilterCallback> pairFilter;  // the broadphase points at it
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<StepWorkers> workers;  // the dispatcher points at it
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<BodySlot> slots;  // slot 0 is never used
    std::vector<uint32_t> freeSlots;
    int bodyCount = 0;

    std::vector<TouchingPair> previousPairs;  // sorted by (keyA, keyB)
    std::vector<TouchingPair> currentPairs;
    std::vector<ContactEvent> collisionEnter;
    std::vector<ContactEvent> collisionExit;
    std::vector<TriggerEvent> triggerEnter;
    std::vector<TriggerEvent> triggerExit;
    int contactPairCount = 0;

    BodySlot* Get(BodyHandle h);
    const BodySlot* Get(BodyHandle h) const;
    BodyHandle HandleOf(uint32_t index) const { return {index, slots[index].generation}; }
    void AddToWorld(BodySlot& s);
    void RemoveFromWorld(BodySlot& s);
    void ApplyCcd(BodySlot& s);
    void RebuildEvents();  // PhysicsWorldEvents.cpp
};

// Registers the flat-cylinder contact routines with the dispatcher
// (CoinContact.cpp).
void RegisterCoinContacts(PhysicsWorld::Impl& impl);

inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

}  // namespace tumbla
