/*
 * Keeps a list of actions and runs them each time a scene is unloaded. World calls the listener
 * after the old scene's roots are destroyed and before the new ones are built.
 */
#include "engine/framework/MonoPool.h"

namespace tumbla {

MonoPoolManager::HookId MonoPoolManager::Register(std::function<void()> action) {
    actions.emplace_back(nextId, std::move(action));
    return nextId++;
}

void MonoPoolManager::UnRegister(HookId id) {
    std::erase_if(actions, [id](const auto& a) { return a.first == id; });
}

void MonoPoolManager::OnSingletonInit() {
    MonoSingleton<MonoPoolManager>::OnSingletonInit();
    Owner().SetActive(false);
    // The listener holds a handle, not this, so a call after the component is gone does nothing.
    ComponentRef<MonoPoolManager> self = ComponentRef<MonoPoolManager>::From(this);
    sceneListener = Owner().GetWorld().AddSceneUnloadedListener([self](const SceneInfo&) {
        MonoPoolManager* m = self.Get();
        if (!m) return;
        auto copy = m->actions;  // an action may unregister itself
        for (auto& [id, action] : copy) {
            if (action) action();
        }
    });
}

void MonoPoolManager::OnSingletonDestroy() {
    // Zero means no listener is registered.
    if (sceneListener) Owner().GetWorld().RemoveSceneListener(sceneListener);
    sceneListener = 0;
}

}  // namespace tumbla
