/*
 * Starts an asynchronous scene load and passes its progress on to the caller. Two paths report:
 * the Monitor routine sends the values during the load, and the completion handler sends the final
 * 1 and then runs onComplete.
 */
#include "engine/framework/SceneLoadManager.h"

namespace tumbla {

std::shared_ptr<SceneLoadOperation> SceneLoadManager::LoadSceneAsync(const std::string& name,
                                                                     std::function<void(float)> onProgreeMonitor,
                                                                     std::function<void()> onComplete) {
    m_OnProgreeMonitor = onProgreeMonitor;
    m_OnComplete = onComplete;
    m_LoadAsync = Owner().GetWorld().LoadSceneAsync(name);
    if (!onProgreeMonitor) return m_LoadAsync;
    // Capture the callbacks by value: the load finishes inside the scene
    // switch, possibly after this component has been destroyed with its scene.
    ComponentRef<SceneLoadManager> self = ComponentRef<SceneLoadManager>::From(this);
    // Weak, because the operation stores this handler and a shared pointer would make it own
    // itself.
    std::weak_ptr<SceneLoadOperation> weakOp = m_LoadAsync;
    m_LoadAsync->OnCompleted([self, weakOp, onProgreeMonitor, onComplete](const SceneLoadOperation&) {
        onProgreeMonitor(1.0f);
        if (onComplete) onComplete();
        SceneLoadManager* m = self.Get();
        // The callbacks above may have started another load; its state must not be cleared here.
        if (m && m->m_LoadAsync == weakOp.lock()) {
            m->m_LoadAsync.reset();
            m->m_OnProgreeMonitor = nullptr;
            m->m_OnComplete = nullptr;
        }
    });
    if (IsActiveAndEnabled()) StartRoutine(Monitor(m_LoadAsync, onProgreeMonitor));
    return m_LoadAsync;
}

// Both parameters are taken by value so that the coroutine frame owns them across each suspension.
Routine SceneLoadManager::Monitor(std::shared_ptr<SceneLoadOperation> op, std::function<void(float)> progress) {
    while (!op->IsDone()) {
        progress(op->Progress());
        co_await NextFrame{};
    }
}

}  // namespace tumbla
