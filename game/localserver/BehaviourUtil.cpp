/*
 * Keeps the subscriptions and the single hook object in one static hub and runs the handlers on
 * engine notifications. A notification reaches the scene component, which looks up the hook object
 * and calls its entry point; that copies the matching list under the lock and calls the copies
 * after releasing it. The component is made only if a world is current when Create runs.
 */
#include "game/localserver/BehaviourUtil.h"

#include <mutex>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tumbla::ShadowServer {
namespace {

// Forwards the engine's notifications to the one hook object.
class ShadowServerHook : public Component {
public:
    void Update() override {
        // Looked up on each call because Destroy can remove the hook while this component stays in
        // the world; the notification is then dropped.
        if (auto* hook = BehaviourUtil::instance()) hook->Update();
    }
    void OnApplicationPause(bool paused) override {
        if (auto* hook = BehaviourUtil::instance()) hook->OnApplicationPause(paused);
    }
    void OnApplicationQuit() override {
        if (auto* hook = BehaviourUtil::instance()) hook->OnApplicationQuit();
    }
};

template <class F>
struct HandlerList {
    std::vector<std::pair<BehaviourUtil::SubscriptionId, F>> items;
};

struct Hub {
    std::mutex lock;
    BehaviourUtil::SubscriptionId nextId = 1;
    HandlerList<BehaviourUtil::PauseHandler> pause;
    HandlerList<BehaviourUtil::Handler> quit;
    HandlerList<BehaviourUtil::Handler> update;
    std::unique_ptr<BehaviourUtil> instance;
};

Hub& H() {
    static Hub hub;
    return hub;
}

template <class F>
BehaviourUtil::SubscriptionId Add(HandlerList<F>& list, F handler) {
    std::lock_guard<std::mutex> guard(H().lock);
    // One counter serves all three lists: on a fresh hub a pause and then an update subscription
    // get 1 and 2. An id must go back to the Remove of its own kind.
    const auto id = H().nextId++;
    list.items.emplace_back(id, std::move(handler));
    return id;
}

template <class F>
void Remove(HandlerList<F>& list, BehaviourUtil::SubscriptionId id) {
    std::lock_guard<std::mutex> guard(H().lock);
    // An id that is unknown or already removed erases nothing.
    std::erase_if(list.items, [id](const auto& item) { return item.first == id; });
}

// Copies the handlers so they run without the lock: std::mutex is not recursive, and a handler
// that unsubscribed while it was held would deadlock. A handler removed during a round still runs
// in that round.
template <class F>
std::vector<F> Snapshot(const HandlerList<F>& list) {
    std::lock_guard<std::mutex> guard(H().lock);
    std::vector<F> out;
    out.reserve(list.items.size());
    for (const auto& item : list.items) out.push_back(item.second);
    return out;
}

}  // namespace

BehaviourUtil::SubscriptionId BehaviourUtil::AddApplicationPause(PauseHandler handler) {
    return Add(H().pause, std::move(handler));
}
void BehaviourUtil::RemoveApplicationPause(SubscriptionId id) {
    Remove(H().pause, id);
}
BehaviourUtil::SubscriptionId BehaviourUtil::AddApplicationQuit(Handler handler) {
    return Add(H().quit, std::move(handler));
}
void BehaviourUtil::RemoveApplicationQuit(SubscriptionId id) {
    Remove(H().quit, id);
}
BehaviourUtil::SubscriptionId BehaviourUtil::AddUpdate(Handler handler) {
    return Add(H().update, std::move(handler));
}
void BehaviourUtil::RemoveUpdate(SubscriptionId id) {
    Remove(H().update, id);
}

BehaviourUtil& BehaviourUtil::Create() {
    // The constructor is private, which rules out std::make_unique.
    if (!H().instance) H().instance.reset(new BehaviourUtil());
    // The search by name prevents a second forwarding component, which would run every handler
    // twice per notification.
    if (World* world = World::Current(); world && !world->Find(kHookObjectName)) {
        GameObject& object = world->CreateObject(kHookObjectName);
        object.AddComponent<ShadowServerHook>();
        world->DontDestroyOnLoad(object);
    }
    return *H().instance;
}

BehaviourUtil* BehaviourUtil::instance() {
    return H().instance.get();
}

void BehaviourUtil::Destroy() {
    H().instance.reset();
}

void BehaviourUtil::Update() {
    for (auto& f : Snapshot(H().update)) {
        if (f) f();
    }
}

void BehaviourUtil::OnApplicationPause(bool paused) {
    for (auto& f : Snapshot(H().pause)) {
        if (f) f(paused);
    }
}

void BehaviourUtil::OnApplicationQuit() {
    for (auto& f : Snapshot(H().quit)) {
        if (f) f();
    }
}

void BehaviourUtil::ResetForTests() {
    std::lock_guard<std::mutex> guard(H().lock);
    H().pause.items.clear();
    H().quit.items.clear();
    H().update.items.clear();
    H().instance.reset();
}

}  // namespace tumbla::ShadowServer
