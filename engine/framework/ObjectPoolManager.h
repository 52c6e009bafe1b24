#pragma once
// Named pools of scene objects made from resource templates (board items,
// effects): reused instead of created and destroyed.
//
// Every pooled object of every pool is a direct child of the pool root
// (PoolRootObject, created on first use, kept across scene loads, active);
// objects waiting in a pool are inactive, objects handed out are active.
// Nothing is destroyed while the game runs; a pool grows without limit.

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/World.h"

namespace tumbla {

class ObjectPoolManager {
public:
    static constexpr int kInitialPoolSize = 20;

    // The one instance (created on first use).
    static ObjectPoolManager& Instance();
    static void ResetForTests();

    // An active object of pool `poolName`. A new pool loads the template at
    // resource `path`, instantiates it once as the pool's (inactive) template
    // and fills itself with kInitialPoolSize inactive copies. nullptr (logged)
    // when the template is missing.
    static GameObject* CreateObj(const std::string& path, const std::string& poolName);
    // Deactivates `obj`, moves it under the pool root and keeps it for reuse.
    // An unknown pool is created with `obj` as its template and initial size 1
    // (one copy of `obj`, besides `obj` itself). Recycling an
    // object already waiting in the pool is ignored (logged): it would
    // otherwise be handed out twice.
    static void RecycleObj(const std::string& poolName, GameObject* obj);
    // The pool root, created if needed.
    static GameObject* PoolRootObject();

    size_t AvailableCount(const std::string& poolName) const;

private:
    struct Pool {
        ObjectHandle templateObject;
        std::vector<ObjectHandle> availableObjStack;
        std::unordered_set<uint64_t> parked;  // keys of the handles on the stack
        int poolSize = 0;
    };
    GameObject* Root();
    Pool* MakePool(const std::string& poolName, GameObject& templateObject, int initialSize);
    GameObject* Take(const std::string& poolName, Pool& pool);

    ObjectHandle poolRoot;
    std::map<std::string, Pool> pools;
};

}  // namespace tumbla
