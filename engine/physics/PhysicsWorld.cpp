/*
 * Runs a Bullet rigid body simulation behind handles: callers name a body by slot index and
 * generation, and the methods resolve that through Impl::Get before touching the Bullet object.
 * CreateBody builds shapes and body from plain definitions and fills a slot, the setters keep slot
 * and Bullet body in step, and DestroyBody frees the slot for reuse. The slot keeps what Bullet
 * loses or needs again, such as layer masks, constraints and mass, so a body can leave the world
 * and come back unchanged. Step advances the simulation and then rebuilds the event lists that the
 * accessors at the end return.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/physics/ParallelDispatcher.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace tumbla {

namespace {

void LogWarning(const std::string& line) { EngineLog::Write(LogSeverity::Warning, "Physics: " + line); }

// Builds one convex piece; nullptr for degenerate sizes.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDef& def, float margin) {
    // The margin is capped at the smallest half size, so a very thin piece keeps a valid core: a
    // half height of 0.02 with a margin of 0.04 gets 0.02. Bullet counts the margin of boxes and
    // cylinders inside the given size, so they do not grow.
    std::unique_ptr<btConvexInternalShape> shape;
    switch (def.type) {
        case ShapeType::Box:
            if (def.halfExtents.x <= 0 || def.halfExtents.y <= 0 || def.halfExtents.z <= 0) return nullptr;
            shape = std::make_unique<btBoxShape>(ToBt(def.halfExtents));
            shape->setMargin(std::min({margin, def.halfExtents.x, def.halfExtents.y, def.halfExtents.z}));
            break;
        case ShapeType::Cylinder:
            if (def.radius <= 0 || def.halfHeight <= 0) return nullptr;
            // Bullet takes half extents here, with the axis along Y: radius in x and z, half the
            // thickness in y.
            shape = std::make_unique<btCylinderShape>(btVector3(def.radius, def.halfHeight, def.radius));
            shape->setMargin(std::min({margin, def.radius, def.halfHeight}));
            break;
        case ShapeType::Sphere:
            if (def.radius <= 0) return nullptr;
            // A Bullet sphere is a point whose margin is its radius, so the tuning margin must not
            // be set on it.
            return std::make_unique<btSphereShape>(def.radius);
        case ShapeType::Capsule:
            // A half height of 0 is allowed here, unlike for the cylinder: the capsule is then a
            // sphere.
            if (def.radius <= 0 || def.halfHeight < 0) return nullptr;
            // Bullet wants the length of the straight part without the caps: radius 0.5 and
            // halfHeight 0.5 pass 1.0 and give a capsule 2.0 long.
            return std::make_unique<btCapsuleShape>(def.radius, 2.0f * def.halfHeight);
    }
    return shape;
}

// Solves contacts from the lowest to the highest (by their first point
// along -gravity). Measured on a free-standing column of 20 coins: it comes
// to rest in half the time of Bullet's arbitrary manifold order, since the
// table's support reaches the upper coins in fewer sweeps.
//
// With a push-out speed limit it also caps the depth each contact reports
// (see PhysicsTuning::maxDepenetrationSpeed), with or without the ordering.
class BottomUpSolver : public btSequentialImpulseConstraintSolver {
public:
    BottomUpSolver(glm::vec3 up, bool ordered, float maxPushOut)
        : up(ToBt(up)), ordered(ordered), maxPushOut(maxPushOut) {}

    // Bullet calls this with the contact manifolds to solve. Depths are capped first, then the
    // manifold array is sorted in place, and the base class does the solving.
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override {
        // A limit of 0 means no cap, and a zero ERP would divide by zero below.
        if (maxPushOut > 0 && info.m_erp2 > 0) {
            // The solver turns a depth d into a push-out speed erp * d / dt.
            const btScalar deepest = -maxPushOut * info.m_timeStep / info.m_erp2;
            for (int i = 0; i < numManifolds; ++i)
                for (int k = 0; k < manifolds[i]->getNumContacts(); ++k) {
                    // Penetration is a negative distance, so "deeper" means smaller. With a limit
                    // of 10 units/s, a 1/60 s step and ERP 0.2, deepest is -0.83: a contact at -2
                    // is solved as -0.83, one at -0.1 is left as it is.
                    btManifoldPoint& p = manifolds[i]->getContactPoint(k);
                    if (p.m_distance1 < deepest) p.m_distance1 = deepest;
                }
        }
        if (!ordered)
            return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds,
                                                                   constraints, numConstraints, info, debugDrawer,
                                                                   dispatcher);
        // The buffer is a member so that its capacity is kept from call to call instead of being
        // allocated each time.
        keyed.resize(static_cast<size_t>(numManifolds));
        for (int i = 0; i < numManifolds; ++i) {
            btPersistentManifold* m = manifolds[i];
            // The height is the first contact point projected on the up axis. A manifold without
            // points has nothing to solve, so its 0 only gives it some place in the order.
            const btScalar h = m->getNumContacts() > 0 ? m->getContactPoint(0).getPositionWorldOnB().dot(up) : 0;
            keyed[static_cast<size_t>(i)] = {h, m};
        }
        // Stable, so manifolds at equal height, common for coins lying side by side, keep the
        // order they came in and the result stays repeatable.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const Keyed& a, const Keyed& b) { return a.height < b.height; });
        for (int i = 0; i < numManifolds; ++i) manifolds[i] = keyed[static_cast<size_t>(i)].manifold;
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds,
                                                               constraints, numConstraints, info, debugDrawer,
                                                               dispatcher);
    }

private:
    struct Keyed {
        btScalar height;
        btPersistentManifold* manifold;
    };
    btVector3 up;
    bool ordered;
    float maxPushOut;
    std::vector<Keyed> keyed;
};

// Layer masks as Bullet's default test, plus: two bodies that cannot move
// under contact (static, kinematic) never form a pair.
struct PairFilter : btOverlapFilterCallback {
    // Bullet asks this when it is about to add a pair, not on every step. A later change of layer
    // therefore reaches existing pairs only when the body is removed and added again, as SetLayer
    // does.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
        if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    }
};

// Decides whether a single shape can be the body's root itself. The comparison is exact, so a tiny
// offset, or the equal rotation (-1,0,0,0), just costs a compound around the shape.
bool IsIdentity(const ShapeDef& s) {
    return s.localPosition == glm::vec3(0.0f) && s.localRotation == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Normalizing keeps a slightly drifted quaternion from scaling or shearing the body; glm turns a
// zero quaternion into the identity.
btTransform MakeTransform(glm::vec3 p, glm::quat q) {
    return btTransform(ToBt(glm::normalize(q)), ToBt(p));
}

}  // namespace

// ---------------------------------------------------------------- Impl helpers

BodySlot* PhysicsWorld::Impl::Get(BodyHandle h) {
    // Slot 0 is reserved and an index past the end was never handed out. The generation check then
    // rejects handles to a body whose slot has since been reused, so callers must test for
    // nullptr.
    if (h.index == 0 || h.index >= slots.size()) return nullptr;
    BodySlot& s = slots[h.index];
    return (s.alive && s.generation == h.generation) ? &s : nullptr;
}

const BodySlot* PhysicsWorld::Impl::Get(BodyHandle h) const {
    return const_cast<Impl*>(this)->Get(h);
}

void PhysicsWorld::Impl::AddToWorld(BodySlot& s) {
    // Group and mask are passed explicitly because Bullet would otherwise pick its own defaults by
    // body type. The casts keep the bits: 0xFFFFFFFF becomes -1, which still matches every layer.
    world->addRigidBody(s.body.get(), static_cast<int>(s.layer), static_cast<int>(s.collidesWith));
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& s) {
    world->removeRigidBody(s.body.get());
    // Counts the times the body left the world, so a value noted earlier shows whether it has been
    // out since, even if it is back by now.
    s.serial++;
}

void PhysicsWorld::Impl::ApplyCcd(BodySlot& s) {
    // Bullet sweeps only when a step moves the body farther than the
    // threshold, so a resting body with CCD on costs nothing extra.
    const float r = s.ccd ? s.ccdRadius : 0.0f;
    // Bullet treats a zero motion threshold as "no sweep", so 0 for both values switches it off.
    s.body->setCcdMotionThreshold(r);
    s.body->setCcdSweptSphereRadius(r);
}

// ---------------------------------------------------------------- world

PhysicsWorld::PhysicsWorld(const PhysicsTuning& tuning) : impl(std::make_unique<Impl>()) {
    // The order of construction matters: the dispatcher needs the configuration and the workers,
    // and the world takes plain pointers to dispatcher, broadphase, solver and configuration,
    // which Impl must keep alive as long as the world.
    Impl& w = *impl;
    w.tuning = tuning;
    btDefaultCollisionConstructionInfo info;
    // About 7 manifolds per coin; the pools would otherwise spill to the heap
    // above ~600 coins.
    info.m_defaultMaxPersistentManifoldPoolSize = 1 << 15;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1 << 15;
    w.config = std::make_unique<btDefaultCollisionConfiguration>(info);
    // An explicit count in the tuning wins, then the process-wide default, then the automatic
    // choice. With tuning 0 and a default of 2 the world gets 2 threads; with both 0, StepWorkers
    // decides.
    int threads = tuning.threads > 0 ? tuning.threads : DefaultThreads();
    if (threads <= 0) threads = StepWorkers::Automatic();
    w.workers = std::make_unique<StepWorkers>(threads);
    if (w.workers->Threads() > 1)
        w.dispatcher = std::make_unique<ParallelDispatcher>(w.config.get(), *w.workers);
    else
        w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
    w.broadphase = std::make_unique<btDbvtBroadphase>();
    w.pairFilter = std::make_unique<PairFilter>();
    // Set before any body is added, so that every pair passes through the filter.
    w.broadphase->getOverlappingPairCache()->setOverlapFilterCallback(w.pairFilter.get());
    // Sorting by height needs an up direction, which zero gravity does not give. The depth cap
    // works without one, so the solver then gets a dummy up axis that it never reads.
    const bool ordered = tuning.bottomUpContacts && glm::length(tuning.gravity) > 0;
    if (ordered || tuning.maxDepenetrationSpeed > 0)
        w.solver = std::make_unique<BottomUpSolver>(ordered ? -glm::normalize(tuning.gravity) : glm::vec3(0, 1, 0),
                                                    ordered, tuning.maxDepenetrationSpeed);
    else
        w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    w.world = std::make_unique<btDiscreteDynamicsWorld>(w.dispatcher.get(), w.broadphase.get(), w.solver.get(),
                                                        w.config.get());
    w.world->setGravity(ToBt(tuning.gravity));
    btContactSolverInfo& si = w.world->getSolverInfo();
    // At least one iteration, otherwise contacts would not be solved at all.
    si.m_numIterations = std::max(1, tuning.solverIterations);
    si.m_splitImpulse = tuning.splitImpulse ? 1 : 0;
    si.m_erp2 = tuning.contactErp;
    si.m_linearSlop = tuning.linearSlop;
    si.m_warmstartingFactor = tuning.warmstartFactor;
    // Bullet keeps the sleep delay in a process-wide global; every world of
    // this game uses the same tuning, so setting it here is harmless.
    gDeactivationTime = tuning.sleepTime;
    if (tuning.coinContacts) RegisterCoinContacts(w);
    // Occupies slot 0 with a dummy, so real bodies start at index 1 and a default handle resolves
    // to nothing.
    w.slots.resize(1);
}

PhysicsWorld::~PhysicsWorld() {
    // Bodies are taken out while world, broadphase and dispatcher still exist, since removal uses
    // all three. Disabled bodies are already out.
    for (BodySlot& s : impl->slots)
        if (s.alive && s.enabled) impl->world->removeRigidBody(s.body.get());
}

const PhysicsTuning& PhysicsWorld::Tuning() const { return impl->tuning; }
int PhysicsWorld::Threads() const { return impl->workers->Threads(); }

namespace {
std::atomic<int> defaultThreads{0};
}  // namespace

// A world reads this once, in its constructor, so a change affects only worlds built later.
// Negative counts become 0, the automatic choice.
void PhysicsWorld::SetDefaultThreads(int threads) { defaultThreads.store(std::max(0, threads)); }
int PhysicsWorld::DefaultThreads() { return defaultThreads.load(); }

// Shapes are checked and built before a slot is taken, so a refused definition returns a null
// handle and leaves the world untouched.
BodyHandle PhysicsWorld::CreateBody(const RigidbodyDef& def, const ColliderDef& collider) {
    Impl& w = *impl;
    if (collider.shapes.empty()) {
        LogWarning("collider without shapes; body not created");
        return {};
    }
    // Owns every shape of the body, the root first: the compound followed by its pieces, or the
    // single plain shape. Bullet holds only raw pointers to them, so the list must live as long as
    // the body.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    shapes.reserve(collider.shapes.size() + 1);
    const bool compound = collider.shapes.size() > 1 || !IsIdentity(collider.shapes[0]);
    if (compound) shapes.push_back(std::make_unique<btCompoundShape>(false, static_cast<int>(collider.shapes.size())));
    for (const ShapeDef& sd : collider.shapes) {
        std::unique_ptr<btCollisionShape> piece = MakeShape(sd, w.tuning.collisionMargin);
        if (!piece) {
            LogWarning("degenerate shape size; body not created");
            return {};
        }
        if (compound)
            static_cast<btCompoundShape*>(shapes[0].get())
                ->addChildShape(MakeTransform(sd.localPosition, sd.localRotation), piece.get());
        shapes.push_back(std::move(piece));
    }
    btCollisionShape* root = shapes[0].get();

    uint32_t index;
    // The slot freed last is reused first. Its generation, raised by DestroyBody, is kept and
    // tells the new body from the old one.
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    // Taken only after the list has grown, since growing it may move the slots.
    BodySlot& s = w.slots[index];
    s.shapes = std::move(shapes);
    s.alive = true;
    s.type = def.type;
    s.userValue = def.userValue;
    s.isTrigger = collider.isTrigger;
    s.contactEvents = collider.contactEvents;
    s.layer = collider.layer;
    s.collidesWith = collider.collidesWith;
    // Bullet takes a mass of 0 to mean static, so a dynamic body gets at least 0.0001; the other
    // types need exactly 0.
    s.mass = def.type == BodyType::Dynamic ? std::max(def.mass, 1e-4f) : 0.0f;
    s.constraints = def.constraints;
    s.ccd = def.continuousCollision;
    s.useGravity = def.useGravity;

    btVector3 inertia(0, 0, 0);
    if (def.type == BodyType::Dynamic) root->calculateLocalInertia(s.mass, inertia);
    // No motion state is passed: the body's world transform is the only pose, read by Position and
    // written directly by Teleport and MovePosition.
    btRigidBody::btRigidBodyConstructionInfo ci(s.mass, nullptr, root, inertia);
    ci.m_startWorldTransform = MakeTransform(def.position, def.rotation);
    ci.m_friction = collider.material.friction;
    ci.m_restitution = collider.material.restitution;
    // A negative drag picks the tuning's default: -1 gives 0.05 with the default tuning, 0 stays
    // 0, and 1.5 is clamped to 1.
    ci.m_linearDamping = std::clamp(def.drag >= 0 ? def.drag : w.tuning.defaultDrag, 0.0f, 1.0f);
    ci.m_angularDamping =
        std::clamp(def.angularDrag >= 0 ? def.angularDrag : w.tuning.defaultAngularDrag, 0.0f, 1.0f);
    ci.m_linearSleepingThreshold = w.tuning.sleepLinearSpeed;
    ci.m_angularSleepingThreshold = w.tuning.sleepAngularSpeed;
    s.body = std::make_unique<btRigidBody>(ci);
    btRigidBody& b = *s.body;
    // Leads from a Bullet object back to its slot.
    b.setUserIndex(static_cast<int>(index));
    int flags = b.getCollisionFlags();
    // The zero mass made Bullet mark the body static. A kinematic body must lose that mark before
    // it is added, or the world would file it with the static ones.
    if (def.type == BodyType::Kinematic)
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    if (def.type == BodyType::Static) flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (collider.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    // The flag stops addRigidBody from applying the world's gravity when the body is added below.
    if (!s.useGravity && def.type == BodyType::Dynamic) {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }

    btVector3 lo, hi;
    root->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    // Taken from the box around the whole shape: a coin of radius 1.6 and half thickness 0.2 gives
    // about 0.1 at a fraction of 0.5, for both the sweep radius and the motion threshold.
    s.ccdRadius = w.tuning.ccdRadiusFraction * std::min({half.x(), half.y(), half.z()});

    s.enabled = def.enabled;
    if (s.enabled) w.AddToWorld(s);
    // Bullet resets gravity and activation on add, so these come after it.
    SetConstraints(w.HandleOf(index), def.constraints);
    w.ApplyCcd(s);
    // Static bodies never move and a kinematic body gets its velocity from its moves, so the start
    // velocities count for dynamic bodies only.
    if (def.type == BodyType::Dynamic) {
        b.setLinearVelocity(ToBt(def.linearVelocity));
        b.setAngularVelocity(ToBt(def.angularVelocity));
        if (def.startAsleep) b.setActivationState(ISLAND_SLEEPING);
    }
    w.bodyCount++;
    return w.HandleOf(index);
}

// A stale or null handle does nothing, so destroying a body twice is harmless.
void PhysicsWorld::DestroyBody(BodyHandle h) {
    Impl& w = *impl;
    BodySlot* s = w.Get(h);
    if (!s) return;
    if (s->enabled) w.RemoveFromWorld(*s);
    else s->serial++;
    // The body goes before its shapes because it points to them.
    s->body.reset();
    s->shapes.clear();
    s->alive = false;
    s->enabled = false;
    s->generation++;
    // On wrapping around, the generation skips 0, the value a default handle carries.
    if (s->generation == 0) s->generation = 1;
    w.freeSlots.push_back(h.index);
    w.bodyCount--;
}

bool PhysicsWorld::IsValid(BodyHandle h) const { return impl->Get(h) != nullptr; }
int PhysicsWorld::BodyCount() const { return impl->bodyCount; }

void PhysicsWorld::SetEnabled(BodyHandle h, bool enabled) {
    BodySlot* s = impl->Get(h);
    // Adding a body twice, or removing one that is not in the world, would corrupt Bullet's lists,
    // so an unchanged state returns early.
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    if (enabled) {
        // addRigidBody resets gravity; velocities and flags survive.
        impl->AddToWorld(*s);
        if (s->type == BodyType::Dynamic) s->body->activate(true);
    } else {
        impl->RemoveFromWorld(*s);
    }
}

bool PhysicsWorld::IsEnabled(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s && s->enabled;
}

uint64_t PhysicsWorld::UserValue(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s ? s->userValue : 0;
}

void PhysicsWorld::SetUserValue(BodyHandle h, uint64_t value) {
    if (BodySlot* s = impl->Get(h)) s->userValue = value;
}

BodyType PhysicsWorld::Type(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    // A stale handle reads as Static; use IsValid to tell the two apart.
    return s ? s->type : BodyType::Static;
}

glm::vec3 PhysicsWorld::Position(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s ? ToGlm(s->body->getWorldTransform().getOrigin()) : glm::vec3(0.0f);
}

glm::quat PhysicsWorld::Rotation(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s ? ToGlm(s->body->getWorldTransform().getRotation()) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PhysicsWorld::Teleport(BodyHandle h, glm::vec3 position, glm::quat rotation, VelocityReset reset) {
    Impl& w = *impl;
    BodySlot* s = w.Get(h);
    if (!s) return;
    btRigidBody& b = *s->body;
    const btTransform t = MakeTransform(position, rotation);
    b.setWorldTransform(t);
    // The interpolation transform has to follow. Left behind, the next step would take the jump of
    // a kinematic body for motion: 10 units in 1/60 s would be 600 units/s given to whatever it
    // touches.
    b.setInterpolationWorldTransform(t);
    if (reset == VelocityReset::Clear || s->type != BodyType::Dynamic) {
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
    }
    b.setInterpolationLinearVelocity(b.getLinearVelocity());
    b.setInterpolationAngularVelocity(b.getAngularVelocity());
    // A disabled body has no broadphase entry; its bounds are computed when it is added again.
    if (s->enabled) {
        // Contacts from the old place would push the body on the first step.
        w.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(b.getBroadphaseHandle(), w.dispatcher.get());
        // Refreshed now so that queries made before the next step find the body at its new place.
        w.world->updateSingleAabb(&b);
    }
    if (s->type == BodyType::Dynamic) b.activate(true);
}

void PhysicsWorld::MovePosition(BodyHandle h, glm::vec3 position) {
    BodySlot* s = impl->Get(h);
    if (!s) return;
    if (s->type != BodyType::Kinematic) {
        Teleport(h, position, Rotation(h), VelocityReset::Keep);
        return;
    }
    // Only the current transform moves; the step derives the body's velocity
    // from the interpolation transform (where it was) to this one. An active
    // kinematic body wakes everything it touches, so it is allowed to fall
    // asleep once it stops (a parked pusher would otherwise keep the whole
    // pile awake) and is woken here when it moves again.
    s->body->getWorldTransform().setOrigin(ToBt(position));
    // Repeated calls before a step replace each other. With one step of 1/60 s, a move of 0.1
    // units becomes a velocity of 6 units/s.
    s->body->activate(true);
}

void PhysicsWorld::MoveRotation(BodyHandle h, glm::quat rotation) {
    BodySlot* s = impl->Get(h);
    if (!s) return;
    if (s->type != BodyType::Kinematic) {
        Teleport(h, Position(h), rotation, VelocityReset::Keep);
        return;
    }
    // Changes only the rotation part, so MovePosition and MoveRotation can be combined in either
    // order before one step.
    s->body->getWorldTransform().setRotation(ToBt(glm::normalize(rotation)));
    s->body->activate(true);
}

glm::vec3 PhysicsWorld::LinearVelocity(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s ? ToGlm(s->body->getLinearVelocity()) : glm::vec3(0.0f);
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s ? ToGlm(s->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetLinearVelocity(BodyHandle h, glm::vec3 v) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type == BodyType::Static) return;
    // The factor is 0 on frozen axes: with Y frozen, (1, 2, 3) is stored as (1, 0, 3).
    s->body->setLinearVelocity(ToBt(v) * s->body->getLinearFactor());
    // Setting zero does not wake a sleeping body, so clearing velocities leaves a resting pile at
    // rest.
    if (s->type == BodyType::Dynamic && v != glm::vec3(0.0f)) s->body->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyHandle h, glm::vec3 v) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type == BodyType::Static) return;
    s->body->setAngularVelocity(ToBt(v) * s->body->getAngularFactor());
    if (s->type == BodyType::Dynamic && v != glm::vec3(0.0f)) s->body->activate(true);
}

void PhysicsWorld::AddForce(BodyHandle h, glm::vec3 force, ForceMode mode) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type != BodyType::Dynamic) return;
    btRigidBody& b = *s->body;
    b.activate(true);
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(f); break;
        case ForceMode::Impulse: b.applyCentralImpulse(f); break;
        // setLinearVelocity does not apply the freeze factor itself, unlike the force and impulse
        // calls.
        case ForceMode::VelocityChange: b.setLinearVelocity(b.getLinearVelocity() + f * b.getLinearFactor()); break;
        // Multiplying by the mass cancels Bullet's division: mass 2 and acceleration 3 give a
        // force of 6, which accelerates the body by 3.
        case ForceMode::Acceleration: b.applyCentralForce(f * s->mass); break;
    }
}

void PhysicsWorld::AddForceAtPosition(BodyHandle h, glm::vec3 force, glm::vec3 at, ForceMode mode) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type != BodyType::Dynamic) return;
    btRigidBody& b = *s->body;
    b.activate(true);
    // The lever arm is a world-space offset from the centre of mass; a force exactly at the centre
    // causes no spin.
    const btVector3 rel = ToBt(at) - b.getCenterOfMassPosition();
    // The modes that ignore mass are scaled by it and then go through the ordinary force and
    // impulse calls, which divide it out again.
    const float scale = (mode == ForceMode::VelocityChange || mode == ForceMode::Acceleration) ? s->mass : 1.0f;
    const btVector3 f = ToBt(force) * scale;
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration) b.applyForce(f, rel);
    else b.applyImpulse(f, rel);
}

void PhysicsWorld::AddTorque(BodyHandle h, glm::vec3 torque, ForceMode mode) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type != BodyType::Dynamic) return;
    btRigidBody& b = *s->body;
    b.activate(true);
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b.applyTorque(t); break;
        case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
        // Torque is inertia times angular acceleration. Bullet stores the inverse world tensor, so
        // it is inverted back here, and the step's own multiplication cancels it.
        case ForceMode::Acceleration: b.applyTorque(b.getInvInertiaTensorWorld().inverse() * t); break;
    }
}

float PhysicsWorld::Mass(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s ? s->mass : 0.0f;
}

void PhysicsWorld::SetMass(BodyHandle h, float mass) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type != BodyType::Dynamic) return;
    s->mass = std::max(mass, 1e-4f);
    btVector3 inertia;
    // shapes[0] is the root, so a compound's inertia covers all its pieces.
    s->shapes[0]->calculateLocalInertia(s->mass, inertia);
    s->body->setMassProps(s->mass, inertia);
    // The world-space tensor is derived from the local one and would keep the old mass's values
    // without this.
    s->body->updateInertiaTensor();
    SetConstraints(h, s->constraints);  // setMassProps drops the factors from the inverse mass
}

void PhysicsWorld::SetDrag(BodyHandle h, float drag, float angularDrag) {
    // A negative value is clamped to 0 here; it does not select the tuning's default as in
    // CreateBody.
    if (BodySlot* s = impl->Get(h)) s->body->setDamping(std::clamp(drag, 0.0f, 1.0f), std::clamp(angularDrag, 0.0f, 1.0f));
}

void PhysicsWorld::SetUseGravity(BodyHandle h, bool useGravity) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type != BodyType::Dynamic || s->useGravity == useGravity) return;
    s->useGravity = useGravity;
    btRigidBody& b = *s->body;
    // The flag keeps addRigidBody (re-enabling) from putting gravity back.
    if (useGravity) b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The body stays in the world, so its gravity has to be set directly, and the wake-up makes a
    // sleeping body react to it.
    b.setGravity(useGravity ? impl->world->getGravity() : btVector3(0, 0, 0));
    b.activate(true);
}

bool PhysicsWorld::UseGravity(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s && s->useGravity;
}

BodyConstraints PhysicsWorld::Constraints(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s ? s->constraints : BodyConstraints{};
}

void PhysicsWorld::SetConstraints(BodyHandle h, const BodyConstraints& c) {
    BodySlot* s = impl->Get(h);
    if (!s) return;
    s->constraints = c;
    auto factor = [](const bool (&freeze)[3]) {
        return btVector3(freeze[0] ? 0.0f : 1.0f, freeze[1] ? 0.0f : 1.0f, freeze[2] ? 0.0f : 1.0f);
    };
    btRigidBody& b = *s->body;
    b.setLinearFactor(factor(c.freezePosition));
    b.setAngularFactor(factor(c.freezeRotation));
    // The factors only scale later pushes. Speed the body already has along a frozen axis must be
    // removed, or it would keep drifting.
    b.setLinearVelocity(b.getLinearVelocity() * b.getLinearFactor());
    b.setAngularVelocity(b.getAngularVelocity() * b.getAngularFactor());
}

void PhysicsWorld::SetContinuousCollision(BodyHandle h, bool on) {
    BodySlot* s = impl->Get(h);
    if (!s) return;
    s->ccd = on;
    impl->ApplyCcd(*s);
}

bool PhysicsWorld::ContinuousCollision(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s && s->ccd;
}

bool PhysicsWorld::IsSleeping(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    // Only a body that is really parked counts: one that Bullet merely considers ready to sleep is
    // still simulated and returns false.
    return s && s->type == BodyType::Dynamic && s->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyHandle h) {
    BodySlot* s = impl->Get(h);
    if (s && s->type == BodyType::Dynamic) s->body->activate(true);
}

void PhysicsWorld::Sleep(BodyHandle h) {
    BodySlot* s = impl->Get(h);
    if (!s || s->type != BodyType::Dynamic) return;
    // Velocities are cleared so the body does not resume an old motion when it wakes. Bullet may
    // wake it at the next step if it touches a body that is awake.
    s->body->setLinearVelocity(btVector3(0, 0, 0));
    s->body->setAngularVelocity(btVector3(0, 0, 0));
    s->body->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::SetMaterial(BodyHandle h, const PhysicsMaterial& m) {
    BodySlot* s = impl->Get(h);
    if (!s) return;
    s->body->setFriction(m.friction);
    s->body->setRestitution(m.restitution);
}

PhysicsMaterial PhysicsWorld::Material(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    if (!s) return {};
    return {s->body->getFriction(), s->body->getRestitution()};
}

bool PhysicsWorld::IsTrigger(BodyHandle h) const {
    const BodySlot* s = impl->Get(h);
    return s && s->isTrigger;
}

void PhysicsWorld::SetTrigger(BodyHandle h, bool isTrigger) {
    BodySlot* s = impl->Get(h);
    if (!s || s->isTrigger == isTrigger) return;
    s->isTrigger = isTrigger;
    int flags = s->body->getCollisionFlags();
    if (isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s->body->setCollisionFlags(flags);
    // Pairs change kind (contact <-> overlap): start them over.
    if (s->enabled) {
        impl->RemoveFromWorld(*s);
        impl->AddToWorld(*s);
    }
}

void PhysicsWorld::SetLayer(BodyHandle h, uint32_t layer, uint32_t collidesWith) {
    BodySlot* s = impl->Get(h);
    if (!s) return;
    s->layer = layer;
    s->collidesWith = collidesWith;
    // Bullet copies the masks when a body is added, so an enabled one is taken out and put back. A
    // disabled one picks them up from the slot in SetEnabled.
    if (s->enabled) {
        impl->RemoveFromWorld(*s);
        impl->AddToWorld(*s);
    }
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl;
    // Written this way to reject NaN as well as zero and negative times. The event lists then keep
    // the contents of the previous step.
    if (!(dt > 0.0f)) return;
    // maxSubSteps 0: exactly one internal step per call, no interpolation.
    const int substeps = std::max(1, w.tuning.substeps);
    // Two substeps at dt 1/60 run two steps of 1/120 s each. Events are built once, after the last
    // of them.
    for (int i = 0; i < substeps; ++i) w.world->stepSimulation(dt / substeps, 0, dt / substeps);
    w.RebuildEvents();
}

void PhysicsWorld::WakeAll() {
    for (BodySlot& s : impl->slots)
        if (s.alive && s.enabled && s.type == BodyType::Dynamic) s.body->activate(true);
}

int PhysicsWorld::AwakeDynamicCount() const {
    int n = 0;
    for (const BodySlot& s : impl->slots)
        if (s.alive && s.enabled && s.type == BodyType::Dynamic && s.body->isActive()) n++;
    return n;
}

// These return references to the world's own lists, which Step refreshes; copy what must outlast
// the next step.
const std::vector<ContactEvent>& PhysicsWorld::CollisionEnterEvents() const { return impl->collisionEnter; }
const std::vector<ContactEvent>& PhysicsWorld::CollisionExitEvents() const { return impl->collisionExit; }
const std::vector<TriggerEvent>& PhysicsWorld::TriggerEnterEvents() const { return impl->triggerEnter; }
const std::vector<TriggerEvent>& PhysicsWorld::TriggerExitEvents() const { return impl->triggerExit; }
int PhysicsWorld::ContactPairCount() const { return impl->contactPairCount; }

}  // namespace tumbla
