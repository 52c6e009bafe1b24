#pragma once
// The game's global, synchronous publish/subscribe hub. Dispatch runs every
// handler of an id at once, on the caller's thread, in the order added; the
// chain is captured when a dispatch starts, so handlers added or removed by a
// running handler count from the next dispatch. Main thread only.

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tumbla {

// The payload of an event: any value, or empty for "nothing".
using EventPayload = std::any;

// A handler with an identity: the object it is bound to plus its method.
// Two separately made delegates for the same object and method compare
// equal, so a component can unsubscribe with a freshly made one.
class NotificationDelegate {
public:
    NotificationDelegate() = default;

    // Binds a member function `void T::m(const EventPayload&)` of `obj`.
    template <class T>
    static NotificationDelegate Bind(T* obj, void (T::*m)(const EventPayload&)) {
        NotificationDelegate d;
        d.target = obj;
        d.method.resize(sizeof(m));
        std::memcpy(d.method.data(), &m, sizeof(m));
        d.fn = [obj, m](const EventPayload& p) { (obj->*m)(p); };
        return d;
    }

    // A callable identified by an owner and a name of the caller's choice
    // (for lambdas, which have no comparable identity of their own).
    static NotificationDelegate Make(const void* owner, std::string name,
                                     std::function<void(const EventPayload&)> fn) {
        NotificationDelegate d;
        d.target = owner;
        d.method = "#" + std::move(name);
        d.fn = std::move(fn);
        return d;
    }

    void operator()(const EventPayload& payload) const {
        if (fn) fn(payload);
    }
    bool operator==(const NotificationDelegate& o) const { return target == o.target && method == o.method; }

private:
    const void* target = nullptr;
    std::string method;  // member-pointer bytes, or "#" + name
    std::function<void(const EventPayload&)> fn;
};

class EventCenter {
public:
    static void AddListener(int32_t eventKey, NotificationDelegate listener);
    // Removes the last handler equal to `listener`; an emptied chain drops the entry.
    static void RemoveListener(int32_t eventKey, const NotificationDelegate& listener);
    static void RemoveListener(int32_t eventKey);
    static void PostDispatchEvent(int32_t eventKey);
    static void PostDispatchEvent(int32_t eventKey, const EventPayload& content);
    static bool HasEventListener(int32_t eventKey);

    // Drops every subscription (tests).
    static void ResetForTests();

private:
    static std::map<int32_t, std::vector<NotificationDelegate>>& Listeners();
};

}  // namespace tumbla
