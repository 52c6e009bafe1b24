#pragma once
// Pools of plain objects that know they are pooled (IRecycleable).
//
// Items are shared: the pool keeps the cached ones, callers keep the ones in
// use; an item nobody holds any more is freed like any other object. An item
// moves between "in use" (isRecycled false, OnShow called) and "cached"
// (isRecycled true, OnRecycle called, on the stack).
//
//   auto task = PoolHelper::Pop<MyTask>();   // SimplePool<MyTask>, 10 / 50
//   ...
//   task->ReturnToPool();                    // back into SimplePool<MyTask>
//
// Push refuses (false) an item already cached, and an item offered to a full
// pool (after OnRecycle; the item is left to the caller). maxPoolSize 0 or
// less means unbounded. The first Init of a pool wins; Pop on a pool never
// initialised creates by default construction without limit. Main thread only.

#include <concepts>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/IRecycleable.h"
#include "game/foundation/Log.h"
#include "game/foundation/Singleton.h"
#include "game/foundation/TypeExtension.h"

namespace tumbla {

template <class T>
class ICreator {
public:
    virtual ~ICreator() = default;
    virtual std::shared_ptr<T> Create() = 0;
};

template <class T>
class SimpleCreator : public ICreator<T> {
public:
    using CreateFunc = std::function<std::shared_ptr<T>()>;
    SimpleCreator() : _createFunc([] { return std::make_shared<T>(); }) {}
    explicit SimpleCreator(CreateFunc createFunc) : _createFunc(std::move(createFunc)) {}
    std::shared_ptr<T> Create() override { return _createFunc ? _createFunc() : nullptr; }

private:
    CreateFunc _createFunc;
};

template <class T>
class IPool {
public:
    virtual ~IPool() = default;
    virtual std::shared_ptr<T> Pop() = 0;
    virtual bool Push(const std::shared_ptr<T>& item) = 0;
};

template <class T>
requires std::derived_from<T, IRecycleable>
class Pool : public IPool<T> {
public:
    using CreateFunc = typename SimpleCreator<T>::CreateFunc;

    // Returns the pool for chaining. Ignored once a creator is set.
    Pool& Init(int initPoolSize, int maxPoolSize) {
        if (creator) return *this;
        creator = std::make_unique<SimpleCreator<T>>();
        Setup(initPoolSize, maxPoolSize);
        return *this;
    }
    Pool& Init(CreateFunc createFunc, int initPoolSize, int maxPoolSize) {
        if (creator) return *this;
        creator = std::make_unique<SimpleCreator<T>>(std::move(createFunc));
        Setup(initPoolSize, maxPoolSize);
        return *this;
    }

    std::shared_ptr<T> Pop() override {
        if (!creator) Init(-1, -1);
        std::shared_ptr<T> item;
        while (!cacheStack.empty()) {
            std::shared_ptr<T> top = std::move(cacheStack.back());
            cacheStack.pop_back();
            if (CheckUseful(top)) {
                item = std::move(top);
                break;
            }
            Log::W(TypeOf<Pool>(), "{0} pool have unusefulness data!", TypeExtension::ReadableName<T>());
        }
        if (!item) item = creator->Create();
        if (!item) {
            Log::E(TypeOf<Pool>(), "{0} pool: the creator made nothing", TypeExtension::ReadableName<T>());
            return nullptr;
        }
        item->OnShow();
        item->isRecycled(false);
        OnItemCreate(*item);
        return item;
    }

    bool Push(const std::shared_ptr<T>& item) override {
        if (!item || item->isRecycled()) return false;
        OnItemRecycle(*item);
        if (maxPoolSize > 0 && static_cast<int>(cacheStack.size()) >= maxPoolSize) {
            item->OnRecycle();
            return false;
        }
        item->isRecycled(true);
        item->OnRecycle();
        cacheStack.push_back(item);
        return true;
    }

    virtual bool CheckUseful(const std::shared_ptr<T>& t) { return t != nullptr; }
    virtual void OnItemCreate(T& /*item*/) {}
    virtual void OnItemRecycle(T& /*item*/) {}

    // Destory() on every cached item, then the stack and the creator go.
    virtual void Destory() {
        std::vector<std::shared_ptr<T>> cached = std::move(cacheStack);
        cacheStack.clear();
        for (auto& item : cached) {
            if (item) item->Destory();
        }
        creator.reset();
        maxPoolSize = 0;
    }

    int CachedCount() const { return static_cast<int>(cacheStack.size()); }
    int MaxPoolSize() const { return maxPoolSize; }
    bool IsInitialised() const { return creator != nullptr; }

protected:
    std::vector<std::shared_ptr<T>> cacheStack;  // top = back
    std::unique_ptr<ICreator<T>> creator;
    int maxPoolSize = 0;

private:
    void Setup(int initPoolSize, int maxSize) {
        maxPoolSize = maxSize;
        cacheStack.clear();
        // Only sizes the stack: nothing is created ahead of use.
        if (initPoolSize > 0) cacheStack.reserve(static_cast<std::size_t>(initPoolSize));
    }
};

// The one pool of T for the whole process.
template <class T>
class SimplePool : public Pool<T>, public Singleton<SimplePool<T>> {
public:
    // Destroys the cached items and ends the singleton (instance() is then
    // nullptr for the rest of the run). Touch nothing of `this` afterwards.
    void Destory() override {
        Pool<T>::Destory();
        this->Dispose();
    }

private:
    friend class Singleton<SimplePool<T>>;
    SimplePool() = default;
};

// Base for pooled plain objects that go back to SimplePool<T>. T must be
// held by a shared_ptr (pools create it so) for ReturnToPool to work.
template <class T>
class SimpleRecycleItem : public IRecycleable, public std::enable_shared_from_this<T> {
public:
    bool isRecycled() const override { return recycled; }
    void isRecycled(bool value) override { recycled = value; }
    void OnShow() override {}
    void OnRecycle() override {}
    void Destory() override {}
    void ReturnToPool() override {
        std::shared_ptr<T> self = this->weak_from_this().lock();
        if (!self) {
            Log::E(TypeOf<T>(), "ReturnToPool on an object not held by a shared_ptr; not pooled");
            return;
        }
        if (auto* pool = SimplePool<T>::instance()) pool->Push(self);
    }

private:
    bool recycled = false;
};

class PoolHelper {
public:
    static constexpr int DEFAULT_INIT_POOL_SIZE = 10;
    static constexpr int DEFAULT_MAX_POOL_SIZE = 50;

    // Pops from SimplePool<T> after Init with the given sizes (first Init wins).
    // Nothing after that pool has been destroyed.
    template <class T>
    static std::shared_ptr<T> Pop(int initPoolSize = DEFAULT_INIT_POOL_SIZE,
                                  int maxPoolSize = DEFAULT_MAX_POOL_SIZE) {
        auto* pool = SimplePool<T>::instance();
        if (!pool) return Ended<T>();
        return pool->Init(initPoolSize, maxPoolSize).Pop();
    }
    template <class T>
    static std::shared_ptr<T> Pop(typename Pool<T>::CreateFunc createFunc,
                                  int initPoolSize = DEFAULT_INIT_POOL_SIZE,
                                  int maxPoolSize = DEFAULT_MAX_POOL_SIZE) {
        auto* pool = SimplePool<T>::instance();
        if (!pool) return Ended<T>();
        return pool->Init(std::move(createFunc), initPoolSize, maxPoolSize).Pop();
    }

private:
    template <class T>
    static std::shared_ptr<T> Ended() {
        Log::E(TypeOf<PoolHelper>(), "pop from the destroyed pool of {0}", TypeExtension::ReadableName<T>());
        return nullptr;
    }
};

}  // namespace tumbla
