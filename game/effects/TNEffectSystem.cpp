/*
 * Plays pooled effects under a container and limits how many of the same name run together. Both
 * PlayEffect forms get a prepared object from Take and then start it; the group forms first count
 * the matching children and either call PlayEffect or restart an existing effect. Each TNEffect
 * returns itself to its pool when its time is up, and DeInit returns them early. Counting relies
 * on the object name, which Take sets to the pool name.
 */
#include "game/effects/TNEffectSystem.h"

#include <glm/geometric.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/framework/ObjectPoolManager.h"
#include "game/effects/TNEffect.h"

namespace tumbla {

namespace {
constexpr const char* kEffectFolder = "effect/";

// The effect playing as direct child `child` under the name `name`, or nullptr.
TNEffect* EffectNamed(const Transform& child, const std::string& name) {
    GameObject& obj = child.Owner();
    // Inactive children are not playing, so they don't count towards a limit.
    if (obj.name != name || !obj.ActiveSelf()) return nullptr;
    return obj.GetComponent<TNEffect>();
}
}  // namespace

// Fetches an object and makes it ready without starting it. On each failure after the fetch the
// object goes back to the pool, so nullptr leaves the caller nothing to clean up.
TNEffect* TNEffectSystem::Take(const std::string& poolName, Transform& parent) {
    GameObject* obj = ObjectPoolManager::CreateObj(kEffectFolder + poolName, poolName);
    if (!obj) return nullptr;
    TNEffect* effect = obj->GetComponent<TNEffect>();
    if (!effect) {
        EngineLog::Write(LogSeverity::Warning, "[TNEffectSystem] '" + std::string(kEffectFolder) + poolName +
                                                   "' has no TNEffect");
        ObjectPoolManager::RecycleObj(poolName, obj);
        return nullptr;
    }
    // The effect recycles itself into the pool it came from, whatever its
    // template says.
    obj->name = poolName;
    effect->poolName = poolName;
    obj->transform.SetParent(&parent, ParentMode::KeepLocalPose);
    // KeepLocalPose would carry over the pose from the object's last use, so it is reset after the
    // new parent is set.
    obj->transform.ResetLocal();
    if (!obj->ActiveInHierarchy()) {
        // An effect under a hidden parent would never count down and never
        // come back to its pool.
        EngineLog::Write(LogSeverity::Warning, "[TNEffectSystem] '" + poolName + "' not played: '" +
                                                   parent.Owner().name + "' is inactive");
        ObjectPoolManager::RecycleObj(poolName, obj);
        return nullptr;
    }
    return effect;
}

TNEffect* TNEffectSystem::PlayEffect(const std::string& poolName, glm::vec3 posWorld) {
    TNEffect* effect = Take(poolName, OwnerTransform());
    if (!effect) return nullptr;
    // Placed after Take has reset the pose and before Play, so the particles start at the right
    // spot.
    effect->OwnerTransform().SetPosition(posWorld);
    effect->Play();
    return effect;
}

TNEffect* TNEffectSystem::PlayEffect(const std::string& poolName, Transform& container) {
    TNEffect* effect = Take(poolName, container);
    if (!effect) return nullptr;
    effect->Play();
    return effect;
}

TNEffect* TNEffectSystem::Restart(TNEffect& effect) {
    GameObject& obj = effect.Owner();
    // Switching off and on runs OnDisable, which ends the old countdown, and gives the object's
    // other components a fresh activation.
    obj.SetActive(false);
    obj.SetActive(true);
    effect.Play();
    return &effect;
}

TNEffect* TNEffectSystem::PlayEffectInGroup(const std::string& name, glm::vec3 posWorld, int maxNum) {
    TNEffect* first = nullptr;
    int count = 0;
    for (Transform* child : OwnerTransform().Children()) {
        TNEffect* effect = EffectNamed(*child, name);
        if (!effect || glm::distance(child->Position(), posWorld) > kSameSpot) continue;
        if (!first) first = effect;
        ++count;
    }
    // With maxNum 3, two matches start a third effect and three matches restart the first. With
    // maxNum 0 and no match nothing plays, and the result is nullptr.
    if (count < maxNum) return PlayEffect(name, posWorld);
    return first ? Restart(*first) : nullptr;
}

TNEffect* TNEffectSystem::PlayEffectInGroup(const std::string& name, Transform& container, int maxNum) {
    TNEffect* first = nullptr;
    int count = 0;
    for (Transform* child : container.Children()) {
        TNEffect* effect = EffectNamed(*child, name);
        if (!effect) continue;
        if (!first) first = effect;
        ++count;
    }
    if (count < maxNum) return PlayEffect(name, container);
    if (!first) return nullptr;
    // Moving it to the end makes restarts take turns: children A, B, C become B, C, A, so B is
    // next. This waits until the loop over the children is done, since it reorders them.
    first->OwnerTransform().SetAsLastSibling();
    return Restart(*first);
}

void TNEffectSystem::DeInit() {
    // Recycling re-parents under the pool root: walk a copy.
    const std::vector<Transform*> children = OwnerTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject& obj = (*it)->Owner();
        TNEffect* effect = obj.GetComponent<TNEffect>();
        if (!effect) continue;
        // Stops the countdown first, so it can't hand the same object back a second time. Children
        // without a TNEffect stay in place.
        effect->DeInit();
        ObjectPoolManager::RecycleObj(effect->poolName.empty() ? obj.name : effect->poolName, &obj);
    }
}

}  // namespace tumbla
