#pragma once
// Pools of scene components instantiated from template objects.
//
// MonoPoolManager (a component singleton, kept across scene loads, its object
// inactive) is the parent of every MonoPool<T>'s root object; items waiting in
// a pool are parked inactive under that root, so they are hidden.
//
// MonoPool<T>::Instance().Pop(templateObject, init, max) takes an item from
// the pool named after the template (or instantiates a copy), calls OnShow,
// clears isRecycled and renames the object to the template's name. It is not
// activated or moved: the caller places it. Push(item) keeps the item when its
// pool exists and has room (maxPoolSize <= 0: unbounded), and in every case
// deactivates it and parks it under the pool root (local pose kept).
// T must derive from both Component and IRecycleable.

#include <map>
#include <string>
#include <vector>

#include "engine/base/EngineLog.h"
#include "engine/base/IRecycleable.h"
#include "engine/framework/MonoSingleton.h"

namespace tumbla {

class MonoPoolManager : public MonoSingleton<MonoPoolManager> {
public:
    using HookId = World::HookId;
    // Runs `action` whenever a scene is unloaded; returns an id for UnRegister.
    HookId Register(std::function<void()> action);
    void UnRegister(HookId id);

protected:
    void OnSingletonInit() override;
    void OnSingletonDestroy() override;

private:
    std::vector<std::pair<HookId, std::function<void()>>> actions;
    HookId nextId = 1;
    HookId sceneListener = 0;
};

// Base for pooled scene components: recycling deactivates the object.
class MonoRecycleItem : public Component, public IRecycleable {
public:
    bool isRecycled() const override { return recycled; }
    void isRecycled(bool value) override { recycled = value; }
    void OnShow() override {}
    void OnRecycle() override { Owner().SetActive(false); }
    void ReturnToPool() override;
    void Destory() override { Owner().GetWorld().Destroy(Owner()); }

private:
    bool recycled = false;
};

template <class T>
class MonoPool {
public:
    // Created on first use, with its root object under the MonoPoolManager.
    static MonoPool& Instance() {
        if (!holder) holder = std::unique_ptr<MonoPool>(new MonoPool());
        holder->EnsureRoot();
        return *holder;
    }
    static void ResetForTests() { holder.reset(); }

    T* Pop(const GameObject& templateObject, int initPoolSize = 10, int maxPoolSize = 50) {
        (void)initPoolSize;  // pools never pre-create; the size only hints the stack
        ItemPool& pool = pools[templateObject.name];
        if (!pool.initialised) {
            pool.initialised = true;
            pool.maxPoolSize = maxPoolSize;
        }
        T* item = nullptr;
        while (!pool.cacheStack.empty() && !item) {
            item = pool.cacheStack.back().Get();
            pool.cacheStack.pop_back();
            if (!item) {
                EngineLog::Write(LogSeverity::Warning, ShortTypeName<T>() + " pool have unusefulness data!");
            }
        }
        if (!item) {
            GameObject* copy = templateObject.GetWorld().Instantiate(templateObject, RootTransform());
            item = copy ? copy->GetComponent<T>() : nullptr;
            if (!item) {
                EngineLog::Write(LogSeverity::Error, "[MonoPool] template '" + templateObject.name + "' has no " +
                                                         ShortTypeName<T>());
                return nullptr;
            }
        }
        item->OnShow();
        item->isRecycled(false);
        item->Owner().name = templateObject.name;
        return item;
    }

    bool Push(T* item) {
        if (!item) return false;
        auto it = pools.find(item->Owner().name);
        if (it != pools.end() && !item->isRecycled()) {
            ItemPool& pool = it->second;
            if (pool.maxPoolSize > 0 && static_cast<int>(pool.cacheStack.size()) >= pool.maxPoolSize) {
                item->OnRecycle();
            } else {
                item->isRecycled(true);
                item->OnRecycle();
                pool.cacheStack.push_back(ComponentRef<T>::From(item));
            }
        }
        item->Owner().SetActive(false);
        item->OwnerTransform().SetParent(RootTransform(), ParentMode::KeepLocalPose);
        return true;
    }

    // Destroys every cached item and the pool root, and ends the pool.
    void Destory() {
        for (auto& [name, pool] : pools) {
            for (auto& ref : pool.cacheStack) {
                if (T* t = ref.Get()) t->Destory();
            }
        }
        pools.clear();
        if (GameObject* r = root.Get()) r->GetWorld().Destroy(*r);
        holder.reset();
    }

    GameObject* Root() const { return root.Get(); }
    size_t CachedCount(const std::string& poolName) const {
        auto it = pools.find(poolName);
        return it == pools.end() ? 0 : it->second.cacheStack.size();
    }

private:
    struct ItemPool {
        std::vector<ComponentRef<T>> cacheStack;
        int maxPoolSize = -1;
        bool initialised = false;
    };
    MonoPool() = default;
    void EnsureRoot() {
        if (root.Get()) return;
        World* world = World::Current();
        MonoPoolManager* manager = MonoPoolManager::Instance();
        if (!world || !manager) return;
        GameObject& r = world->CreateObject("MonoPool<" + ShortTypeName<T>() + ">_Singleton");
        r.SetActive(false);
        r.transform.SetParent(&manager->OwnerTransform(), ParentMode::KeepLocalPose);
        root = r.Handle();
        pools.clear();  // a new root means the old items are gone with the old one
    }
    Transform* RootTransform() const {
        GameObject* r = root.Get();
        return r ? &r->transform : nullptr;
    }
    std::map<std::string, ItemPool> pools;
    ObjectHandle root;
    static inline std::unique_ptr<MonoPool> holder;
};

inline void MonoRecycleItem::ReturnToPool() { MonoPool<MonoRecycleItem>::Instance().Push(this); }

}  // namespace tumbla
