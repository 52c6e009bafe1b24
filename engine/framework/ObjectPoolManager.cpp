/*
 * Keeps scene objects in named pools so they can be taken and returned instead of created and
 * destroyed. CreateObj finds or builds a pool and lets Take hand out an object; RecycleObj puts
 * one back for a later Take. Both call Root first, because it clears the pools when the root
 * object is gone. Objects are held by handle, so one destroyed elsewhere shows up as a null Get. A
 * pool's stack sets the order of reuse and its parked set detects duplicates; the two must change
 * together.
 */
#include "engine/framework/ObjectPoolManager.h"

#include "engine/base/EngineLog.h"
#include "engine/core/Template.h"

namespace tumbla {

namespace {
// Places the index above the generation, so handles that share an index but differ in generation
// get different keys.
uint64_t Key(ObjectHandle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }

std::unique_ptr<ObjectPoolManager>& Holder() {
    static std::unique_ptr<ObjectPoolManager> holder;
    return holder;
}
}  // namespace

ObjectPoolManager& ObjectPoolManager::Instance() {
    if (!Holder()) Holder() = std::make_unique<ObjectPoolManager>();
    return *Holder();
}

// The next Instance call builds a new manager with no root and no pools; references from earlier
// calls dangle.
void ObjectPoolManager::ResetForTests() { Holder().reset(); }

GameObject* ObjectPoolManager::Root() {
    World* world = World::Current();
    if (!world) return nullptr;
    GameObject* root = poolRoot.Get();
    if (!root) {
        // First use, or the root was destroyed (or belonged to another World):
        // the pools' objects went with it.
        pools.clear();
        root = &world->CreateObject("PoolRootObject");
        world->DontDestroyOnLoad(*root);
        poolRoot = root->Handle();
    }
    return root;
}

GameObject* ObjectPoolManager::PoolRootObject() { return Instance().Root(); }

ObjectPoolManager::Pool* ObjectPoolManager::MakePool(const std::string& poolName, GameObject& templateObject,
                                                     int initialSize) {
    // Callers have already run Root, so the Root calls below find it alive and do not clear the
    // map this reference points into.
    Pool& pool = pools[poolName];
    pool.templateObject = templateObject.Handle();
    pool.poolSize = initialSize;
    World& world = templateObject.GetWorld();
    for (int i = 0; i < initialSize; ++i) {
        GameObject* copy = world.Instantiate(templateObject, &Root()->transform);
        // A short pool still works, because Take copies the template once the stack is empty.
        if (!copy) break;
        copy->SetActive(false);
        pool.availableObjStack.push_back(copy->Handle());
        pool.parked.insert(Key(copy->Handle()));
    }
    return &pool;
}

GameObject* ObjectPoolManager::Take(const std::string& poolName, Pool& pool) {
    GameObject* obj = nullptr;
    // Last in, first out; handles whose object has been destroyed are dropped on the way.
    while (!obj && !pool.availableObjStack.empty()) {
        ObjectHandle h = pool.availableObjStack.back();
        pool.availableObjStack.pop_back();
        pool.parked.erase(Key(h));
        obj = h.Get();
    }
    if (!obj) {
        GameObject* templateObject = pool.templateObject.Get();
        if (templateObject) obj = templateObject->GetWorld().Instantiate(*templateObject, &Root()->transform);
    }
    if (!obj) {
        EngineLog::Write(LogSeverity::Warning, "[ObjectPoolManager] pool '" + poolName + "' gave no object");
        return nullptr;
    }
    if (obj->transform.Parent() != &Root()->transform) obj->transform.SetParent(&Root()->transform, ParentMode::KeepLocalPose);
    obj->SetActive(true);
    return obj;
}

GameObject* ObjectPoolManager::CreateObj(const std::string& path, const std::string& poolName) {
    ObjectPoolManager& self = Instance();
    GameObject* root = self.Root();
    if (!root) return nullptr;
    auto it = self.pools.find(poolName);
    Pool* pool = it == self.pools.end() ? nullptr : &it->second;
    // A pool whose template was destroyed is rebuilt like a new one. With all 20 copies made and
    // one taken, AvailableCount is then 19.
    if (!pool || !pool->templateObject.Get()) {
        std::shared_ptr<const ObjectTemplate> tmpl = Resources::LoadTemplate(path);
        if (!tmpl) {
            EngineLog::Write(LogSeverity::Error, "[ObjectPoolManager] no template at '" + path + "' for pool '" +
                                                     poolName + "'");
            return nullptr;
        }
        GameObject* templateObject = root->GetWorld().Instantiate(tmpl, &root->transform);
        templateObject->SetActive(false);
        self.pools.erase(poolName);
        pool = self.MakePool(poolName, *templateObject, kInitialPoolSize);
    }
    return self.Take(poolName, *pool);
}

void ObjectPoolManager::RecycleObj(const std::string& poolName, GameObject* obj) {
    if (!obj) {
        EngineLog::Write(LogSeverity::Warning, "[ObjectPoolManager] RecycleObj('" + poolName + "') with no object");
        return;
    }
    ObjectPoolManager& self = Instance();
    GameObject* root = self.Root();
    if (!root) return;
    auto it = self.pools.find(poolName);
    Pool* pool = it == self.pools.end() ? nullptr : &it->second;
    if (!pool) pool = self.MakePool(poolName, *obj, 1);  // the recycled object is the template and one copy waits beside it
    // The insert doubles as the duplicate test, so it runs before the object is touched. For a
    // pool just made here, the copy and obj both end up waiting, a count of 2.
    if (!pool->parked.insert(Key(obj->Handle())).second) {
        EngineLog::Write(LogSeverity::Warning, "[ObjectPoolManager] '" + obj->name + "' is already in pool '" +
                                                   poolName + "'");
        return;
    }
    obj->SetActive(false);
    if (obj->transform.Parent() != &root->transform) obj->transform.SetParent(&root->transform, ParentMode::KeepLocalPose);
    pool->availableObjStack.push_back(obj->Handle());
}

size_t ObjectPoolManager::AvailableCount(const std::string& poolName) const {
    // Counts handles, including any whose object has since been destroyed, until Take pops them.
    auto it = pools.find(poolName);
    return it == pools.end() ? 0 : it->second.availableObjStack.size();
}

}  // namespace tumbla
