#pragma once
// Small helpers shared by the board controller's source files (drops, snapshot,
// board effects). Internal to game/board.

#include "engine/core/GameObject.h"

namespace tumbla::tngs {

inline constexpr int kFirstTowerIndex = 10;
inline const glm::vec3 kFirstTowerPos{8.0f, -26.3f, 34.1f};
inline constexpr int32_t kSceneStateDay = 0;
inline constexpr int32_t kSceneStateNight = 1;

template <class T>
T* ComponentOf(ObjectHandle h) {
    GameObject* o = h.Get();
    return o ? o->GetComponent<T>() : nullptr;
}

inline GameObject* ChildOf(ObjectHandle h, int i) {
    GameObject* o = h.Get();
    Transform* c = o ? o->transform.GetChild(i) : nullptr;
    return c ? &c->Owner() : nullptr;
}

inline void SetActive(GameObject* o, bool active) {
    if (o && o->ActiveSelf() != active) o->SetActive(active);
}

}  // namespace tumbla::tngs
