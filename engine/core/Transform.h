#pragma once
// Position, rotation and scale of a GameObject, and its place in the tree.
//
// Every GameObject has exactly one Transform (its `transform` member). Local
// values are relative to the parent; world values are computed on demand by
// walking up the parents (no caching, so they are always current). Children
// are kept in order: the sibling index is the position in the parent's list
// (for roots, in the world's root list). World scale is the "lossy" product of
// scales and ignores shear from rotated, non-uniformly scaled parents.
//
// Tree changes are refused (logged, nothing changes) when they would make a
// cycle or touch an object that is being destroyed. Re-parenting updates the
// active-in-hierarchy state and delivers OnEnable/OnDisable at once.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace tumbla {

class GameObject;

enum class ParentMode {
    KeepWorldPose,  // local values change so the world pose stays put
    KeepLocalPose,  // local values stay; the object moves with its new parent
};

class Transform {
public:
    explicit Transform(GameObject& ownerObject) : owner(ownerObject) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& Owner() const { return owner; }

    const glm::vec3& LocalPosition() const { return localPosition; }
    const glm::quat& LocalRotation() const { return localRotation; }
    const glm::vec3& LocalScale() const { return localScale; }
    void SetLocalPosition(const glm::vec3& p) { localPosition = p; }
    void SetLocalRotation(const glm::quat& r) { localRotation = glm::normalize(r); }
    void SetLocalScale(const glm::vec3& s) { localScale = s; }
    // Euler angles in degrees (x pitch, y yaw, z roll).
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    // Local position 0, rotation identity, scale 1.
    void ResetLocal();

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);
    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

    Transform* Parent() const { return parent; }
    Transform& Root();
    // nullptr makes the object a root (last in the root list). Returns false
    // when refused (cycle, destroyed object); the refusal is logged.
    bool SetParent(Transform* newParent, ParentMode mode = ParentMode::KeepWorldPose);
    bool IsChildOf(const Transform& ancestor) const;  // true for itself too

    int ChildCount() const { return static_cast<int>(children.size()); }
    Transform* GetChild(int i) const;  // nullptr when out of range
    // The live list: copy it before re-parenting or reordering while looping over it.
    const std::vector<Transform*>& Children() const { return children; }
    int GetSiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // First direct child with that name, or nullptr.
    Transform* FindChild(std::string_view name) const;
    // Path of child names "a/b/c" below this transform (empty path: this one).
    // Inactive children are found too. nullptr when any step is missing.
    Transform* Find(std::string_view path) const;
    // "Root/Child/Leaf" from the tree root down to this object.
    std::string HierarchyPath() const;

private:
    friend class World;
    GameObject& owner;
    Transform* parent = nullptr;
    std::vector<Transform*> children;
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};
};

// Layout rectangle of a 2D UI object, on top of its Transform. Units are
// canvas pixels. Anchors are fractions (0-1) of the parent rectangle; the
// pivot is a fraction of this rectangle; the anchored position is the pivot's
// offset from the anchor reference point; sizeDelta is the size beyond the
// anchors' span (the full size when both anchors coincide).
struct RectTransform {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    struct Rect {
        glm::vec2 min{0.0f};  // lower-left corner in the parent rectangle's space
        glm::vec2 size{0.0f};
    };
    // This rectangle inside a parent rectangle (given in the same space).
    Rect Compute(const Rect& parentRect) const;
};

}  // namespace tumbla
