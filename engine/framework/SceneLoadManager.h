#pragma once
// Switches scenes asynchronously and reports progress (0-1) each frame.
//
// LoadSceneAsync(name, onProgress, onComplete): starts World::LoadSceneAsync.
// With a progress callback, a routine on this component reports the progress
// every frame while it is below 1; when the load is done the callback gets 1
// and then onComplete runs (if given), once, and the callbacks are forgotten.
// Without a progress callback nothing is reported and onComplete is not run.
// The final report is delivered even if this component was part of the
// scene being replaced (it no longer needs the component).

#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"

namespace tumbla {

class SceneLoadManager : public Component {
public:
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name, std::function<void(float)> onProgreeMonitor,
                                                       std::function<void()> onComplete);
    // The running load, or nullptr.
    const std::shared_ptr<SceneLoadOperation>& Running() const { return m_LoadAsync; }

private:
    Routine Monitor(std::shared_ptr<SceneLoadOperation> op, std::function<void(float)> progress);
    std::shared_ptr<SceneLoadOperation> m_LoadAsync;
    std::function<void(float)> m_OnProgreeMonitor;
    std::function<void()> m_OnComplete;
};

}  // namespace tumbla
