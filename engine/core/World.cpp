/*
 * Runs the object and component lifecycle and the per-frame loop. Objects live in slots addressed
 * by index plus generation, while the tree, started, startPending and batchPending hold raw
 * pointers, so DestroyNow purges these before it frees a slot. SetActive, Reparent,
 * AttachComponent and EndBatch lead to RefreshComponent, which compares the wanted state with
 * enableDelivered and calls Awake, OnEnable or OnDisable at once. Newly enabled components pass
 * through startPending into started, the list the frame phases walk. Destroy only queues; Sweep
 * removes after LateUpdate, so a hook can destroy its own object without freeing it under the
 * running loop.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/base/EngineLog.h"

namespace tumbla {

namespace {
World* currentWorld = nullptr;
// Global, so a ComponentRef can never match a component of a later World.
uint64_t nextComponentId = 1;
// Slot generations come from one process-wide counter, so a handle kept from
// an earlier World (or an earlier life of the slot) never matches a new object.
uint32_t nextGeneration = 1;
// Zero is never handed out: when the 32-bit counter wraps around to 0, it restarts at 1.
uint32_t NewGeneration() {
    if (nextGeneration == 0) nextGeneration = 1;
    return nextGeneration++;
}

void Warn(const std::string& line) { EngineLog::Write(LogSeverity::Warning, "[World] " + line); }
}  // namespace

// Resolves against the current world only. Because generations are unique across worlds, a handle
// from another world yields nullptr here instead of an unrelated object.
GameObject* ObjectHandle::Get() const { return currentWorld ? currentWorld->Resolve(*this) : nullptr; }

World::World() : previousWorld(currentWorld) {
    currentWorld = this;
    // Registered first, so it takes hook id 1 and drains the main-thread queue before other
    // pollers run.
    hooks.push_back(Hook{nextHookId++, [this] { mainQueue.Drain(); }, nullptr, nullptr});
}

World::~World() {
    // Tear down without hooks: OnDestroy at shutdown would run against a half-dead world.
    routines.StopAll();
    // Marked before anything is freed, so a destructor that calls back into Destroy or
    // RefreshComponent for one of these components returns early.
    for (Slot& s : slots) {
        if (s.object) {
            for (auto& c : s.object->components) c->destroyed = true;
        }
    }
    // These lists hold raw pointers into the objects, so they are emptied before slots.clear()
    // frees them.
    started.clear();
    startPending.clear();
    batchPending.clear();
    roots.clear();
    slots.clear();
    // Newest first: a service may use one made before it.
    while (!services.empty()) services.pop_back();
    // A world that is not the current one leaves the pointer alone when it dies.
    if (currentWorld == this) currentWorld = previousWorld;
}

World* World::Current() { return currentWorld; }

GameObject& World::CreateObject(std::string name, Transform* parent) {
    uint32_t index;
    // A reused slot already got its new generation when DestroyNow freed it, so only a brand-new
    // slot needs one here.
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
        slots.back().generation = NewGeneration();
    }
    Slot& slot = slots[index];
    slot.object.reset(new GameObject(*this, ObjectHandle{index, slot.generation}, std::move(name)));
    GameObject& object = *slot.object;
    object.sceneId = activeScene.id;
    ++liveObjects;
    // Each object starts as a root, because Reparent expects to find it in some list. If Reparent
    // refuses, as for a parent being destroyed, the object stays a root. If it succeeds, the
    // object also takes over the parent's scene id.
    roots.push_back(&object.transform);
    if (parent) Reparent(object, &parent->Owner(), ParentMode::KeepLocalPose);
    return object;
}

// The generation check rejects stale handles. For example, if slot 3 had generation 7 and was
// reused with generation 12, the handle {3, 7} gives nullptr.
GameObject* World::Resolve(ObjectHandle handle) const {
    if (handle.index >= slots.size()) return nullptr;
    const Slot& s = slots[handle.index];
    return s.generation == handle.generation ? s.object.get() : nullptr;
}

// Repeated requests and stale handles are ignored, so a handle is queued at most once per object.
void World::Destroy(ObjectHandle handle) {
    GameObject* object = Resolve(handle);
    if (!object || object->destroyRequested) return;
    object->destroyRequested = true;
    destroyQueue.push_back(handle);
}

void World::Destroy(Component& component) {
    if (component.destroyRequested || component.destroyed) return;
    component.destroyRequested = true;
    // Queued as a reference, not a raw pointer, so Sweep can notice that the component has gone in
    // the meantime.
    componentDestroyQueue.push_back(ComponentRef<Component>::From(&component));
}

void World::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.transform.Root().Owner();
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->sceneId = kDontDestroyOnLoadScene;
        for (Transform* c : o->transform.children) stack.push_back(&c->Owner());
    }
}

GameObject* World::Find(std::string_view nameOrPath) const {
    // Any slash selects path lookup, which also finds inactive objects. "/Menu" becomes root
    // "Menu" with an empty rest, which is the root itself. When several roots share the name, the
    // next one is tried if the rest of the path is missing.
    if (nameOrPath.find('/') != std::string_view::npos) {
        std::string_view path = nameOrPath;
        if (path.front() == '/') path.remove_prefix(1);
        size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (Transform* root : roots) {
            if (root->Owner().name != rootName) continue;
            if (Transform* t = root->Find(rest)) return &t->Owner();
        }
        return nullptr;
    }
    // Roots and children are pushed in reverse so that they pop in sibling order, giving a
    // depth-first, parent-first search.
    std::vector<Transform*> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        // Skipping an inactive object skips its whole subtree, since nothing below it can be
        // active.
        if (!t->Owner().activeInHierarchy) continue;
        if (t->Owner().name == nameOrPath) return &t->Owner();
        for (auto it = t->children.rbegin(); it != t->children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

// --- tree and lifecycle ---

bool World::Reparent(GameObject& object, GameObject* newParent, ParentMode mode) {
    if (object.destroying || (newParent && newParent->destroying)) {
        Warn("re-parenting refused: object '" + object.name + "' is being destroyed");
        return false;
    }
    // IsChildOf is true for the object itself too, so parenting an object to itself is refused
    // here as well.
    if (newParent && newParent->transform.IsChildOf(object.transform)) {
        EngineLog::Write(LogSeverity::Error, "[World] re-parenting refused: '" + newParent->name +
                                                 "' is '" + object.name + "' or below it");
        return false;
    }
    Transform& t = object.transform;
    Transform* target = newParent ? &newParent->transform : nullptr;
    if (t.parent == target) return true;
    // The world pose must be read before the links change, because it is computed by walking up
    // the old parents.
    glm::vec3 worldPos = t.Position();
    glm::quat worldRot = t.Rotation();
    glm::vec3 worldScale = t.LossyScale();

    std::vector<Transform*>& from = t.parent ? t.parent->children : roots;
    from.erase(std::find(from.begin(), from.end(), &t));
    t.parent = target;
    (target ? target->children : roots).push_back(&t);

    // The whole subtree follows its new parent's scene, including the persistent one. An object
    // that becomes a root keeps the scene id it had.
    if (newParent && newParent->sceneId != object.sceneId) {
        std::vector<GameObject*> stack{&object};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            o->sceneId = newParent->sceneId;
            for (Transform* c : o->transform.children) stack.push_back(&c->Owner());
        }
    }
    if (mode == ParentMode::KeepWorldPose) {
        t.SetPosition(worldPos);
        t.SetRotation(worldRot);
        glm::vec3 parentScale = target ? target->LossyScale() : glm::vec3(1.0f);
        // Divides out the new parent's scale per axis: world scale 2 under a parent scale of 4
        // gives local scale 0.5. An axis where the parent scale is 0 cannot be preserved and
        // becomes 0.
        for (int i = 0; i < 3; ++i) t.localScale[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : 0.0f;
    }
    // Runs last, since it may call OnEnable or OnDisable, and those hooks should see the finished
    // links and pose.
    RefreshSubtree(object);
    return true;
}

void World::SetActive(GameObject& object, bool value) {
    if (object.activeSelf == value) return;
    object.activeSelf = value;
    RefreshSubtree(object);
}

void World::RefreshSubtree(GameObject& object) {
    if (object.transform.children.empty()) {  // common case (pooled items): no walk, no allocation
        Transform* p = object.transform.parent;
        bool want = object.activeSelf && (!p || p->Owner().activeInHierarchy);
        if (want == object.activeInHierarchy) return;
        object.activeInHierarchy = want;
        // Loops by index and re-reads the size, because a hook may add components to this object
        // and invalidate iterators.
        for (size_t i = 0; i < object.components.size(); ++i) RefreshComponent(*object.components[i]);
        return;
    }
    // Flags first for the whole subtree, hooks after: a hook then sees a
    // consistent tree, and may change it without breaking this walk.
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        Transform* p = o->transform.parent;
        // Reads the parent's flag, which is already up to date because parents are popped before
        // their children.
        bool want = o->activeSelf && (!p || p->Owner().activeInHierarchy);
        if (want == o->activeInHierarchy) continue;  // unchanged here means unchanged below
        o->activeInHierarchy = want;
        changed.push_back(o);
        for (auto it = o->transform.children.rbegin(); it != o->transform.children.rend(); ++it) {
            stack.push_back(&(*it)->Owner());
        }
    }
    for (GameObject* o : changed) {
        // If an earlier hook changed the tree again, RefreshComponent still acts on the current
        // flags, so a stale entry in the changed list delivers nothing wrong.
        for (size_t i = 0; i < o->components.size(); ++i) RefreshComponent(*o->components[i]);
    }
}

void World::SetComponentEnabled(Component& component, bool value) {
    if (component.enabled == value) return;
    component.enabled = value;
    RefreshComponent(component);
}

Component& World::AttachComponent(GameObject& object, std::unique_ptr<Component> component) {
    assert(component && "AddComponent needs a component");
    Component& c = *component;
    // Owner and id are set before RefreshComponent, which reads the owner and may run Awake
    // straight away.
    c.owner = &object;
    c.id = nextComponentId++;
    object.components.push_back(std::move(component));
    if (batchDepth > 0) {
        batchPending.push_back(&c);
    } else {
        RefreshComponent(c);
    }
    return c;
}

void World::EndBatch() {
    assert(batchDepth > 0 && "EndBatch without BeginBatch");
    // Only the outermost EndBatch delivers; with two open batches the first call just lowers the
    // depth to 1.
    if (--batchDepth > 0) return;
    std::vector<Component*> pending;
    // Swapped out first, because an Awake or OnEnable may open a batch of its own and append to
    // batchPending.
    pending.swap(batchPending);
    for (Component* c : pending) RefreshComponent(*c);
}

// Brings one component in line with its current flags, and does nothing if it already is. Awake
// needs an active object but not an enabled component, so a disabled component on an active object
// gets Awake without OnEnable. An open batch holds back only components that have not had Awake
// yet.
void World::RefreshComponent(Component& c) {
    if (c.destroyed || (batchDepth > 0 && !c.awoken)) return;
    GameObject& o = *c.owner;
    if (o.destroying) return;
    if (!c.awoken) {
        if (!o.activeInHierarchy) return;
        // Set before the call, so a nested refresh from inside Awake cannot run it twice.
        c.awoken = true;
        c.Awake();
    }
    // Computed after Awake, which may have disabled the component or deactivated its object.
    bool want = o.activeInHierarchy && c.enabled && !c.destroyed && !o.destroying;
    if (want == c.enableDelivered) return;
    // Recorded before the hook runs, so a nested change inside OnEnable or OnDisable compares
    // against the new state.
    c.enableDelivered = want;
    if (want) {
        // startQueued prevents a second entry when a component is disabled and enabled again
        // before its Start.
        if (!c.started && !c.startQueued) {
            c.startQueued = true;
            startPending.push_back(&c);
        }
        c.OnEnable();
    } else {
        routines.StopAllFor(c);
        c.OnDisable();
    }
}

// --- frame ---

void World::Frame(float dt) {
    assert(!inFrame && "World::Frame called from inside a frame");
    // Written as a negated comparison so that NaN is turned into 0 along with negative values.
    if (!(dt >= 0.0f)) dt = 0.0f;
    inFrame = true;
    time.frameCount += 1;
    time.unscaledDeltaTime = dt;
    // With dt 0.02 and timeScale 0.5, deltaTime is 0.01 while unscaledDeltaTime stays 0.02.
    time.deltaTime = dt * time.timeScale;
    time.realtimeSinceStartup += dt;
    time.time += time.deltaTime;

    // The size is re-read each turn, so a poller added by another poller already runs this frame.
    // Removed hooks have id 0 and are skipped.
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].id != 0 && hooks[i].poll) hooks[i].poll();
    }
    PollSceneLoads();
    RunStartPhase();
    RunFixedSteps();
    // Taken once, so Update and LateUpdate cover the same range of the list.
    const size_t count = started.size();
    for (size_t i = 0; i < count; ++i) {
        // Checked right before each call, so a component disabled by an earlier Update is skipped
        // in this same frame.
        if (started[i]->enableDelivered) started[i]->Update();
    }
    routines.Tick(time.time, time.realtimeSinceStartup);
    for (size_t i = 0; i < count; ++i) {
        if (started[i]->enableDelivered) started[i]->LateUpdate();
    }
    Sweep();
    std::erase_if(hooks, [](const Hook& h) { return h.id == 0; });
    inFrame = false;
}

void World::RunStartPhase() {
    // Components enabled inside a Start go into a fresh startPending and are handled in the next
    // round. After 32 rounds the remainder waits for the next frame, which bounds an endless
    // chain.
    for (int round = 0; round < 32 && !startPending.empty(); ++round) {
        std::vector<Component*> batch;
        batch.swap(startPending);
        for (Component* c : batch) {
            // Cleared even when the component is skipped below, so one that is disabled now can be
            // queued again on its next enable.
            c->startQueued = false;
            if (c->destroyed || c->started || !c->enableDelivered) continue;
            c->started = true;
            started.push_back(c);
            c->Start();
        }
    }
}

// With a fixed step of 0.02 and a frame of 0.05, two steps run and about 0.01 carries over to the
// next frame. The step length is read once, so changing it inside a step takes effect next frame.
void World::RunFixedSteps() {
    const float fixed = time.fixedDeltaTime;
    const float frameDelta = time.deltaTime;
    time.fixedAccumulator += frameDelta;
    int steps = 0;
    // 1e-7 s of slack so a frame of exactly one fixed step always runs it.
    while (time.fixedAccumulator + 1e-7 >= fixed) {
        // Another step is due but the cap is reached, so the backlog is dropped instead of growing
        // from frame to frame.
        if (steps == time.maxFixedStepsPerFrame) {
            time.fixedAccumulator = 0.0;
            break;
        }
        time.fixedAccumulator -= fixed;
        ++steps;
        time.inFixedStep = true;
        // FixedUpdate and the hooks see the step length as deltaTime; the frame's value is put
        // back after the loop.
        time.deltaTime = fixed;
        const size_t count = started.size();
        for (size_t i = 0; i < count; ++i) {
            if (started[i]->enableDelivered) started[i]->FixedUpdate();
        }
        for (size_t i = 0; i < hooks.size(); ++i) {
            if (hooks[i].id != 0 && hooks[i].step) hooks[i].step(fixed);
        }
        // A separate pass, so every step hook has finished before the first deliver runs.
        for (size_t i = 0; i < hooks.size(); ++i) {
            if (hooks[i].id != 0 && hooks[i].deliver) hooks[i].deliver();
        }
        time.fixedTime += fixed;
    }
    // The slack can let a step run slightly early and leave a tiny negative remainder.
    if (time.fixedAccumulator < 0.0) time.fixedAccumulator = 0.0;
    time.inFixedStep = false;
    time.deltaTime = frameDelta;
}

void World::Sweep() {
    // Each round handles what was queued so far; requests made by OnDisable or OnDestroy are
    // picked up by a later round, up to 16.
    for (int round = 0; round < 16; ++round) {
        if (destroyQueue.empty() && componentDestroyQueue.empty()) break;
        std::vector<ComponentRef<Component>> components;
        components.swap(componentDestroyQueue);
        std::vector<Component*> removed;
        for (const auto& ref : components) {
            Component* c = ref.Get();
            // Components of an object that is itself due for destruction are left to DestroyNow,
            // so their hooks run once, together with the object's.
            if (!c || c->destroyed || c->owner->destroyRequested) continue;
            if (c->enableDelivered) {
                c->enableDelivered = false;
                routines.StopAllFor(*c);
                c->OnDisable();
            }
            // OnDestroy is paired with Awake: a component that never woke gets neither.
            if (c->awoken) c->OnDestroy();
            // Stopped again because OnDestroy may have started new routines.
            routines.StopAllFor(*c);
            c->destroyed = true;
            removed.push_back(c);
        }
        if (!removed.empty()) {
            auto dead = [](Component* c) { return c->destroyed; };
            // The raw pointers must leave these lists before the erase below frees the components.
            std::erase_if(started, dead);
            std::erase_if(startPending, dead);
            for (Component* c : removed) {
                auto& list = c->owner->components;
                list.erase(std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }));
            }
        }
        std::vector<ObjectHandle> objects;
        objects.swap(destroyQueue);
        std::vector<GameObject*> doomed;
        for (ObjectHandle h : objects) {
            // A handle may be stale by now, for instance when a child was already freed together
            // with its parent.
            if (GameObject* o = Resolve(h)) doomed.push_back(o);
        }
        DestroyNow(doomed);
    }
    if (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        Warn("destroy requests keep coming from OnDestroy; the rest waits for the next frame");
    }
}

// Works in passes over the whole set: mark, OnDisable, OnDestroy, purge lists, unlink, free. Every
// object therefore still exists while any hook runs. Marking comes first because Reparent refuses
// destroying objects, which keeps the subtrees fixed from then on.
void World::DestroyNow(std::vector<GameObject*>& subtreeRoots) {
    std::vector<GameObject*> all;
    for (GameObject* root : subtreeRoots) {
        if (root->destroying) continue;
        std::vector<GameObject*> stack{root};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Overlapping requests, such as a child queued before its parent, add each object only
            // once.
            if (o->destroying) continue;
            o->destroying = true;
            o->destroyRequested = true;
            all.push_back(o);
            for (auto it = o->transform.children.rbegin(); it != o->transform.children.rend(); ++it) {
                stack.push_back(&(*it)->Owner());
            }
        }
    }
    if (all.empty()) return;
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            if (c.destroyed || !c.enableDelivered) continue;
            c.enableDelivered = false;
            routines.StopAllFor(c);
            c.OnDisable();
        }
    }
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->components.size(); ++i) {
            Component& c = *o->components[i];
            if (!c.destroyed && c.awoken) c.OnDestroy();
        }
    }
    for (GameObject* o : all) {
        for (auto& c : o->components) {
            routines.StopAllFor(*c);
            c->destroyed = true;
        }
    }
    auto dead = [](Component* c) { return c->destroyed; };
    std::erase_if(started, dead);
    std::erase_if(startPending, dead);
    std::erase_if(batchPending, dead);
    for (GameObject* o : all) {
        // Reads the parent's destroying flag, so unlinking must finish for all objects before the
        // next pass frees any.
        Transform* p = o->transform.parent;
        if (p && p->Owner().destroying) continue;  // goes with its parent
        std::vector<Transform*>& list = p ? p->children : roots;
        list.erase(std::find(list.begin(), list.end(), &o->transform));
        o->transform.parent = nullptr;
    }
    for (GameObject* o : all) {
        uint32_t index = o->handle.index;
        Slot& s = slots[index];
        s.object.reset();
        // The new generation invalidates old handles before the slot becomes available for reuse.
        s.generation = NewGeneration();
        freeSlots.push_back(index);
        --liveObjects;
    }
}

std::vector<Component*> World::LiveComponentsInCreationOrder() const {
    std::vector<Component*> out;
    for (const Slot& s : slots) {
        if (!s.object || s.object->destroying) continue;
        for (const auto& c : s.object->components) {
            if (c->awoken && !c->destroyed) out.push_back(c.get());
        }
    }
    // Slot order differs from creation order once slots are reused or components are added later,
    // so the result is sorted by the rising component id.
    std::sort(out.begin(), out.end(), [](Component* a, Component* b) { return a->id < b->id; });
    return out;
}

void World::DeliverApplicationPause(bool paused) {
    bool wasInFrame = inFrame;
    inFrame = true;  // no scene switch may free objects while we walk them
    // Walks a snapshot, so components created by a hook are not visited in this delivery.
    for (Component* c : LiveComponentsInCreationOrder()) c->OnApplicationPause(paused);
    inFrame = wasInFrame;
}

void World::DeliverApplicationQuit() {
    bool wasInFrame = inFrame;
    inFrame = true;
    for (Component* c : LiveComponentsInCreationOrder()) c->OnApplicationQuit();
    inFrame = wasInFrame;
}

void World::DispatchContact(ContactKind kind, ObjectHandle self, ObjectHandle other, const CollisionInfo& info) {
    GameObject* o = Resolve(self);
    if (!o) return;
    for (size_t i = 0; i < o->components.size(); ++i) {
        Component& c = *o->components[i];
        // Checked per component, so one that an earlier contact hook disabled is skipped.
        if (!c.enableDelivered) continue;
        switch (kind) {
            case ContactKind::CollisionEnter: c.OnCollisionEnter(other, info); break;
            case ContactKind::CollisionExit: c.OnCollisionExit(other, info); break;
            case ContactKind::TriggerEnter: c.OnTriggerEnter(other, info); break;
            case ContactKind::TriggerExit: c.OnTriggerExit(other, info); break;
        }
    }
}

World::HookId World::AddFramePoller(std::function<void()> poll) {
    // Takes the current id before the return statement advances it, so the stored and returned ids
    // match.
    hooks.push_back(Hook{nextHookId, std::move(poll), nullptr, nullptr});
    return nextHookId++;
}

World::HookId World::AddFixedStepHook(std::function<void(float)> step, std::function<void()> deliver) {
    hooks.push_back(Hook{nextHookId, nullptr, std::move(step), std::move(deliver)});
    return nextHookId++;
}

void World::RemoveHook(HookId id) {
    for (Hook& h : hooks) {
        // Only marks the entry, because a hook may remove itself while its function is running;
        // the erase waits for the end of the frame.
        if (h.id == id && id != 1) h.id = 0;  // hook 1 is the main-thread queue
    }
    if (!inFrame) std::erase_if(hooks, [](const Hook& h) { return h.id == 0; });
}

}  // namespace tumbla
