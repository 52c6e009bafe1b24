#pragma once
// A stack of reusable default-constructed objects with optional get/release
// callbacks (ObjectPool), and the process-wide pools of lists built on it
// (ListPool<T>). Elements are shared like Pool items.
//
// Release of an element that is already in the pool is refused with the
// error line "Internal error. Trying to destroy object that is already
// released to pool." (keeping it would hand the element out twice).

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/EngineLog.h"
#include "game/foundation/Singleton.h"

namespace tumbla {

template <class T>
class ObjectPool {
public:
    using Action = std::function<void(T&)>;

    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    std::shared_ptr<T> Get() {
        std::shared_ptr<T> element;
        if (!m_Stack.empty()) {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        } else {
            element = std::make_shared<T>();
            ++m_CountAll;
        }
        if (m_ActionOnGet) m_ActionOnGet(*element);
        return element;
    }

    // False (and nothing changes) for nothing or an element already released.
    bool Release(const std::shared_ptr<T>& element) {
        if (!element) return false;
        if (std::find(m_Stack.begin(), m_Stack.end(), element) != m_Stack.end()) {
            EngineLog::Write(LogSeverity::Error,
                             "Internal error. Trying to destroy object that is already released to pool.");
            return false;
        }
        if (m_ActionOnRelease) m_ActionOnRelease(*element);
        m_Stack.push_back(element);
        return true;
    }

    int countAll() const { return m_CountAll; }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }
    int countActive() const { return m_CountAll - countInactive(); }

private:
    std::vector<std::shared_ptr<T>> m_Stack;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int m_CountAll = 0;
};

// Reusable lists: Get() gives an empty list, Release() clears it and keeps it.
template <class T>
class ListPool {
public:
    using List = std::vector<T>;

    static std::shared_ptr<List> Get() { return Instance().Get(); }
    static bool Release(const std::shared_ptr<List>& list) { return Instance().Release(list); }

    static void ResetForTests() { Holder().reset(); }

private:
    static std::unique_ptr<ObjectPool<List>>& Holder() {
        static std::unique_ptr<ObjectPool<List>> s_ListPool;
        return s_ListPool;
    }
    static ObjectPool<List>& Instance() {
        auto& pool = Holder();
        if (!pool) {
            static bool registered = false;
            if (!registered) {
                registered = true;
                SingletonRegistry::Register(&ListPool::ResetForTests);
            }
            pool = std::make_unique<ObjectPool<List>>(typename ObjectPool<List>::Action{},
                                                      [](List& l) { l.clear(); });
        }
        return *pool;
    }
};

}  // namespace tumbla
