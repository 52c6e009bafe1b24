#include "game/core/EventCenter.h"

namespace tumbla {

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
    for (auto i = chain.size(); i-- > 0;) {
        if (chain[i] == listener) {
            chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (chain.empty()) all.erase(it);
}

void EventCenter::RemoveListener(int32_t eventKey) {
    Listeners().erase(eventKey);
}

void EventCenter::PostDispatchEvent(int32_t eventKey) {
    PostDispatchEvent(eventKey, EventPayload{});
}

void EventCenter::PostDispatchEvent(int32_t eventKey, const EventPayload& content) {
    auto& all = Listeners();
    auto it = all.find(eventKey);
    if (it == all.end()) return;
    // A copy: handlers may subscribe or unsubscribe while we walk.
    const std::vector<NotificationDelegate> chain = it->second;
    for (const auto& handler : chain) handler(content);
}

bool EventCenter::HasEventListener(int32_t eventKey) {
    return Listeners().count(eventKey) != 0;
}

void EventCenter::ResetForTests() {
    Listeners().clear();
}

}  // namespace tumbla
