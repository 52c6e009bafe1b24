/*
 * Keeps the settings of rigid bodies and colliders and passes them to the physics scene of their
 * world. ReadFields fills them from JSON over the current values, OnEnable finds the scene and
 * joins it, and from then on setters store the value and also tell the scene. A Rigidbody can be
 * in a scene without having a body; velocity and pose then come from pending fields and the
 * transform.
 */
#include "engine/physics/PhysicsComponents.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/ScenePhysics.h"

namespace tumbla {

namespace {

void Warn(const std::string& line) { EngineLog::Write(LogSeverity::Warning, "Physics: " + line); }

// A missing key is silent, a wrong type warns, and both give the fallback. Callers pass the
// current value as fallback, so a template changes only the fields it names.
float ReadFloat(const nlohmann::json& f, const char* key, float fallback) {
    if (!f.contains(key)) return fallback;
    if (!f[key].is_number()) {
        Warn(std::string("field '") + key + "' is not a number");
        return fallback;
    }
    return f[key].get<float>();
}

bool ReadBool(const nlohmann::json& f, const char* key, bool fallback) {
    if (!f.contains(key)) return fallback;
    if (!f[key].is_boolean()) {
        Warn(std::string("field '") + key + "' is not true/false");
        return fallback;
    }
    return f[key].get<bool>();
}

glm::vec3 ReadVec3(const nlohmann::json& f, const char* key, glm::vec3 fallback) {
    if (!f.contains(key)) return fallback;
    const nlohmann::json& v = f[key];
    // All three numbers or none: [1, 2] returns the whole fallback, with no mix of old and new.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
        Warn(std::string("field '") + key + "' is not [x, y, z]");
        return fallback;
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Sizes must be positive; anything else keeps the old value.
float Positive(float value, float old, const char* what) {
    if (value > 0.0f) return value;
    Warn(std::string(what) + " must be positive");
    return old;
}

// Names add up in c, and the result says whether the name was known. "None" puts back the
// defaults, so it cancels names before it in a list but not those after.
bool ApplyConstraintName(const std::string& name, BodyConstraints& c) {
    static const char* const kAxes = "XYZ";
    if (name == "None") {
        c = BodyConstraints{};
        return true;
    }
    if (name == "FreezePosition" || name == "FreezeAll")
        std::fill(std::begin(c.freezePosition), std::end(c.freezePosition), true);
    if (name == "FreezeRotation" || name == "FreezeAll")
        std::fill(std::begin(c.freezeRotation), std::end(c.freezeRotation), true);
    if (name == "FreezePosition" || name == "FreezeRotation" || name == "FreezeAll") return true;
    for (int axis = 0; axis < 3; ++axis) {
        if (name == std::string("FreezePosition") + kAxes[axis]) return c.freezePosition[axis] = true;
        if (name == std::string("FreezeRotation") + kAxes[axis]) return c.freezeRotation[axis] = true;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- Collider

void Collider::SetTrigger(bool value) {
    if (trigger == value) return;
    trigger = value;
    Changed();
}

void Collider::SetMaterial(const PhysicsMaterial& value) {
    material = value;
    Changed();
}

void Collider::SetCenter(glm::vec3 value) {
    center = value;
    Changed();
}

void Collider::Changed() {
    if (scene) scene->ColliderChanged(*this);
}

// Matches on record, so a nearer Rigidbody with another record is passed over and the search goes
// on up to the root. Record 0 stands for no attachment.
Rigidbody* Collider::AttachedRigidbody() const {
    if (!scene || record == 0) return nullptr;
    for (Transform* t = &OwnerTransform(); t; t = t->Parent()) {
        std::vector<Rigidbody*> found;
        t->Owner().GetComponents(found);
        for (Rigidbody* rb : found) {
            if (rb->record == record) return rb;
        }
    }
    return nullptr;
}

void Collider::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    trigger = ReadBool(f, "isTrigger", trigger);
    center = ReadVec3(f, "center", center);
    material.friction = std::max(0.0f, ReadFloat(f, "friction", material.friction));
    material.restitution = std::clamp(ReadFloat(f, "restitution", material.restitution), 0.0f, 1.0f);
}

void Collider::OnEnable() {
    scene = &ScenePhysics::Of(Owner().GetWorld());
    scene->AddCollider(*this);
}

void Collider::OnDisable() {
    if (scene) scene->RemoveCollider(*this);
}

Collider::~Collider() {
    // Covers a collider destroyed while still enabled. The derived shape part is already gone by
    // now, so the removal may use only Collider's own fields.
    if (scene) scene->RemoveCollider(*this);
}

void BoxCollider::SetSize(glm::vec3 value) {
    // One bad axis refuses the whole size: (1, 0, 1) keeps the old one and the scene isn't told.
    // The negated test refuses NaN as well.
    if (!(value.x > 0 && value.y > 0 && value.z > 0)) {
        Warn("box size must be positive");
        return;
    }
    size = value;
    Changed();
}

// ShapeDef::Box gets half extents: size (2, 1, 4) at scale (1, 2, 1) gives (1, 1, 2).
ShapeDef BoxCollider::ScaledShape(glm::vec3 scale) const { return ShapeDef::Box(0.5f * size * scale); }

void BoxCollider::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Collider::ReadFields(f, context);
    const glm::vec3 v = ReadVec3(f, "size", size);
    if (v.x > 0 && v.y > 0 && v.z > 0) size = v;
    else Warn("box size must be positive");
}

void RoundCollider::SetRadius(float value) {
    radius = Positive(value, radius, "radius");
    Changed();
}

void RoundCollider::SetHeight(float value) {
    height = Positive(value, height, "height");
    Changed();
}

void RoundCollider::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Collider::ReadFields(f, context);
    radius = Positive(ReadFloat(f, "radius", radius), radius, "radius");
    height = Positive(ReadFloat(f, "height", height), height, "height");
}

// The section must stay round, so the larger of the x and z scales sets the radius: radius 0.5 and
// height 2 at scale (2, 1, 3) give radius 1.5 and half height 1.
ShapeDef CylinderCollider::ScaledShape(glm::vec3 scale) const {
    return ShapeDef::Cylinder(radius * std::max(scale.x, scale.z), 0.5f * height * scale.y);
}

void SphereCollider::SetRadius(float value) {
    radius = Positive(value, radius, "sphere radius");
    Changed();
}

ShapeDef SphereCollider::ScaledShape(glm::vec3 scale) const {
    return ShapeDef::Sphere(radius * std::max({scale.x, scale.y, scale.z}));
}

void SphereCollider::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    Collider::ReadFields(f, context);
    radius = Positive(ReadFloat(f, "radius", radius), radius, "sphere radius");
}

ShapeDef CapsuleCollider::ScaledShape(glm::vec3 scale) const {
    const float r = radius * std::max(scale.x, scale.z);
    return ShapeDef::Capsule(r, std::max(0.0f, 0.5f * height * scale.y - r));
}

// ---------------------------------------------------------------- Rigidbody

Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      kinematic(other.kinematic),
      useGravity(other.useGravity),
      continuous(other.continuous),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      constraints(other.constraints) {}

// Copying a Rigidbody copies settings only, not scene, record or pending motion, so a copy joins
// its world's physics here by itself.
void Rigidbody::OnEnable() {
    scene = &ScenePhysics::Of(Owner().GetWorld());
    scene->AddRigidbody(*this);
}

void Rigidbody::OnDisable() {
    if (scene) scene->RemoveRigidbody(*this);
}

Rigidbody::~Rigidbody() {
    if (scene) scene->RemoveRigidbody(*this);
}

bool Rigidbody::HasBody() const { return scene && !scene->BodyOf(*this).IsNull(); }

void Rigidbody::SetKinematic(bool value) {
    if (kinematic == value) return;
    kinematic = value;
    // Targets queued by MovePosition and MoveRotation are meant for a kinematic body, so none may
    // outlive the switch.
    hasMovePosition = hasMoveRotation = false;
    if (scene) scene->RigidbodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool value) {
    useGravity = value;
    // Passes the handle on unchecked, as several setters below do, so Bodies() has to accept a
    // null one.
    if (scene) scene->Bodies().SetUseGravity(scene->BodyOf(*this), value);
}

void Rigidbody::SetMass(float value) {
    if (!(value > 0.0f)) {
        Warn("mass must be positive");
        return;
    }
    mass = value;
    if (scene) scene->Bodies().SetMass(scene->BodyOf(*this), value);
}

void Rigidbody::SetDrag(float value) {
    drag = std::clamp(value, 0.0f, 1.0f);
    if (scene) {
        const PhysicsTuning& t = scene->Tuning();
        // Both drags go to the body in one call, so the other must be filled in. A negative drag
        // means unset and takes the tuning default; the clamp keeps a set value from going
        // negative, so no setter returns to that default.
        scene->Bodies().SetDrag(scene->BodyOf(*this), drag, angularDrag >= 0 ? angularDrag : t.defaultAngularDrag);
    }
}

void Rigidbody::SetAngularDrag(float value) {
    angularDrag = std::clamp(value, 0.0f, 1.0f);
    if (scene) {
        const PhysicsTuning& t = scene->Tuning();
        scene->Bodies().SetDrag(scene->BodyOf(*this), drag >= 0 ? drag : t.defaultDrag, angularDrag);
    }
}

void Rigidbody::SetConstraints(const BodyConstraints& value) {
    constraints = value;
    if (scene) scene->Bodies().SetConstraints(scene->BodyOf(*this), value);
}

void Rigidbody::SetContinuousCollision(bool value) {
    continuous = value;
    if (scene) scene->Bodies().SetContinuousCollision(scene->BodyOf(*this), value);
}

glm::vec3 Rigidbody::Velocity() const {
    const BodyHandle b = scene ? scene->BodyOf(*this) : BodyHandle{};
    return b.IsNull() ? pendingVelocity : scene->Bodies().LinearVelocity(b);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    const BodyHandle b = scene ? scene->BodyOf(*this) : BodyHandle{};
    return b.IsNull() ? pendingAngularVelocity : scene->Bodies().AngularVelocity(b);
}

// Without a body the value waits in pendingVelocity, where Velocity() reads it back.
void Rigidbody::SetVelocity(glm::vec3 value) {
    const BodyHandle b = scene ? scene->BodyOf(*this) : BodyHandle{};
    if (b.IsNull()) pendingVelocity = value;
    else scene->Bodies().SetLinearVelocity(b, value);
}

void Rigidbody::SetAngularVelocity(glm::vec3 value) {
    const BodyHandle b = scene ? scene->BodyOf(*this) : BodyHandle{};
    if (b.IsNull()) pendingAngularVelocity = value;
    else scene->Bodies().SetAngularVelocity(b, value);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    if (!scene || kinematic) return;
    const BodyHandle b = scene->BodyOf(*this);
    if (!b.IsNull()) {
        scene->Bodies().AddForce(b, force, mode);
    } else if (mode == ForceMode::Impulse) {
        // An impulse without a body becomes a velocity change: 10 on mass 2 adds 5. Modes other
        // than these two are dropped in that state.
        pendingVelocity += force / mass;
    } else if (mode == ForceMode::VelocityChange) {
        pendingVelocity += force;
    }
}

void Rigidbody::AddForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode) {
    if (scene && !kinematic) scene->Bodies().AddForceAtPosition(scene->BodyOf(*this), force, worldPoint, mode);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    if (scene && !kinematic) scene->Bodies().AddTorque(scene->BodyOf(*this), torque, mode);
}

glm::vec3 Rigidbody::Position() const {
    const BodyHandle b = scene ? scene->BodyOf(*this) : BodyHandle{};
    return b.IsNull() ? OwnerTransform().Position() : scene->Bodies().Position(b);
}

glm::quat Rigidbody::Rotation() const {
    const BodyHandle b = scene ? scene->BodyOf(*this) : BodyHandle{};
    return b.IsNull() ? OwnerTransform().Rotation() : scene->Bodies().Rotation(b);
}

void Rigidbody::SetPosition(glm::vec3 world) {
    Transform& t = OwnerTransform();
    t.SetPosition(world);
    if (!scene) return;
    const BodyHandle b = scene->BodyOf(*this);
    if (b.IsNull()) return;
    // The transform is written first because the teleport takes both position and rotation from
    // it, so the body also gets the transform's rotation. Velocity is kept.
    scene->Bodies().Teleport(b, t.Position(), t.Rotation(), PhysicsWorld::VelocityReset::Keep);
    scene->NoteTransformWritten(*this);
}

void Rigidbody::SetRotation(glm::quat world) {
    Transform& t = OwnerTransform();
    t.SetRotation(world);
    if (!scene) return;
    const BodyHandle b = scene->BodyOf(*this);
    if (b.IsNull()) return;
    scene->Bodies().Teleport(b, t.Position(), t.Rotation(), PhysicsWorld::VelocityReset::Keep);
    scene->NoteTransformWritten(*this);
}

// Only a kinematic Rigidbody with a body queues the move; anything else jumps at once. Queueing
// leaves the body where it is for now, and a second call replaces the target.
void Rigidbody::MovePosition(glm::vec3 world) {
    if (!kinematic || !HasBody()) {
        SetPosition(world);
        return;
    }
    movePosition = world;
    hasMovePosition = true;
}

void Rigidbody::MoveRotation(glm::quat world) {
    if (!kinematic || !HasBody()) {
        SetRotation(world);
        return;
    }
    moveRotation = glm::normalize(world);
    hasMoveRotation = true;
}

bool Rigidbody::IsSleeping() const { return scene && scene->Bodies().IsSleeping(scene->BodyOf(*this)); }

void Rigidbody::WakeUp() {
    if (scene) scene->Bodies().WakeUp(scene->BodyOf(*this));
}

void Rigidbody::Sleep() {
    if (scene) scene->Bodies().Sleep(scene->BodyOf(*this));
}

void Rigidbody::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    kinematic = ReadBool(f, "isKinematic", kinematic);
    useGravity = ReadBool(f, "useGravity", useGravity);
    continuous = ReadBool(f, "continuous", continuous);
    const float m = ReadFloat(f, "mass", mass);
    if (m > 0.0f) mass = m;
    else Warn("mass must be positive");
    // The key test comes first because an unset drag is negative: clamping it for a template that
    // doesn't mention drag would turn it into 0 and lose the tuning default.
    if (f.contains("drag")) drag = std::clamp(ReadFloat(f, "drag", drag), 0.0f, 1.0f);
    if (f.contains("angularDrag")) angularDrag = std::clamp(ReadFloat(f, "angularDrag", angularDrag), 0.0f, 1.0f);
    if (f.contains("constraints")) {
        const nlohmann::json& c = f["constraints"];
        // Starts from the defaults, so the template's list replaces earlier constraints instead of
        // adding to them. An empty list is valid and puts back the defaults; one bad name discards
        // the whole list.
        BodyConstraints read;
        bool ok = c.is_array() || c.is_string();
        const nlohmann::json names = c.is_string() ? nlohmann::json::array({c}) : c;
        if (ok) {
            for (const nlohmann::json& name : names) {
                if (!name.is_string() || !ApplyConstraintName(name.get<std::string>(), read)) ok = false;
            }
        }
        if (ok) constraints = read;
        else Warn("constraints must be names like \"FreezeRotationY\"");
    }
}

// Has to run before any of these names is looked up. The shared bases Collider and RoundCollider
// aren't registered.
void RegisterPhysicsComponents() {
    ComponentRegistry::Register<Rigidbody>("Rigidbody");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<CylinderCollider>("CylinderCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace tumbla
