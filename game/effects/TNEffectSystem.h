#pragma once
// The container that plays pooled one-shot effects (registered as
// "TNEffectSystem"; the board controller holds one as `effectSystem`).
//
// An effect is the template "effect/<poolName>" with a TNEffect on its root,
// taken from the object pool of that name (ObjectPoolManager) and returned to
// it by its TNEffect once its time is up. While it plays it is a child of the
// container (or of the parent given), named `poolName`.
//
// Returned pointers are for the calling frame only: the object goes back to
// the pool later and is handed out again.

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace tumbla {

class TNEffect;

class TNEffectSystem : public Component {
public:
    // An effect under this container at world position `posWorld`, with
    // identity rotation and scale 1, playing. nullptr when the template is
    // missing or has no TNEffect (logged; the object goes back to its pool).
    TNEffect* PlayEffect(const std::string& poolName, glm::vec3 posWorld);
    // The same under `container`, at its local origin. An inactive container
    // plays nothing (logged): the effect could never finish there.
    TNEffect* PlayEffect(const std::string& poolName, Transform& container);

    // Plays a new effect unless `maxNum` effects of that name already stand
    // at `posWorld` under this container; then the first of them restarts
    // (deactivated, reactivated, played again) instead.
    TNEffect* PlayEffectInGroup(const std::string& name, glm::vec3 posWorld, int maxNum);
    // The same counting every effect of that name under `container`; a
    // restarted one moves to the end of the container's children.
    TNEffect* PlayEffectInGroup(const std::string& name, Transform& container, int maxNum);

    // Recycles every effect under this container, last child first.
    void DeInit();

    // Two positions within this distance count as the same spot: a world
    // position goes through the container's matrix and back, which rounds.
    static constexpr float kSameSpot = 1e-4f;

private:
    TNEffect* Take(const std::string& poolName, Transform& parent);
    static TNEffect* Restart(TNEffect& effect);
};

}  // namespace tumbla
