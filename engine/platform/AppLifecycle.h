#pragma once
// App-wide pause and quit notifications, in a fixed order.
//
// The frame loop owns one AppLifecycle and calls:
//   SetPaused(true)  when the window is minimised or loses focus,
//   SetPaused(false) when it is restored or regains focus,
//   Quit()           once, when the window closes or QuitSignal fires,
//                    before saving and tearing anything down.
// Listeners run in ascending `order`, ties in the order they were added. The
// engine core forwards these to its components' pause/quit hooks through one
// listener; other engine services (the HTTP client's shutdown, the
// preferences) add their own with a late order so game saves run first.
//
// Main thread only. A listener may add or remove listeners while being
// called: removals take effect at once (a removed listener is not called),
// additions from the next notification on.

#include <cstdint>
#include <functional>
#include <vector>

namespace tumbla {

class AppLifecycle {
public:
    using ListenerId = std::uint64_t;  // 0 is never a valid id
    using PauseListener = std::function<void(bool paused)>;
    using QuitListener = std::function<void()>;

    ListenerId AddPauseListener(int order, PauseListener listener);
    ListenerId AddQuitListener(int order, QuitListener listener);
    // Removes a listener of either kind; false when the id is unknown.
    bool Remove(ListenerId id);

    // Notifies only on a change: a second SetPaused(true) does nothing.
    void SetPaused(bool paused);
    bool IsPaused() const { return paused; }

    // Notifies the quit listeners once; later calls do nothing.
    void Quit();
    bool HasQuit() const { return quit; }

private:
    struct Listener {
        ListenerId id = 0;
        int order = 0;
        PauseListener onPause;
        QuitListener onQuit;
    };
    ListenerId Add(Listener listener);
    template <typename Call>
    void Notify(Call call);

    std::vector<Listener> listeners;  // sorted by (order, id)
    ListenerId nextId = 1;
    bool paused = false;
    bool quit = false;
};

}  // namespace tumbla
