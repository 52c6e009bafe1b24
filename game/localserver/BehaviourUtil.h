#pragma once
// The local server's frame/pause/quit hook: static handler lists that the
// one hook object invokes when the engine tells it the app paused, resumed,
// quits or stepped a frame.
//
// Create() (ShadowServerManager::InitServer) makes the hook object and,
// when a World is current, a scene object "ShadowServerHook" (kept across
// scene loads) whose component forwards the engine's frame, pause and quit
// notifications to it: from the server's start on, not only once a scene
// has loaded. The entry points can also be called directly (tests). The
// handler lists are static, so subscriptions made before the object exists
// take effect once it does.
//
// Subscribing and unsubscribing are safe from any thread (one lock around
// the lists); handlers run on the caller of the entry point (main thread),
// from a snapshot, so a handler may unsubscribe itself or others.

#include <cstdint>
#include <functional>
#include <memory>

namespace tumbla::ShadowServer {

class BehaviourUtil {
public:
    using PauseHandler = std::function<void(bool paused)>;
    using Handler = std::function<void()>;
    using SubscriptionId = std::uint64_t;  // 0 is never issued
    static constexpr const char* kHookObjectName = "ShadowServerHook";

    static SubscriptionId AddApplicationPause(PauseHandler handler);
    static void RemoveApplicationPause(SubscriptionId id);
    static SubscriptionId AddApplicationQuit(Handler handler);
    static void RemoveApplicationQuit(SubscriptionId id);
    static SubscriptionId AddUpdate(Handler handler);
    static void RemoveUpdate(SubscriptionId id);

    // Creates the hook object when none exists (ShadowServerManager::InitServer),
    // and the forwarding scene object when the current World has none; a
    // second call keeps the first ones. Returns the one instance.
    static BehaviourUtil& Create();
    // The hook object, or nullptr before Create.
    static BehaviourUtil* instance();
    // Destroys the hook object; the handler lists stay.
    static void Destroy();

    // Engine notifications (main thread).
    void Update();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // Drops the hook object and every handler (tests).
    static void ResetForTests();

private:
    BehaviourUtil() = default;
};

}  // namespace tumbla::ShadowServer
