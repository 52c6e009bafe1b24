/*
 * Keeps chains of handlers in one process-wide map from event id to vector and calls them
 * synchronously when an id is posted. A subscription and its handler share a tag: the subscription
 * owns it and the handler watches it weakly, so releasing the tag silences the handler even in a
 * chain copied earlier. Handlers whose subscriber is gone are pruned lazily, when their id is next
 * posted or queried. There is no locking around the map.
 */
#include "game/core/EventCenter.h"

#include <algorithm>

namespace tumbla {

// Moving the tag leaves `other.tag` null, so the destructor of `other` finds nothing to remove and
// the handler stays registered.
EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : eventKey(other.eventKey), tag(std::move(other.tag)) {}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
    if (this != &other) {
        // Removes the handler held so far first; overwriting the tag alone would silence it but
        // leave a dead entry in the chain until the next DropGone.
        Reset();
        eventKey = other.eventKey;
        tag = std::move(other.tag);
    }
    return *this;
}

void EventSubscription::Reset() {
    if (!tag) return;
    // Equality compares target and method name, so a delegate without a callable is enough to find
    // the entry. It must be made before the tag is released, while the address can still be read
    // from it.
    const NotificationDelegate identity = NotificationDelegate::Make(tag.get(), "subscription", nullptr);
    // The handler checks the tag, so a dispatch that already captured it skips it.
    tag.reset();
    EventCenter::RemoveListener(eventKey, identity);
}

std::map<int32_t, std::vector<NotificationDelegate>>& EventCenter::Listeners() {
    static std::map<int32_t, std::vector<NotificationDelegate>> eventListeners;
    return eventListeners;
}

void EventCenter::AddListener(int32_t eventKey, NotificationDelegate listener) {
    Listeners()[eventKey].push_back(std::move(listener));
}

void EventCenter::RemoveListener(int32_t eventKey, const NotificationDelegate& listener) {
    auto& all = Listeners();
    auto it = all.find(eventKey);
    if (it == all.end()) return;
    auto& chain = it->second;
    // Walks from the back: with the chain [A, B, A], removing A erases index 2 and leaves [A, B].
    // The test comes before the decrement, so the unsigned index stops at 0 without wrapping.
    for (auto i = chain.size(); i-- > 0;) {
        if (chain[i] == listener) {
            chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // HasEventListener counts map entries, not handlers, so an empty chain must not stay behind.
    if (chain.empty()) all.erase(it);
}

void EventCenter::RemoveListener(int32_t eventKey) {
    Listeners().erase(eventKey);
}

EventSubscription EventCenter::Subscribe(int32_t eventKey, std::function<void(const EventPayload&)> fn) {
    EventSubscription s;
    s.eventKey = eventKey;
    s.tag = std::make_shared<int>(0);
    NotificationDelegate d = NotificationDelegate::Make(s.tag.get(), "subscription", std::move(fn));
    // The capture has to be weak: a shared one would keep the tag alive from inside the map, and
    // the handler would outlast its subscription.
    d.alive = [weak = std::weak_ptr<int>(s.tag)] { return !weak.expired(); };
    AddListener(eventKey, std::move(d));
    return s;
}

void EventCenter::DropGone(int32_t eventKey) {
    auto& all = Listeners();
    auto it = all.find(eventKey);
    if (it == all.end()) return;
    // The remaining handlers keep their order. A delegate with no `alive` check counts as alive
    // and stays until it is removed explicitly.
    std::erase_if(it->second, [](const NotificationDelegate& d) { return !d.Alive(); });
    if (it->second.empty()) all.erase(it);
}

void EventCenter::PostDispatchEvent(int32_t eventKey) {
    PostDispatchEvent(eventKey, EventPayload{});
}

void EventCenter::PostDispatchEvent(int32_t eventKey, const EventPayload& content) {
    DropGone(eventKey);
    auto& all = Listeners();
    auto it = all.find(eventKey);
    if (it == all.end()) return;
    // A copy: handlers may subscribe or unsubscribe while we walk. Each
    // handler checks that its subscriber still exists before it runs.
    const std::vector<NotificationDelegate> chain = it->second;
    for (const auto& handler : chain) handler(content);
}

bool EventCenter::HasEventListener(int32_t eventKey) {
    DropGone(eventKey);
    return Listeners().count(eventKey) != 0;
}

void EventCenter::ResetForTests() {
    Listeners().clear();
}

}  // namespace tumbla
