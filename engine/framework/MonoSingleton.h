#pragma once
// A component of which one instance exists.
//
//   class SoundManager : public MonoSingleton<SoundManager> { ... };
//   SoundManager::Instance()->Play(...);
//
// Instance(): the registered instance; else the first active T in the scene;
// else a new root object "<T>_Singleton" carrying a new T. Awake makes a
// component the instance when there is none; a second one destroys its own
// object (duplicates placed in scenes remove themselves). OnSingletonInit
// marks the object DontDestroyOnLoad when IsDontDestory() is true (default).
// A subclass overriding Awake or OnDestroy must call the base version first.
// The instance is held by handle, so it reads as nothing once destroyed.

#include "engine/core/World.h"
#include "engine/framework/TypeName.h"

namespace tumbla {

template <class T>
class MonoSingleton : public Component {
public:
    static T* Instance() {
        if (T* t = instance.Get()) return t;
        World* world = World::Current();
        if (!world) return nullptr;
        if (T* found = world->FindFirstComponent<T>()) {
            if (!found->Adopt()) return nullptr;
            return found;
        }
        GameObject& o = world->CreateObject(ShortTypeName<T>() + "_Singleton");
        o.AddComponent<T>();
        return instance.Get();
    }
    static bool HasInstance() { return instance.Get() != nullptr; }
    // Forgets the instance without destroying it (tests).
    static void ResetForTests() { instance = {}; }

    // Ends the singleton: destroys its object (the instance clears at the sweep).
    void Dispose() { Owner().GetWorld().Destroy(Owner()); }
    virtual bool IsDontDestory() const { return true; }

protected:
    void Awake() override {
        T* current = instance.Get();
        if (current && current != static_cast<T*>(this)) {
            Owner().GetWorld().Destroy(Owner());
            return;
        }
        Adopt();
    }
    void OnDestroy() override {
        if (instance.Get() == static_cast<T*>(this)) {
            OnSingletonDestroy();
            instance = {};
        }
    }
    virtual void OnSingletonInit() {
        if (IsDontDestory()) Owner().GetWorld().DontDestroyOnLoad(Owner());
    }
    virtual void OnSingletonDestroy() {}

private:
    bool Adopt() {
        if (instance.Get() == static_cast<T*>(this)) return true;
        instance = ComponentRef<T>::From(static_cast<T*>(this));
        OnSingletonInit();
        return true;
    }
    static inline ComponentRef<T> instance;
};

}  // namespace tumbla
