#pragma once
// Generation-checked handles to scene objects and their components.
//
// The World owns every GameObject; anyone else keeps an ObjectHandle or a
// ComponentRef<T>. A handle is a slot index plus the generation the slot had
// when the object was made. Destroying the object bumps the generation, so an
// old handle resolves to nullptr from then on, even if the slot is reused.
// Generations are drawn from one process-wide counter, so a handle from an
// earlier World never matches an object of a later one. Handles resolve
// against World::Current(); with no world they give nullptr.

#include <cstdint>

namespace tumbla {

class GameObject;
class Component;

struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation: a default handle is null

    // The object, or nullptr once it has been destroyed (after the frame's sweep).
    GameObject* Get() const;
    GameObject* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;
};

// A component of a given type on a given object. Resolves to nullptr when the
// object or the component is gone. Component ids are never reused.
template <class T>
class ComponentRef {
public:
    ComponentRef() = default;
    ComponentRef(ObjectHandle ownerHandle, uint64_t componentId) : owner(ownerHandle), id(componentId) {}
    // Builds a reference from a live component (nullptr gives a null reference).
    static ComponentRef From(T* component);

    T* Get() const;
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectHandle Owner() const { return owner; }
    uint64_t Id() const { return id; }
    friend bool operator==(const ComponentRef&, const ComponentRef&) = default;

private:
    ObjectHandle owner;
    uint64_t id = 0;
};

}  // namespace tumbla
