/*
 * Ties the recycling of coroutine tasks to scene unloads: the listener is added to the executor's
 * own world and taken off again when the singleton is destroyed.
 */
#include "game/core/CoroutineTaskExecutor.h"

#include "game/core/CoroutineTaskManager.h"

namespace tumbla {

void CoroutineTaskExecutor::OnSingletonInit() {
    MonoSingleton::OnSingletonInit();
    sceneListener = Owner().GetWorld().AddSceneUnloadedListener([](const SceneInfo&) {
        if (auto* manager = CoroutineTaskManager::instance()) manager->CheckAndRecycleTask();
    });
}

void CoroutineTaskExecutor::OnSingletonDestroy() {
    if (sceneListener != 0) Owner().GetWorld().RemoveSceneListener(sceneListener);
    sceneListener = 0;
}

}  // namespace tumbla
