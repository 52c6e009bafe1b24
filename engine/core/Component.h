#pragma once
// Base of every behaviour attached to a GameObject, and its lifecycle.
//
// Hook order inside one frame (World::Frame, see World.h for the full list):
//   pollers -> scene load/activation -> Start (pending) -> FixedUpdate x N
//   (each followed by physics step + collision/trigger hooks) -> Update ->
//   routines -> LateUpdate -> destroy sweep (OnDisable, OnDestroy).
//
// Per component:
//   Awake      once, when the object is first active in the hierarchy (at
//              AddComponent/Instantiate if already active; for a template or
//              scene after the whole tree exists and all fields are read).
//              Runs even if the component itself is disabled.
//   OnEnable   each time it becomes enabled and its object active in the
//              hierarchy (right after Awake the first time).
//   Start      once, at the start phase of the next frame after the first
//              OnEnable; so always after every Awake of the same
//              load/instantiate and before the first Update.
//   Update / LateUpdate   every frame while active and enabled, once started.
//   FixedUpdate           every fixed step while active and enabled, once started.
//   OnDisable  when it stops being enabled-and-active, and before OnDestroy.
//              All routines hosted by the component are stopped first.
//   OnDestroy  once, at the destroy sweep (only if Awake ran).
//   OnApplicationPause / OnApplicationQuit: to every awoken, live component
//              in creation order (see World::DeliverApplicationPause).
//   OnCollision* / OnTrigger*: delivered by the physics module after its step,
//              to active and enabled components of the two objects involved.
// Hooks may create, destroy and re-parent objects: destruction is deferred to
// the sweep; objects created in a hook get Start in the next frame.

#include <cstdint>
#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Handles.h"
#include "engine/core/Routine.h"

namespace tumbla {

class GameObject;
class Transform;
class TemplateContext;

// Contact summary handed to collision/trigger hooks. Transient: do not store.
struct CollisionInfo {
    glm::vec3 point{0.0f};   // world contact point (zero for triggers)
    glm::vec3 normal{0.0f};  // world normal pointing from the other object to this one
    float relativeSpeed = 0.0f;  // metres per second along the normal at first contact
};

class Component {
public:
    virtual ~Component() = default;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    virtual void OnCollisionEnter(ObjectHandle other, const CollisionInfo& info) { (void)other, (void)info; }
    virtual void OnCollisionExit(ObjectHandle other, const CollisionInfo& info) { (void)other, (void)info; }
    virtual void OnTriggerEnter(ObjectHandle other, const CollisionInfo& info) { (void)other, (void)info; }
    virtual void OnTriggerExit(ObjectHandle other, const CollisionInfo& info) { (void)other, (void)info; }

    // Reads serialized fields from a template ("fields" object of the
    // component entry). Called once per instantiation, before any Awake of
    // the tree; references to other objects resolve through `context`. Bad
    // values should be logged and left at their defaults.
    virtual void ReadFields(const nlohmann::json& fields, const TemplateContext& context) {
        (void)fields, (void)context;
    }

    GameObject& Owner() const { return *owner; }
    Transform& OwnerTransform() const;
    ObjectHandle OwnerHandle() const;
    uint64_t Id() const { return id; }

    bool Enabled() const { return enabled; }
    // Delivers OnEnable/OnDisable at once when the object is active.
    void SetEnabled(bool value);
    // True between OnEnable and OnDisable: the component gets Update and can host routines.
    bool IsActiveAndEnabled() const { return enableDelivered; }
    bool IsDestroyRequested() const { return destroyRequested; }

    // Starts a routine hosted by this component and runs it up to its first
    // wait. Refused (logged, null handle) when the component is not active and
    // enabled. The routine stops when this component is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;
    // Copies only the enabled flag: identity and owner belong to the new copy.
    Component(const Component& other) : enabled(other.enabled) {}

private:
    friend class World;
    friend class GameObject;
    friend class RoutineScheduler;
    GameObject* owner = nullptr;  // set by GameObject::AddComponent; the owner outlives us
    uint64_t id = 0;
    int routineCount = 0;
    bool enabled = true;
    bool awoken = false;
    bool enableDelivered = false;
    bool started = false;
    bool startQueued = false;
    bool destroyRequested = false;
    bool destroyed = false;
};

}  // namespace tumbla
