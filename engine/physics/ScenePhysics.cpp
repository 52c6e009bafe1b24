/*
 * Keeps a PhysicsWorld in line with a World's Rigidbody and Collider components through records,
 * one for a simulated Rigidbody with its colliders or for a collider standing alone. Additions and
 * changes are queued in pendingColliders and dirtyRecords, while removing a Rigidbody or a
 * standalone collider destroys its bodies at once. Flush drains both queues, first settling which
 * record a collider belongs to, then rebuilding bodies. A step flushes, carries Transform changes
 * in, simulates, writes poses back and copies the contact events that Deliver hands out later.
 * Growing the record list moves the records, so pointers into it are short-lived.
 */
#include "engine/physics/ScenePhysics.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/settings/Settings.h"

namespace tumbla {

namespace {

glm::vec3 Abs(glm::vec3 v) { return glm::abs(v); }

}  // namespace

// All mask bits start set, so every layer pair is tested until told otherwise. Slot 0 is filled up
// front because a component's record value of 0 means it has no record. The hooks capture this,
// which is why the destructor must remove them.
ScenePhysics::ScenePhysics(World& owner) : world(owner), bodies(std::make_unique<PhysicsWorld>()) {
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xFFFFFFFFu);
    records.resize(1);
    hookId = world.AddFixedStepHook([this](float dt) { Step(dt); }, [this] { Deliver(); });
}

ScenePhysics::~ScenePhysics() { world.RemoveHook(hookId); }

ScenePhysics& ScenePhysics::Of(World& world) { return world.Service<ScenePhysics>(); }

void ScenePhysics::ApplySettings(const Settings& settings) {
    const std::int64_t threads = settings.GetInt("physics.threads", 0);
    // The range is checked on the 64-bit value, before the cast to int; 4294967298 would otherwise
    // narrow to 2 and pass as a valid count.
    if (threads < 0 || threads > 64) {
        EngineLog::Write(LogSeverity::Warning,
                         "Physics: physics.threads " + std::to_string(threads) + " is not 0-64; choosing automatically");
        PhysicsWorld::SetDefaultThreads(0);
        return;
    }
    PhysicsWorld::SetDefaultThreads(static_cast<int>(threads));
}

// The whole PhysicsWorld is replaced, so body handles held by records would refer to a world that
// is gone. Records that have no body yet are unaffected and build into the new one.
bool ScenePhysics::SetTuning(const PhysicsTuning& tuning) {
    if (bodies->BodyCount() > 0) {
        EngineLog::Write(LogSeverity::Warning, "Physics: tuning refused, bodies exist already");
        return false;
    }
    bodies = std::make_unique<PhysicsWorld>(tuning);
    return true;
}

void ScenePhysics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    // Both rows change together so the matrix stays symmetric: ignoring 3 and 5 clears bit 5 of
    // row 3 and bit 3 of row 5.
    if (ignore) {
        layerMatrix[a] &= ~(1u << b);
        layerMatrix[b] &= ~(1u << a);
    } else {
        layerMatrix[a] |= 1u << b;
        layerMatrix[b] |= 1u << a;
    }
    // SyncIn compares this serial with the one each record was built with, which is how existing
    // bodies pick up the new masks without a rebuild.
    matrixSerial++;
}

bool ScenePhysics::GetIgnoreLayerCollision(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix[a] & (1u << b)) == 0;
}

// Wraps the layer the same way as the layer bit in Build and SyncIn, so layer 33 uses both bit 1
// and row 1.
uint32_t ScenePhysics::MaskOf(int layer) const { return layerMatrix[layer & 31]; }

// ---------------------------------------------------------------- records

uint32_t ScenePhysics::NewRecord() {
    // Reuses a freed slot before growing the list. Growing may reallocate, so a Record reference
    // taken before this call must not be used after it.
    uint32_t index;
    if (!freeRecords.empty()) {
        index = freeRecords.back();
        freeRecords.pop_back();
    } else {
        index = static_cast<uint32_t>(records.size());
        records.emplace_back();
    }
    Record& r = records[index];
    // The generation survives the reset; starting again at 1 would let user values from an earlier
    // use of the slot match the new record.
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    r.alive = true;
    return index;
}

// Does not touch the record field of the colliders it drops, so callers reset or reassign that
// themselves. The index may still sit in dirtyRecords; clearing alive and dirty makes Flush pass
// over it.
void ScenePhysics::FreeRecord(uint32_t index) {
    Record& r = records[index];
    DestroyBodies(r);
    r.alive = false;
    r.dirty = false;
    r.rigidbody = nullptr;
    r.staticCollider = nullptr;
    r.object = nullptr;
    r.colliders.clear();
    // Invalidates user values handed out for this use of the slot. Zero is skipped when the
    // counter wraps.
    if (++r.generation == 0) r.generation = 1;
    freeRecords.push_back(index);
}

uint64_t ScenePhysics::UserValueOf(uint32_t index) const {
    // Generation in the high half, index in the low half: generation 2 of record 5 gives
    // 0x0000000200000005.
    return (uint64_t{records[index].generation} << 32) | index;
}

// Finds the record behind an event or ray hit, or null if it is stale. The generation catches a
// freed or reused slot; the handle comparison catches a rebuild, which keeps the generation but
// replaces the bodies.
ScenePhysics::Record* ScenePhysics::RecordOf(uint64_t userValue, BodyHandle body) {
    const uint32_t index = static_cast<uint32_t>(userValue);
    if (index == 0 || index >= records.size()) return nullptr;
    Record& r = records[index];
    if (!r.alive || r.generation != static_cast<uint32_t>(userValue >> 32)) return nullptr;
    if (body.IsNull() || (r.body != body && r.triggerBody != body)) return nullptr;
    return &r;
}

void ScenePhysics::MarkDirty(uint32_t index) {
    Record& r = records[index];
    // The flag keeps an index from being queued again while a build is still due.
    if (r.dirty) return;
    r.dirty = true;
    dirtyRecords.push_back(index);
}

void ScenePhysics::DestroyBodies(Record& r) {
    bodies->DestroyBody(r.body);
    bodies->DestroyBody(r.triggerBody);
    // The handles are reset because a null handle is how Step and RecordOf recognise a record
    // without that body.
    r.body = {};
    r.triggerBody = {};
}

// Null until the first build, and also when the record has no shapes. For a Rigidbody with nothing
// but triggers this is the trigger body.
BodyHandle ScenePhysics::BodyOf(const Rigidbody& rb) const {
    if (rb.record == 0 || rb.record >= records.size()) return {};
    return records[rb.record].body;
}

// ---------------------------------------------------------------- components

void ScenePhysics::AddRigidbody(Rigidbody& rb) {
    // Makes the record without looking for colliders; Build gathers them from the object tree at
    // the next Flush.
    if (rb.record != 0) return;
    const uint32_t index = NewRecord();
    Record& r = records[index];
    r.rigidbody = &rb;
    r.object = &rb.Owner();
    r.objectHandle = rb.OwnerHandle();
    MarkDirty(index);
    rb.record = index;
    // A body that comes back (pool) starts at rest.
    rb.pendingVelocity = glm::vec3(0.0f);
    rb.pendingAngularVelocity = glm::vec3(0.0f);
    rb.hasMovePosition = rb.hasMoveRotation = false;
}

void ScenePhysics::RemoveRigidbody(Rigidbody& rb) {
    if (rb.record == 0) return;
    const uint32_t index = rb.record;
    // A zero record makes OwningRigidbody and Gather look past this Rigidbody. The collider list
    // is moved out next because FreeRecord clears it.
    rb.record = 0;
    std::vector<Collider*> released = std::move(records[index].colliders);
    FreeRecord(index);
    // Colliders that stay in the simulation become static or join the next
    // Rigidbody up the tree.
    for (Collider* c : released) {
        c->record = 0;
        if (c->IsActiveAndEnabled() && !c->pending) {
            c->pending = true;
            pendingColliders.push_back(c);
        }
    }
}

void ScenePhysics::RigidbodyChanged(Rigidbody& rb) {
    if (rb.record == 0) return;
    MarkDirty(rb.record);
}

void ScenePhysics::AddCollider(Collider& c) {
    if (c.pending) return;
    c.pending = true;
    pendingColliders.push_back(&c);
}

void ScenePhysics::RemoveCollider(Collider& c) {
    // The pending flag mirrors a place in the queue, so both go together; a pointer left behind
    // would be followed by the next Flush.
    if (c.pending) {
        std::erase(pendingColliders, &c);
        c.pending = false;
    }
    if (c.record == 0) return;
    const uint32_t index = c.record;
    c.record = 0;
    Record& r = records[index];
    // A standalone collider takes its record with it. One that belongs to a Rigidbody just leaves
    // the list, and the remaining shapes are rebuilt.
    if (r.staticCollider == &c) {
        FreeRecord(index);
        return;
    }
    std::erase(r.colliders, &c);
    MarkDirty(index);
}

void ScenePhysics::ColliderChanged(Collider& c) {
    if (c.record == 0) return;
    MarkDirty(c.record);
}

void ScenePhysics::NoteTransformWritten(Rigidbody& rb) {
    if (rb.record == 0) return;
    Record& r = records[rb.record];
    r.syncedPosition = rb.OwnerTransform().Position();
    r.syncedRotation = rb.OwnerTransform().Rotation();
}

// ---------------------------------------------------------------- building

void ScenePhysics::Flush() {
    // Keeps a nested call from draining the queues while an outer one is working through them.
    if (flushing) return;
    flushing = true;
    // Building may release colliders (they then resolve again); a few
    // rounds settle any tree.
    for (int round = 0; round < 8 && (!pendingColliders.empty() || !dirtyRecords.empty()); ++round) {
        // The queues are moved into locals because ResolveCollider and Build append to them during
        // the loops. Colliders go first so the records they mark are built in the same round. Work
        // left after eight rounds stays queued for the next Flush.
        std::vector<Collider*> colliders = std::move(pendingColliders);
        pendingColliders.clear();
        for (Collider* c : colliders) {
            if (!c->pending) continue;
            c->pending = false;
            ResolveCollider(*c);
        }
        std::vector<uint32_t> dirty = std::move(dirtyRecords);
        dirtyRecords.clear();
        for (uint32_t index : dirty) {
            if (records[index].alive && records[index].dirty) Build(index);
        }
    }
    flushing = false;
}

// Walks upward from the collider's own object. A Rigidbody without a record is passed over, so its
// colliders fall to the next one above or become static.
Rigidbody* ScenePhysics::OwningRigidbody(Collider& c) {
    for (Transform* t = &c.OwnerTransform(); t; t = t->Parent()) {
        scratchRigidbodies.clear();
        t->Owner().GetComponents(scratchRigidbodies);
        for (Rigidbody* rb : scratchRigidbodies) {
            if (rb->record != 0) return rb;
        }
    }
    return nullptr;
}

// Just queues what has moved, so it has to run before Flush in Step. For a standalone collider the
// expected owner is null, and gaining a Rigidbody above it counts as a move.
void ScenePhysics::ResolveMovedColliders() {
    for (size_t i = 1; i < records.size(); ++i) {
        Record& r = records[i];
        if (!r.alive) continue;
        for (Collider* c : r.colliders) {
            // On the Rigidbody's own object nothing can come between them.
            if (r.rigidbody && &c->Owner() == r.object) continue;
            if (c->pending || OwningRigidbody(*c) == r.rigidbody) continue;
            c->pending = true;
            pendingColliders.push_back(c);
        }
    }
}

// Ends in one of three ways: the owning Rigidbody's record is marked for a build, an existing
// static record is rebuilt, or the collider gets a new static record.
void ScenePhysics::ResolveCollider(Collider& c) {
    if (!c.IsActiveAndEnabled()) return;
    Rigidbody* owner = OwningRigidbody(c);
    if (owner) {
        // The owner's build claims it (and frees any static record it had).
        MarkDirty(owner->record);
        return;
    }
    if (c.record != 0) {
        Record& old = records[c.record];
        if (old.staticCollider == &c) {
            MarkDirty(c.record);
            return;
        }
        // It used to belong to a Rigidbody that is no longer above it; that body must be rebuilt
        // without this shape.
        std::erase(old.colliders, &c);
        MarkDirty(c.record);
    }
    const uint32_t index = NewRecord();
    Record& r = records[index];
    r.staticCollider = &c;
    r.object = &c.Owner();
    r.objectHandle = c.OwnerHandle();
    r.colliders = {&c};
    MarkDirty(index);
    c.record = index;
}

// The downward counterpart of OwningRigidbody: it stops where a nested Rigidbody with a record
// begins, so both agree on who owns a collider. Inactive branches are cut off whole.
void ScenePhysics::Gather(Rigidbody& rb, GameObject& object, bool isRoot, std::vector<Collider*>& out) const {
    if (!object.ActiveInHierarchy()) return;
    if (!isRoot) {
        // Local lists rather than the shared scratch one, since the function is const and calls
        // itself for the children.
        std::vector<Rigidbody*> nested;
        object.GetComponents(nested);
        for (Rigidbody* other : nested) {
            if (other != &rb && other->record != 0) return;  // a body of its own
        }
    }
    std::vector<Collider*> here;
    object.GetComponents(here);
    for (Collider* c : here) {
        if (c->IsActiveAndEnabled()) out.push_back(c);
    }
    for (Transform* child : object.transform.Children()) Gather(rb, child->Owner(), false, out);
}

// Rebuilds a record's bodies from scratch: settle which colliders belong to it, save the velocity,
// destroy the old bodies, then create new ones from the current Transforms. No record is added on
// the way, so the reference r stays valid throughout.
void ScenePhysics::Build(uint32_t index) {
    Record& r = records[index];
    r.dirty = false;
    GameObject& object = *r.object;
    std::vector<Collider*> colliders;
    glm::vec3 velocity{0.0f}, angularVelocity{0.0f};
    if (r.rigidbody) {
        Gather(*r.rigidbody, object, true, colliders);
        // Colliders held before but not gathered now are released; those still active are queued
        // to find another owner in a later round.
        for (Collider* c : r.colliders) {
            if (std::find(colliders.begin(), colliders.end(), c) != colliders.end()) continue;
            c->record = 0;
            if (c->IsActiveAndEnabled() && !c->pending) {
                c->pending = true;
                pendingColliders.push_back(c);
            }
        }
        for (Collider* c : colliders) {
            // Claiming settles its ownership, so it leaves the queue and is not resolved a second
            // time.
            if (c->pending) {
                std::erase(pendingColliders, c);
                c->pending = false;
            }
            if (c->record == index || c->record == 0) {
                c->record = index;
                continue;
            }
            const uint32_t oldIndex = c->record;
            Record& old = records[oldIndex];
            // Taken from another record: a static record exists for this one collider and is freed
            // with its body, while another Rigidbody's record is rebuilt without it.
            if (old.staticCollider == c) {
                FreeRecord(oldIndex);
            } else {
                std::erase(old.colliders, c);
                MarkDirty(oldIndex);
            }
            c->record = index;
        }
        r.colliders = colliders;
        // Read before DestroyBodies, so a dynamic body keeps its motion through a rebuild. Without
        // a dynamic body to read from, the velocity stored on the component is used.
        if (!r.body.IsNull() && bodies->Type(r.body) == BodyType::Dynamic) {
            velocity = bodies->LinearVelocity(r.body);
            angularVelocity = bodies->AngularVelocity(r.body);
        } else {
            velocity = r.rigidbody->pendingVelocity;
            angularVelocity = r.rigidbody->pendingAngularVelocity;
        }
    } else {
        colliders = r.colliders;
    }
    DestroyBodies(r);
    if (object.IsDestroyRequested()) return;

    const Transform& t = object.transform;
    const glm::vec3 position = t.Position();
    const glm::quat rotation = t.Rotation();
    // The conjugate equals the inverse for unit quaternions only, so this relies on a normalised
    // rotation.
    const glm::quat inverse = glm::conjugate(rotation);
    // What the bodies are built from is remembered so SyncIn can tell later changes apart and does
    // not teleport a fresh body.
    r.syncedPosition = position;
    r.syncedRotation = rotation;
    r.builtScale = t.LossyScale();
    r.builtLayer = object.layer;
    r.builtMatrixSerial = matrixSerial;

    ColliderDef solid, triggers;
    solid.layer = triggers.layer = 1u << (object.layer & 31);
    solid.collidesWith = triggers.collidesWith = MaskOf(object.layer);
    triggers.isTrigger = true;
    bool haveMaterial = false;
    for (Collider* c : colliders) {
        const Transform& ct = c->OwnerTransform();
        // Scale is baked into the shape, which is why SyncIn rebuilds when it changes. The size
        // takes absolute values: a mirrored scale of (-2, 1, 1) sizes like (2, 1, 1).
        ShapeDef shape = c->ScaledShape(Abs(ct.LossyScale()));
        // World centre brought into the body's frame: with the body unrotated at (10, 0, 0) and
        // the centre at (10, 2, 0), the local position is (0, 2, 0).
        shape.localPosition = inverse * (ct.TransformPoint(c->Center()) - position);
        shape.localRotation = glm::normalize(inverse * ct.Rotation());
        if (c->IsTrigger()) {
            triggers.shapes.push_back(shape);
            if (!haveMaterial) triggers.material = c->Material();
        } else {
            solid.shapes.push_back(shape);
            if (!haveMaterial) solid.material = c->Material();
            // The first solid collider in list order sets the material for the whole solid body;
            // later ones do not change it.
            haveMaterial = true;
        }
    }
    // The record stays alive without bodies, and Step skips it until a change marks it dirty
    // again.
    if (solid.shapes.empty() && triggers.shapes.empty()) return;

    RigidbodyDef def;
    def.position = position;
    def.rotation = rotation;
    def.userValue = UserValueOf(index);
    if (r.rigidbody) {
        const Rigidbody& rb = *r.rigidbody;
        def.type = rb.kinematic ? BodyType::Kinematic : BodyType::Dynamic;
        def.mass = rb.mass;
        def.drag = rb.drag;
        def.angularDrag = rb.angularDrag;
        def.constraints = rb.constraints;
        def.continuousCollision = rb.continuous;
        def.useGravity = rb.useGravity;
        def.linearVelocity = velocity;
        def.angularVelocity = angularVelocity;
        r.rigidbody->pendingVelocity = glm::vec3(0.0f);
        r.rigidbody->pendingAngularVelocity = glm::vec3(0.0f);
    } else {
        def.type = BodyType::Static;
    }
    if (!solid.shapes.empty()) {
        r.body = bodies->CreateBody(def, solid);
        if (!triggers.shapes.empty()) {
            // Solids and triggers go into separate bodies because isTrigger applies to a whole
            // ColliderDef. The follower carries the same user value, so events from either body
            // lead to this record; Step keeps it at the main body's pose.
            RigidbodyDef follower;
            follower.type = BodyType::Kinematic;
            follower.position = position;
            follower.rotation = rotation;
            follower.userValue = def.userValue;
            r.triggerBody = bodies->CreateBody(follower, triggers);
        }
    } else {
        r.body = bodies->CreateBody(def, triggers);
    }
}

// ---------------------------------------------------------------- stepping

void ScenePhysics::SyncIn(Record& r) {
    GameObject& object = *r.object;
    const Transform& t = object.transform;
    if (t.LossyScale() != r.builtScale) {
        // Build takes the pose and layer afresh, so nothing is left to do here. The index comes
        // from the record's offset in the list.
        Build(static_cast<uint32_t>(&r - records.data()));
        return;
    }
    if (object.layer != r.builtLayer || matrixSerial != r.builtMatrixSerial) {
        r.builtLayer = object.layer;
        r.builtMatrixSerial = matrixSerial;
        const uint32_t bit = 1u << (object.layer & 31);
        bodies->SetLayer(r.body, bit, MaskOf(object.layer));
        bodies->SetLayer(r.triggerBody, bit, MaskOf(object.layer));
    }
    const glm::vec3 p = t.Position();
    const glm::quat q = t.Rotation();
    // Exact comparison works because the synced values were read from this same Transform; an
    // untouched one gives identical numbers.
    if (p != r.syncedPosition || q != r.syncedRotation) {
        // Moved from outside (game code, a parent): a clean teleport.
        bodies->Teleport(r.body, p, q, PhysicsWorld::VelocityReset::Keep);
        bodies->Teleport(r.triggerBody, p, q, PhysicsWorld::VelocityReset::Keep);
        r.syncedPosition = p;
        r.syncedRotation = q;
    }
}

void ScenePhysics::SyncOut(Record& r) {
    Rigidbody& rb = *r.rigidbody;
    // A kinematic body is written back only after a step that had a move target, and the target is
    // used up here. Otherwise the Transform leads and SyncIn carries its changes in.
    if (rb.kinematic) {
        if (!rb.hasMovePosition && !rb.hasMoveRotation) return;
        rb.hasMovePosition = rb.hasMoveRotation = false;
    } else if (bodies->IsSleeping(r.body)) {
        return;
    }
    Transform& t = r.object->transform;
    t.SetPosition(bodies->Position(r.body));
    t.SetRotation(bodies->Rotation(r.body));
    // Read back from the Transform instead of reusing the body's pose: converting through a parent
    // can round, and any difference would look like an outside move to SyncIn.
    r.syncedPosition = t.Position();
    r.syncedRotation = t.Rotation();
}

void ScenePhysics::Step(float dt) {
    ResolveMovedColliders();
    Flush();
    for (size_t i = 1; i < records.size(); ++i) {
        Record& r = records[i];
        if (!r.alive || (r.body.IsNull() && r.triggerBody.IsNull())) continue;
        if (r.object->IsDestroyRequested()) {
            DestroyBodies(r);  // gone at the sweep; take no part until then
            continue;
        }
        SyncIn(r);
        // Tested again because SyncIn may have rebuilt the record and left it without a body.
        if (!r.rigidbody || r.body.IsNull()) continue;
        Rigidbody& rb = *r.rigidbody;
        if (rb.hasMovePosition) bodies->MovePosition(r.body, rb.movePosition);
        if (rb.hasMoveRotation) bodies->MoveRotation(r.body, rb.moveRotation);
        if (!r.triggerBody.IsNull()) {
            // The target is read before the simulation runs, so for a dynamic body it is the pose
            // at the start of this step.
            bodies->MovePosition(r.triggerBody, bodies->Position(r.body));
            bodies->MoveRotation(r.triggerBody, bodies->Rotation(r.body));
        }
    }
    bodies->Step(dt);
    for (size_t i = 1; i < records.size(); ++i) {
        Record& r = records[i];
        if (r.alive && r.rigidbody && !r.body.IsNull()) SyncOut(r);
    }
    // Replaces whatever the previous step left. The events are copied with user values and handles
    // instead of record pointers, so Deliver can detect records that changed since.
    events.clear();
    for (const ContactEvent& e : bodies->CollisionEnterEvents())
        events.push_back({ContactKind::CollisionEnter, e.a, e.b, e.userA, e.userB, e.point, e.normal, e.relativeSpeed});
    for (const ContactEvent& e : bodies->CollisionExitEvents())
        events.push_back({ContactKind::CollisionExit, e.a, e.b, e.userA, e.userB, e.point, e.normal, 0.0f});
    for (const TriggerEvent& e : bodies->TriggerEnterEvents())
        events.push_back({ContactKind::TriggerEnter, e.trigger, e.other, e.userTrigger, e.userOther, {}, {}, 0.0f});
    for (const TriggerEvent& e : bodies->TriggerExitEvents())
        events.push_back({ContactKind::TriggerExit, e.trigger, e.other, e.userTrigger, e.userOther, {}, {}, 0.0f});
}

void ScenePhysics::Deliver() {
    std::vector<Pending> list = std::move(events);
    events.clear();
    auto deliverable = [this](ObjectHandle h) {
        GameObject* o = world.Resolve(h);
        return o && !o->IsDestroyRequested() && o->ActiveInHierarchy();
    };
    for (const Pending& e : list) {
        // Looked up again before each side: a hook may have parked,
        // destroyed or rebuilt either body (records may even move).
        Record* ra = RecordOf(e.userA, e.a);
        Record* rb = RecordOf(e.userB, e.b);
        // Equal records mean a body touched its own trigger follower, which is not reported.
        if (!ra || !rb || ra == rb) continue;
        // Copied before the first dispatch, since a hook may add records and leave ra and rb
        // dangling.
        const ObjectHandle ha = ra->objectHandle, hb = rb->objectHandle;
        const CollisionInfo infoA{e.point, e.normal, e.relativeSpeed};
        // Each side gets the normal from its own view: if the first receives (0, 1, 0), the second
        // receives (0, -1, 0).
        const CollisionInfo infoB{e.point, -e.normal, e.relativeSpeed};
        if (deliverable(ha)) world.DispatchContact(e.kind, ha, hb, infoA);
        if (!RecordOf(e.userA, e.a) || !RecordOf(e.userB, e.b)) continue;
        if (deliverable(hb)) world.DispatchContact(e.kind, hb, ha, infoB);
    }
}

std::optional<RaycastHit> ScenePhysics::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                uint32_t layerMask, TriggerQuery triggers) {
    // Lets components added or changed since the last step be hit. Transforms moved since then are
    // not carried over here, so the ray meets those bodies at their last synced pose.
    Flush();
    const std::optional<RayHit> hit = bodies->RayCast(origin, direction, maxDistance, layerMask, triggers);
    if (!hit) return std::nullopt;
    Record* r = RecordOf(hit->userValue, hit->body);
    if (!r) return std::nullopt;
    RaycastHit out;
    out.object = r->objectHandle;
    if (r->rigidbody) out.rigidbody = ComponentRef<Rigidbody>::From(r->rigidbody);
    if (r->staticCollider) out.collider = ComponentRef<Collider>::From(r->staticCollider);
    else if (!r->colliders.empty()) out.collider = ComponentRef<Collider>::From(r->colliders.front());
    out.point = hit->point;
    out.normal = hit->normal;
    out.distance = hit->distance;
    return out;
}

}  // namespace tumbla
