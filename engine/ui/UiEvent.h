#pragma once
// A list of listeners with ids, the way widgets expose their events
// (Button::onClick, Slider::onValueChanged, ...).
//
// Invoke() calls a snapshot of the list, so a listener may add or remove
// listeners (its own included) while the event runs; removed listeners that
// have not been reached yet in that run are skipped.

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tumbla {

template <class... Args>
class UiEvent {
public:
    using ListenerId = int;
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    // Listeners are bound at run time to one widget: a copied widget starts with none.
    UiEvent(const UiEvent&) {}
    UiEvent& operator=(const UiEvent& other) {
        if (this != &other) RemoveAllListeners();
        return *this;
    }

    // Returns an id for RemoveListener; ids are never reused by one event.
    ListenerId AddListener(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{nextId++, std::move(listener), true});
        entries.push_back(entry);
        return entry->id;
    }
    // False when no listener has that id.
    bool RemoveListener(ListenerId id) {
        auto it = std::find_if(entries.begin(), entries.end(), [id](const auto& e) { return e->id == id; });
        if (it == entries.end()) return false;
        (*it)->live = false;
        entries.erase(it);
        return true;
    }
    void RemoveAllListeners() {
        for (auto& e : entries) e->live = false;
        entries.clear();
    }
    int ListenerCount() const { return static_cast<int>(entries.size()); }

    void Invoke(Args... args) const {
        const auto snapshot = entries;
        for (const auto& e : snapshot) {
            if (e->live && e->fn) e->fn(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries;
    ListenerId nextId = 1;
};

}  // namespace tumbla
