#pragma once
// Lazily created, process-wide plain objects.
//
//   class CoroutineTaskManager : public Singleton<CoroutineTaskManager> { ... };
//   CoroutineTaskManager::instance()->Add(task);
//
// The first instance() default-constructs T (give Singleton<T> friendship
// when the constructor is private), stores it and runs OnSingletonInit.
// Dispose() runs OnSingletonDestroy and destroys the object; from then on
// instance() yields nullptr for the rest of the run, so code must not use a
// singleton after ending it. Main thread only.
//
// Tests: Singleton<T>::ResetForTests() destroys the instance (no hooks) and
// lets the next instance() create a fresh one; SingletonRegistry::
// ResetAllForTests() does that for every singleton and static pool created
// so far, newest first.

#include <memory>
#include <vector>

namespace tumbla {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() {}
    virtual void OnSingletonDestroy() {}
};

class SingletonRegistry {
public:
    using Reset = void (*)();
    // Called once per singleton type when its instance is first made.
    static void Register(Reset reset);
    static void ResetAllForTests();

private:
    static std::vector<Reset>& Resets();
};

template <class T>
class Singleton : public ISingleton {
public:
    static T* instance() {
        SingletonHandler& h = Handler();
        if (!h.created) {
            h.created = true;
            if (!h.registered) {
                h.registered = true;
                SingletonRegistry::Register(&Singleton::ResetForTests);
            }
            h.instance.reset(new T());
            h.instance->OnSingletonInit();
        }
        return h.instance.get();
    }

    // Ends the singleton: OnSingletonDestroy, then the object is destroyed.
    // Touch nothing of `this` after calling it.
    virtual void Dispose() {
        SingletonHandler& h = Handler();
        if (h.instance.get() != static_cast<T*>(this)) return;
        OnSingletonDestroy();
        std::unique_ptr<T> dying = std::move(h.instance);
    }

    static void ResetForTests() {
        SingletonHandler& h = Handler();
        h.instance.reset();
        h.created = false;
    }

protected:
    Singleton() = default;

private:
    struct SingletonHandler {
        std::unique_ptr<T> instance;
        bool created = false;     // creation happens once per run (until a test reset)
        bool registered = false;  // reset hook registered
    };
    static SingletonHandler& Handler() {
        static SingletonHandler h;
        return h;
    }
};

}  // namespace tumbla
