#pragma once
// A node of the scene: name, tag, layer, active flag, a Transform and an
// ordered list of components.
//
// Objects are made and owned by the World (World::CreateObject, Instantiate);
// keep an ObjectHandle across frames, never the pointer. `activeSelf` is the
// object's own flag; it is active in the hierarchy only when it and every
// ancestor are active. Inactive objects get no Update and host no routines.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/core/Transform.h"

namespace tumbla {

class World;
struct ObjectTemplate;

enum class IncludeInactive { No, Yes };

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    Transform transform{*this};

    World& GetWorld() const { return world; }
    ObjectHandle Handle() const { return handle; }
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    // Delivers Awake/OnEnable or OnDisable to the subtree at once.
    void SetActive(bool value);
    bool IsDestroyRequested() const { return destroyRequested; }
    // Id of the scene holding this object (World::kDontDestroyOnLoadScene for survivors).
    int SceneId() const { return sceneId; }

    // Adds a component; Awake/OnEnable run at once if the object is active
    // (deferred to the end of the batch while a template is instantiated).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        return static_cast<T&>(AddComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    // First component of type T (including subclasses), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (c->destroyed) continue;
            if (T* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components) {
            if (c->destroyed) continue;
            if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    template <class T>
    T& GetOrAddComponent() {
        T* t = GetComponent<T>();
        return t ? *t : AddComponent<T>();
    }
    // Depth-first, this object first. Inactive objects are skipped unless asked.
    template <class T>
    T* GetComponentInChildren(IncludeInactive inactive = IncludeInactive::No) const {
        if (!activeInHierarchy && inactive == IncludeInactive::No) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform.Children()) {
            if (T* t = child->Owner().template GetComponentInChildren<T>(inactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, IncludeInactive inactive = IncludeInactive::No) const {
        if (!activeInHierarchy && inactive == IncludeInactive::No) return;
        GetComponents<T>(out);
        for (Transform* child : transform.Children()) child->Owner().template GetComponentsInChildren<T>(out, inactive);
    }
    // This object first, then each ancestor.
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->Parent()) {
            if (T* c = t->Owner().template GetComponent<T>()) return c;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    Component* FindComponentById(uint64_t componentId) const;

    // The UI layout rectangle, or nullptr for a non-UI object.
    RectTransform* Rect() const { return rect.get(); }
    RectTransform& AddRect();

private:
    friend class World;
    GameObject(World& owningWorld, ObjectHandle ownHandle, std::string objectName);

    World& world;
    ObjectHandle handle;
    std::vector<std::unique_ptr<Component>> components;
    std::unique_ptr<RectTransform> rect;
    int sceneId = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyRequested = false;
    bool destroying = false;  // inside the sweep: tree changes refused
    // Template the object was made from, so Instantiate(object) can rebuild it.
    std::shared_ptr<const ObjectTemplate> sourceTemplate;
};

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

template <class T>
ComponentRef<T> ComponentRef<T>::From(T* component) {
    if (!component) return {};
    return ComponentRef<T>(component->OwnerHandle(), component->Id());
}

template <class T>
T* ComponentRef<T>::Get() const {
    GameObject* obj = owner.Get();
    if (!obj) return nullptr;
    return dynamic_cast<T*>(obj->FindComponentById(id));  // a hand-made ref of the wrong type gives nullptr
}

}  // namespace tumbla
