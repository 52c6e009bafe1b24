// World: scene switching, asynchronous loads and scene notifications.
#include <future>

#include "engine/base/EngineLog.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace tumbla {

// State of a load until Complete drops it. The future is used by asynchronous loads only. A null
// result means failure once ready is true; before that it only means the file has not been read.
struct SceneLoadOperation::Pending {
    std::string file;
    std::future<std::shared_ptr<const SceneTemplate>> future;
    std::shared_ptr<const SceneTemplate> result;
    bool ready = false;
};

// A callback added after completion runs at once; otherwise it waits for Complete. Empty callbacks
// are dropped, since calling an empty std::function throws.
void SceneLoadOperation::OnCompleted(std::function<void(const SceneLoadOperation&)> callback) {
    if (!callback) return;
    if (done) {
        callback(*this);
        return;
    }
    completed.push_back(std::move(callback));
}

std::shared_ptr<SceneLoadOperation> World::LoadSceneAsync(std::string name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    op->pending = std::make_shared<SceneLoadOperation::Pending>();
    op->pending->file = Resources::FileFor("scenes/" + name);
    std::string file = op->pending->file;
    // The read starts now, even if other loads are queued ahead. The lambda owns copies of its
    // strings, so the worker never touches the operation. The async policy matters: a deferred
    // future would never report ready to the poll in PollSceneLoads.
    op->pending->future = std::async(std::launch::async, [file, name] { return Resources::ReadSceneFile(file, name); });
    loads.push_back(op);
    return op;
}

// Only queues the request. The file is read inside PollSceneLoads when this operation reaches the
// front, so the returned operation is not done yet.
std::shared_ptr<SceneLoadOperation> World::LoadScene(std::string name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->sceneName = name;
    op->synchronous = true;
    op->pending = std::make_shared<SceneLoadOperation::Pending>();
    op->pending->file = Resources::FileFor("scenes/" + name);
    loads.push_back(op);
    return op;
}

// Only the front load can finish. If A is still reading, a synchronous B behind it waits; if A
// fails, A is completed as failed and B is tried in the same call.
void World::PollSceneLoads() {
    // One load at a time, in request order.
    while (!loads.empty()) {
        std::shared_ptr<SceneLoadOperation> op = loads.front();
        SceneLoadOperation::Pending& p = *op->pending;
        if (!p.ready) {
            if (op->synchronous) {
                p.result = Resources::ReadSceneFile(p.file, op->sceneName);
                p.ready = true;
            } else if (p.future.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                // get() may be called once per future, so ready keeps later polls away from it
                // while activation is held back.
                p.result = p.future.get();
                p.ready = true;
            } else {
                return;
            }
        }
        if (!p.result) {
            EngineLog::Write(LogSeverity::Error, "[World] scene '" + op->sceneName + "' could not be loaded");
            loads.erase(loads.begin());
            Complete(*op, false);
            continue;
        }
        op->progress = 0.9f;
        // A held load stays at the front with progress 0.9 and blocks those behind it. Synchronous
        // loads ignore the flag.
        if (!op->allowSceneActivation && !op->synchronous) return;
        // Removed before listeners and callbacks run, so a load they request joins a queue without
        // this one; op keeps the operation alive.
        loads.erase(loads.begin());
        SwitchScene(p.result);
        Complete(*op, true);
        return;  // at most one switch per frame
    }
}

// Sets the final state before calling back, so an OnCompleted made inside a callback sees done and
// runs at once instead of changing the list being walked. Resetting pending invalidates references
// into it.
void World::Complete(SceneLoadOperation& op, bool succeeded) {
    op.progress = 1.0f;
    op.done = true;
    op.succeeded = succeeded;
    op.pending.reset();
    std::vector<std::function<void(const SceneLoadOperation&)>> callbacks;
    callbacks.swap(op.completed);
    for (auto& cb : callbacks) cb(op);
}

void World::ActivateScene(const std::shared_ptr<const SceneTemplate>& scene) {
    if (inFrame) {
        EngineLog::Write(LogSeverity::Error, "[World] ActivateScene inside a frame refused; use LoadScene");
        return;
    }
    if (scene) SwitchScene(scene);
}

void World::SwitchScene(const std::shared_ptr<const SceneTemplate>& scene) {
    // Copied because activeScene is replaced below. Roots with a different sceneId survive the
    // switch.
    SceneInfo old = activeScene;
    std::vector<GameObject*> doomed;
    for (Transform* root : roots) {
        if (root->Owner().sceneId == old.id) doomed.push_back(&root->Owner());
    }
    DestroyNow(doomed);
    FireScene(true, old);

    // Each switch takes a new id, so reloading a scene of the same name still tells old roots from
    // new ones.
    activeScene = SceneInfo{nextSceneId++, scene->name};
    BeginBatch();
    Built built;
    std::vector<GameObject*> sceneRoots;
    for (const ObjectTemplate& node : scene->objects) {
        GameObject* root = BuildNode(node, nullptr, built);
        // Aliasing pointer: keeps the whole scene alive, points at this root.
        root->sourceTemplate = std::shared_ptr<const ObjectTemplate>(scene, &node);
        sceneRoots.push_back(root);
    }
    AttachTemplateComponents(built, TemplateContext(std::move(sceneRoots), true));
    EndBatch();
    FireScene(false, activeScene);
}

World::HookId World::AddSceneUnloadedListener(std::function<void(const SceneInfo&)> listener) {
    sceneListeners.push_back(SceneListener{nextHookId, true, std::move(listener)});
    return nextHookId++;
}

World::HookId World::AddSceneLoadedListener(std::function<void(const SceneInfo&)> listener) {
    sceneListeners.push_back(SceneListener{nextHookId, false, std::move(listener)});
    return nextHookId++;
}

void World::RemoveSceneListener(HookId id) {
    std::erase_if(sceneListeners, [id](const SceneListener& l) { return l.id == id; });
}

// Working on a snapshot means a listener removed during the pass may still be called, and one
// added waits for the next event.
void World::FireScene(bool unloaded, const SceneInfo& scene) {
    std::vector<SceneListener> copy = sceneListeners;  // listeners may (un)subscribe while called
    for (const SceneListener& l : copy) {
        if (l.unloaded == unloaded && l.listener) l.listener(scene);
    }
}

}  // namespace tumbla
