#pragma once
// The World owns every scene object, the clock, the routines and the scenes,
// and runs one frame at a time.
//
// Frame order (World::Frame(dt)); fixed, other modules rely on it:
//   1. Time: frameCount+1, deltaTime = dt * timeScale, unscaledDeltaTime = dt.
//   2. Frame pollers in registration order; the main-thread queue drain is
//      always first (then e.g. the HTTP client's Poll).
//   3. Scene loading: async loads advance; an allowed activation destroys the
//      old scene's objects (OnDisable/OnDestroy), fires scene-unloaded,
//      creates the new scene (Awake/OnEnable) and fires scene-loaded.
//   4. Start of every component enabled since the last start phase (repeated
//      until none is left, so components added inside Start start too).
//   5. Fixed steps: accumulator += deltaTime; while >= fixedDeltaTime (at most
//      maxFixedStepsPerFrame; excess is dropped): FixedUpdate of every started
//      component, then each fixed-step hook's step (physics), then each hook's
//      deliver (collision/trigger hooks).
//   6. Update of every started, active and enabled component, in start order.
//   7. Routines whose wait is over.
//   8. LateUpdate, in start order.
//   9. Destroy sweep: objects and components passed to Destroy this frame are
//      removed (OnDisable, OnDestroy), children with their parents. Their
//      handles resolve to nullptr from here on.
// The app host then renders and presents through the platform backend.
//
// Objects and components created during a frame get Awake/OnEnable at once
// and Start/Update from the next frame. Handles stay valid until the sweep.
// There is one current world (World::Current()), set by the newest live World.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace tumbla {

struct ObjectTemplate;
struct SceneTemplate;

struct SceneInfo {
    int id = 0;
    std::string name;
};

// A scene switch in flight, shared between the World and whoever asked.
class SceneLoadOperation {
public:
    // 0 while the file is read, 0.9 once ready and held back, 1 when done.
    float Progress() const { return progress; }
    bool IsDone() const { return done; }
    // False when the scene could not be read (the old scene stays).
    bool Succeeded() const { return succeeded; }
    const std::string& SceneName() const { return sceneName; }
    // While false, the loaded scene waits at progress 0.9 and does not replace the current one.
    bool allowSceneActivation = true;
    // Runs once the load is done (at once if it already is). Main thread.
    void OnCompleted(std::function<void(const SceneLoadOperation&)> callback);

private:
    friend class World;
    struct Pending;
    std::string sceneName;
    float progress = 0.0f;
    bool done = false;
    bool succeeded = false;
    bool synchronous = false;
    std::shared_ptr<Pending> pending;
    std::vector<std::function<void(const SceneLoadOperation&)>> completed;
};

enum class ContactKind { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };

class World {
public:
    static constexpr int kDontDestroyOnLoadScene = -1;
    using HookId = int;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The newest live World, or nullptr.
    static World* Current();

    TimeState time;

    // --- objects ---
    // A new active object (in the active scene, or under `parent`).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    GameObject* Resolve(ObjectHandle handle) const;
    // Deferred to the sweep at the end of the frame; children go too.
    void Destroy(ObjectHandle handle);
    void Destroy(GameObject& object) { Destroy(object.Handle()); }
    void Destroy(Component& component);
    // Moves the object's tree root out of the active scene so scene loads keep it.
    void DontDestroyOnLoad(GameObject& object);
    // A path "Root/Child" from a root, or else the first active object with that name.
    GameObject* Find(std::string_view nameOrPath) const;
    size_t ObjectCount() const { return liveObjects; }
    const std::vector<Transform*>& RootTransforms() const { return roots; }
    std::vector<Transform*>& RootTransformsMutable() { return roots; }

    // Every component of type T in tree order (roots in order, depth first).
    template <class T>
    void FindComponents(std::vector<T*>& out, IncludeInactive inactive = IncludeInactive::No) const {
        for (Transform* root : roots) root->Owner().GetComponentsInChildren<T>(out, inactive);
    }
    template <class T>
    T* FindFirstComponent(IncludeInactive inactive = IncludeInactive::No) const {
        for (Transform* root : roots) {
            if (T* t = root->Owner().GetComponentInChildren<T>(inactive)) return t;
        }
        return nullptr;
    }

    // --- templates (Template.h) ---
    // Builds the template's tree under `parent` (nullptr: a root of the active
    // scene). Awake/OnEnable run after the whole tree exists. nullptr if the
    // template is null.
    GameObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent = nullptr);
    // A copy of a live object: rebuilt from the template it came from (if any,
    // taking the original's name, active flag and local pose) or else copied
    // node by node with copyable registered components. See Template.h.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);

    // --- scenes ---
    const SceneInfo& ActiveScene() const { return activeScene; }
    // Scene "<name>" is the resource "scenes/<name>" (Template.h). The file is
    // read on a worker thread; the switch happens in a later frame's step 3.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name);
    // Same, but read and switched at the next frame's step 3 in one go.
    std::shared_ptr<SceneLoadOperation> LoadScene(std::string name);
    // Builds a scene from a parsed template right now, replacing the active
    // one (not allowed inside a frame). For tests and tools.
    void ActivateScene(const std::shared_ptr<const SceneTemplate>& scene);
    HookId AddSceneUnloadedListener(std::function<void(const SceneInfo&)> listener);
    HookId AddSceneLoadedListener(std::function<void(const SceneInfo&)> listener);
    void RemoveSceneListener(HookId id);

    // --- frame ---
    void Frame(float dt);
    bool InFrame() const { return inFrame; }
    // OnApplicationPause(paused) / OnApplicationQuit to every awoken live
    // component, in creation order. Called by the app host, between frames.
    void DeliverApplicationPause(bool paused);
    void DeliverApplicationQuit();
    // Calls the contact hook on every active and enabled component of `self`.
    // For the physics module's deliver step.
    void DispatchContact(ContactKind kind, ObjectHandle self, ObjectHandle other, const CollisionInfo& info);

    // --- extension points ---
    // Runs every frame at step 2 (main thread).
    HookId AddFramePoller(std::function<void()> poll);
    // `step(fixedDeltaTime)` after FixedUpdate of each fixed step, then `deliver()`.
    HookId AddFixedStepHook(std::function<void(float)> step, std::function<void()> deliver);
    void RemoveHook(HookId id);
    MainThreadQueue& MainQueue() { return mainQueue; }
    RoutineScheduler& Routines() { return routines; }
    // One T per world (a module's scene-wide system, e.g. the physics scene),
    // made with T(World&) on first use. Services die with the world, after
    // its objects and their components, so a component's destructor may still
    // reach a service it kept a pointer to.
    template <class T>
    T& Service() {
        if (T* existing = FindService<T>()) return *existing;
        auto made = std::make_shared<T>(*this);
        T& ref = *made;
        services.push_back({&typeid(T), std::move(made)});
        return ref;
    }
    template <class T>
    T* FindService() const {
        for (const auto& s : services) {
            if (*s.first == typeid(T)) return static_cast<T*>(s.second.get());
        }
        return nullptr;
    }

    // Internal, used by GameObject/Transform/Component/templates.
    bool Reparent(GameObject& object, GameObject* newParent, ParentMode mode);
    void SetActive(GameObject& object, bool value);
    void SetComponentEnabled(Component& component, bool value);
    Component& AttachComponent(GameObject& object, std::unique_ptr<Component> component);
    // While a batch is open, Awake/OnEnable of new components wait for EndBatch.
    void BeginBatch() { ++batchDepth; }
    void EndBatch();

private:
    struct Slot {
        std::unique_ptr<GameObject> object;
        uint32_t generation = 1;
    };
    struct Hook {
        HookId id;
        std::function<void()> poll;
        std::function<void(float)> step;
        std::function<void()> deliver;
    };
    struct SceneListener {
        HookId id;
        bool unloaded;
        std::function<void(const SceneInfo&)> listener;
    };

    void RefreshComponent(Component& c);
    void RefreshSubtree(GameObject& object);
    void RunStartPhase();
    void RunFixedSteps();
    void Sweep();
    void DestroyNow(std::vector<GameObject*>& subtreeRoots);
    void PollSceneLoads();
    void SwitchScene(const std::shared_ptr<const SceneTemplate>& scene);
    static void Complete(SceneLoadOperation& op, bool succeeded);
    void FireScene(bool unloaded, const SceneInfo& scene);
    std::vector<Component*> LiveComponentsInCreationOrder() const;
    using Built = std::vector<std::pair<GameObject*, const ObjectTemplate*>>;
    GameObject* BuildNode(const ObjectTemplate& tmpl, Transform* parent, Built& built);
    void AttachTemplateComponents(const Built& built, const class TemplateContext& context);
    GameObject* CopyNode(const GameObject& original, Transform* parent);

    World* previousWorld = nullptr;
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    size_t liveObjects = 0;
    std::vector<Transform*> roots;
    std::vector<Component*> started;       // update order
    std::vector<Component*> startPending;  // enabled, waiting for Start
    std::vector<Component*> batchPending;  // added inside a batch
    std::vector<ObjectHandle> destroyQueue;
    std::vector<ComponentRef<Component>> componentDestroyQueue;
    int batchDepth = 0;
    bool inFrame = false;
    bool sweepNeeded = false;
    RoutineScheduler routines;
    MainThreadQueue mainQueue;
    std::deque<Hook> hooks;  // deque: a hook may add hooks while it runs
    HookId nextHookId = 1;
    SceneInfo activeScene{1, ""};
    int nextSceneId = 2;
    std::vector<std::shared_ptr<SceneLoadOperation>> loads;
    std::vector<SceneListener> sceneListeners;
    std::vector<std::pair<const std::type_info*, std::shared_ptr<void>>> services;
};

}  // namespace tumbla
