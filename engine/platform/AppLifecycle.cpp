/*
 * Keeps pause and quit listeners in one sorted list and calls them in turn. Add places a listener
 * by order and id; SetPaused and Quit change their flag and then call Notify, whose walk copes
 * with listeners that edit the list.
 */
#include "engine/platform/AppLifecycle.h"

#include <algorithm>

namespace tumbla {

// The new id is the highest so far, so it lands last among equal orders. With orders 0 and 10
// stored under ids 1 and 2, a new order 0 gets id 3 and goes between them.
AppLifecycle::ListenerId AppLifecycle::Add(Listener listener) {
    listener.id = nextId++;
    auto at = std::upper_bound(listeners.begin(), listeners.end(), listener,
                               [](const Listener& a, const Listener& b) {
                                   return a.order < b.order || (a.order == b.order && a.id < b.id);
                               });
    const ListenerId id = listener.id;
    listeners.insert(at, std::move(listener));
    return id;
}

AppLifecycle::ListenerId AppLifecycle::AddPauseListener(int order, PauseListener listener) {
    // Add overwrites the 0 with a real id; the empty quit callback makes Quit pass this entry by.
    return Add({0, order, std::move(listener), nullptr});
}

AppLifecycle::ListenerId AppLifecycle::AddQuitListener(int order, QuitListener listener) {
    return Add({0, order, nullptr, std::move(listener)});
}

bool AppLifecycle::Remove(ListenerId id) {
    auto it =
        std::find_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners.end()) return false;
    listeners.erase(it);
    return true;
}

// Walks a snapshot of the ids so listeners may change the list; each one is
// looked up again right before its call.
template <typename Call>
void AppLifecycle::Notify(Call call) {
    std::vector<ListenerId> ids;
    ids.reserve(listeners.size());
    for (const auto& l : listeners) ids.push_back(l.id);
    for (ListenerId id : ids) {
        auto it =
            std::find_if(listeners.begin(), listeners.end(), [id](const Listener& l) { return l.id == id; });
        if (it == listeners.end()) continue;
        // Copied: the listener may remove itself while it runs.
        Listener current = *it;
        call(current);
    }
}

void AppLifecycle::SetPaused(bool value) {
    if (paused == value) return;
    // Set before notifying, so a listener that asks IsPaused() sees the new value.
    paused = value;
    Notify([value](const Listener& l) {
        if (l.onPause) l.onPause(value);
    });
}

void AppLifecycle::Quit() {
    if (quit) return;
    // Set first, so a listener that calls Quit() again returns at once instead of starting a
    // second walk.
    quit = true;
    Notify([](const Listener& l) {
        if (l.onQuit) l.onQuit();
    });
}

}  // namespace tumbla
