/*
 * Implements the object hierarchy: local and world placement, sibling order, lookup by path, and
 * the layout of UI rectangles. Only local values are stored; world values are worked out on each
 * call by walking up the parents, so a change to an ancestor shows at once and the cost grows with
 * depth. Parent changes go through the World, which also holds the list that orders root objects.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tumbla {

glm::vec3 Transform::LocalEulerAngles() const { return glm::degrees(glm::eulerAngles(localRotation)); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = glm::quat(glm::radians(degrees)); }

void Transform::ResetLocal() {
    localPosition = glm::vec3(0.0f);
    localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    localScale = glm::vec3(1.0f);
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    // The product is translation * rotation * scale, so a point is scaled first, then rotated,
    // then moved.
    return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    return parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
    // The object's own rotation and scale are left out because they do not move its origin.
    return parent ? glm::vec3(parent->LocalToWorldMatrix() * glm::vec4(localPosition, 1.0f)) : localPosition;
}

glm::quat Transform::Rotation() const { return parent ? parent->Rotation() * localRotation : localRotation; }

glm::vec3 Transform::LossyScale() const { return parent ? parent->LossyScale() * localScale : localScale; }

void Transform::SetPosition(const glm::vec3& world) {
    localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const glm::quat& world) {
    // Undoes the parent's world rotation, so that Rotation() gives the requested value back.
    // Normalizing keeps rounding errors from building up.
    localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * world : world);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(glm::inverse(LocalToWorldMatrix()) * glm::vec4(world, 1.0f));
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent) t = t->parent;
    return *t;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent) {
        if (t == &ancestor) return true;
    }
    return false;
}

bool Transform::SetParent(Transform* newParent, ParentMode mode) {
    return owner.GetWorld().Reparent(owner, newParent ? &newParent->owner : nullptr, mode);
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= ChildCount()) return nullptr;
    return children[static_cast<size_t>(i)];
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& list = parent ? parent->children : owner.GetWorld().RootTransforms();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& list = parent ? parent->children : owner.GetWorld().RootTransformsMutable();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the removal: in [A, B, C], moving A to 1 gives [B, A, C].
    // Clamping to the shortened list's size allows insertion at the very end.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// Any index beyond the list works, as SetSiblingIndex clamps it to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::FindChild(std::string_view name) const {
    for (Transform* c : children) {
        if (c->owner.name == name) return c;
    }
    return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "a//b" finds the same child as "a/b", and an empty path
        // gives this transform.
        if (!part.empty()) {
            t = t->FindChild(part);
            if (!t) return nullptr;
        }
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(t);
}

std::string Transform::HierarchyPath() const {
    std::string path = owner.name;
    for (const Transform* t = parent; t; t = t->parent) path = t->owner.name + "/" + path;
    return path;
}

RectTransform::Rect RectTransform::Compute(const Rect& parentRect) const {
    glm::vec2 anchorLo = parentRect.min + parentRect.size * anchorMin;
    glm::vec2 anchorHi = parentRect.min + parentRect.size * anchorMax;
    Rect r;
    r.size = (anchorHi - anchorLo) + sizeDelta;
    // The pivot is used twice: to pick the reference point between the anchors, and below to place
    // the rectangle around that point. On one axis, with a parent from 0 to 100, anchors 0.25 and
    // 0.75, sizeDelta 10, pivot 0.5 and no offset, the size is 50 + 10 = 60, the reference is 50
    // and min is 50 - 30 = 20.
    glm::vec2 reference = anchorLo + (anchorHi - anchorLo) * pivot;
    glm::vec2 pivotPoint = reference + anchoredPosition;
    r.min = pivotPoint - r.size * pivot;
    return r;
}

}  // namespace tumbla
