#pragma once
// The default host of coroutine tasks: a component singleton made on first
// use and kept across scene loads. It also carries the subscription that
// runs CoroutineTaskManager::CheckAndRecycleTask at every scene unload, so
// the subscription lives and dies with its world.

#include "engine/framework/MonoSingleton.h"

namespace tumbla {

class CoroutineTaskExecutor : public MonoSingleton<CoroutineTaskExecutor> {
protected:
    void OnSingletonInit() override;
    void OnSingletonDestroy() override;

private:
    World::HookId sceneListener = 0;
};

}  // namespace tumbla
