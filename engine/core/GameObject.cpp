/*
 * Forwards activation and component attachment to the World, which carries them out, and handles
 * id lookup and the optional layout rectangle locally.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace tumbla {

GameObject::GameObject(World& owningWorld, ObjectHandle ownHandle, std::string objectName)
    : name(std::move(objectName)), world(owningWorld), handle(ownHandle) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool value) { world.SetActive(*this, value); }

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    return world.AttachComponent(*this, std::move(component));
}

Component* GameObject::FindComponentById(uint64_t componentId) const {
    for (const auto& c : components) {
        // Ids are not reused, so a destroyed match ends the search: it counts as gone even while
        // still in the list.
        if (c->id == componentId) return c->destroyed ? nullptr : c.get();
    }
    return nullptr;
}

RectTransform& GameObject::AddRect() {
    if (!rect) rect = std::make_unique<RectTransform>();
    return *rect;
}

}  // namespace tumbla
