#pragma once
// The game's global, synchronous publish/subscribe hub. Dispatch runs every
// handler of an id at once, on the caller's thread, in the order added; the
// chain is captured when a dispatch starts, so handlers added or removed by a
// running handler count from the next dispatch. Main thread only.
//
// A subscription never outlives its subscriber:
// - a component's handler (NotificationDelegate::Bind) holds a checked
//   reference to it: once the component is destroyed the handler is never
//   called again, even later in a dispatch that is running, and the center
//   drops it, whether or not the component unsubscribed;
// - any other subscriber holds the EventSubscription that EventCenter::Subscribe
//   returns: dropping or resetting it removes the handler at once, and a
//   dispatch that is running does not call it any more either.

#include <any>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace tumbla {

// The payload of an event: any value, or empty for "nothing".
using EventPayload = std::any;

// A handler with an identity: the object it is bound to plus its method.
// Two separately made delegates for the same object and method compare
// equal, so a component can unsubscribe with a freshly made one.
class NotificationDelegate {
public:
    NotificationDelegate() = default;

    // Binds a member function `void T::m(const EventPayload&)` of the component
    // `obj`. The handler reaches `obj` through a checked reference, so a
    // destroyed component is never called.
    template <std::derived_from<Component> T>
    static NotificationDelegate Bind(T* obj, void (T::*m)(const EventPayload&)) {
        NotificationDelegate d;
        d.target = obj;
        d.method.resize(sizeof(m));
        std::memcpy(d.method.data(), &m, sizeof(m));
        const ComponentRef<T> ref = ComponentRef<T>::From(obj);
        d.alive = [ref] { return ref.Get() != nullptr; };
        d.fn = [ref, m](const EventPayload& p) {
            if (T* t = ref.Get()) (t->*m)(p);
        };
        return d;
    }

    // A callable identified by an owner and a name of the caller's choice
    // (for lambdas, which have no comparable identity of their own). The
    // caller removes it before whatever `fn` uses goes away; EventCenter::Subscribe
    // does that by itself.
    static NotificationDelegate Make(const void* owner, std::string name,
                                     std::function<void(const EventPayload&)> fn) {
        NotificationDelegate d;
        d.target = owner;
        d.method = "#" + std::move(name);
        d.fn = std::move(fn);
        return d;
    }

    void operator()(const EventPayload& payload) const {
        if (fn && Alive()) fn(payload);
    }
    // False once the subscriber is gone.
    bool Alive() const { return !alive || alive(); }
    bool operator==(const NotificationDelegate& o) const { return target == o.target && method == o.method; }

private:
    friend class EventCenter;
    const void* target = nullptr;
    std::string method;  // member-pointer bytes, or "#" + name
    std::function<void(const EventPayload&)> fn;
    std::function<bool()> alive;  // empty: lives until removed
};

// One subscription made by EventCenter::Subscribe; removing it is the
// holder's destruction (or Reset). Move-only.
class [[nodiscard]] EventSubscription {
public:
    EventSubscription() = default;
    EventSubscription(EventSubscription&& other) noexcept;
    EventSubscription& operator=(EventSubscription&& other) noexcept;
    EventSubscription(const EventSubscription&) = delete;
    EventSubscription& operator=(const EventSubscription&) = delete;
    ~EventSubscription() { Reset(); }

    // Unsubscribes now; the handler is not called again.
    void Reset();
    bool Active() const { return tag != nullptr; }

private:
    friend class EventCenter;
    int32_t eventKey = 0;
    std::shared_ptr<int> tag;  // the handler's identity; the handler lives while it does
};

class EventCenter {
public:
    static void AddListener(int32_t eventKey, NotificationDelegate listener);
    // Removes the last handler equal to `listener`; an emptied chain drops the entry.
    static void RemoveListener(int32_t eventKey, const NotificationDelegate& listener);
    static void RemoveListener(int32_t eventKey);
    // Adds `fn` to the chain of `eventKey` for as long as the returned
    // subscription is held.
    static EventSubscription Subscribe(int32_t eventKey, std::function<void(const EventPayload&)> fn);
    static void PostDispatchEvent(int32_t eventKey);
    static void PostDispatchEvent(int32_t eventKey, const EventPayload& content);
    // Whether `eventKey` has an entry with a live subscriber.
    static bool HasEventListener(int32_t eventKey);

    // Drops every subscription (tests).
    static void ResetForTests();

private:
    static std::map<int32_t, std::vector<NotificationDelegate>>& Listeners();
    // Drops the handlers of gone subscribers from the chain of `eventKey`
    // (and the entry when that empties it).
    static void DropGone(int32_t eventKey);
};

}  // namespace tumbla
