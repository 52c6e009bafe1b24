/*
 * Runs the object pools, singletons and scene loading inside a TestHost world, where host.Step
 * advances frames. Pools and singletons live in static state, so the fixture resets them after
 * each test. AssetFolder points the engine at a temporary folder through an environment variable,
 * and tests write small JSON templates there before asking for them. Objects are then followed
 * through creation, parking, reuse and scene switches by checking parent, active flag and counts.
 * Work that finishes on a later frame is checked after stepping the host.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/core/AppHost.h"
#include "engine/framework/MonoPool.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/framework/ResourceManager.h"
#include "engine/framework/SceneLoadManager.h"
#include "support/TestSupport.h"

namespace tumbla {

namespace {

// Redirects asset lookups for its lifetime. Tests declare it before the TestHost, so the host is
// destroyed first and the folder and variable outlast it.
class AssetFolder {
public:
    AssetFolder() {
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previous = old;
        setenv("TUMBLA_ASSET_DIR", dir.Path().c_str(), 1);
        // Must follow the setenv call, so that the reset state is first used with the new folder
        // in place. The destructor keeps the same order.
        Resources::ResetForTests();
    }
    ~AssetFolder() {
        setenv("TUMBLA_ASSET_DIR", previous.c_str(), 1);
        Resources::ResetForTests();
    }
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::path p = dir.Path() / rel;
        // Paths such as common/coin/Coin0.json name nested folders, and an ofstream does not
        // create missing directories.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }

private:
    test::TempDir dir;
    std::string previous;
};

struct Audio : MonoSingleton<Audio> {
    int inits = 0;
    void OnSingletonInit() override {
        // An override replaces the base version, so the base is called explicitly before counting.
        MonoSingleton<Audio>::OnSingletonInit();
        ++inits;
    }
};

struct Coin : MonoRecycleItem {
    int shows = 0;
    void OnShow() override { ++shows; }
};

class FrameworkTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the test body has returned, so the TestHost and its world are
    // already destroyed when the static pools and singletons are reset. The log member is still
    // alive here.
    void TearDown() override {
        ObjectPoolManager::ResetForTests();
        MonoPool<Coin>::ResetForTests();
        MonoSingleton<Audio>::ResetForTests();
        MonoSingleton<MonoPoolManager>::ResetForTests();
        ComponentRegistry::ResetForTests();
    }
    test::LogCapture log;
};

}  // namespace

TEST_F(FrameworkTest, PooledObjectComesBackUnderThePoolRootInactiveWhenParked) {
    AssetFolder assets;
    assets.Write("common/coin/Coin0.json", R"({"name": "Coin0", "children": [{"name": "Face"}]})");
    TestHost host;
    World& world = host.GetWorld();
    GameObject* a = ObjectPoolManager::CreateObj("common/coin/Coin0", "Coin0");
    ASSERT_TRUE(a);
    GameObject* root = ObjectPoolManager::PoolRootObject();
    EXPECT_EQ(a->transform.Parent(), &root->transform);
    EXPECT_TRUE(a->ActiveSelf());
    // template + 20 copies, one of them handed out
    EXPECT_EQ(root->transform.ChildCount(), 1 + ObjectPoolManager::kInitialPoolSize);
    // The first request builds 20 copies and hands one out, leaving 19. The template is a further
    // child of the root but is not available.
    EXPECT_EQ(ObjectPoolManager::Instance().AvailableCount("Coin0"), 19u);
    for (Transform* child : root->transform.Children()) {
        // Exactly one child may be active, the one handed out; the template has to stay inactive
        // like the parked copies.
        EXPECT_EQ(child->Owner().ActiveSelf(), &child->Owner() == a);
    }

    a->transform.SetParent(nullptr);  // the board may move it; recycling brings it back
    a->name = "Coin0";
    ObjectPoolManager::RecycleObj("Coin0", a);
    EXPECT_EQ(a->transform.Parent(), &root->transform);
    EXPECT_FALSE(a->ActiveSelf());
    ObjectPoolManager::RecycleObj("Coin0", a);  // double recycle ignored
    EXPECT_TRUE(log.Contains("already in pool"));
    // Twenty objects are available at this point, yet the one parked last must come back first.
    // Had the double recycle been stored, a later request could hand out the same object twice.
    EXPECT_EQ(ObjectPoolManager::CreateObj("common/coin/Coin0", "Coin0"), a) << "the recycled object is reused";
    EXPECT_TRUE(a->ActiveSelf());

    // The pool grows past its initial size, and survives a scene switch.
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(ObjectPoolManager::CreateObj("common/coin/Coin0", "Coin0"));
    world.ActivateScene(std::make_shared<SceneTemplate>());
    EXPECT_EQ(a->Handle().Get(), a);
    // After a is taken, 19 copies remain, so 25 requests use those and create 6 more. Template, a
    // and the 25 make 27 children, which shows that growth leaves no spares.
    EXPECT_EQ(root->transform.ChildCount(), 1 + 1 + 25 + 0);
}

TEST_F(FrameworkTest, RecycleIntoAnUnknownPoolCreatesItAndMissingTemplatesFail) {
    log.Expect("no template at");
    AssetFolder assets;
    TestHost host;
    World& world = host.GetWorld();
    GameObject& loose = world.CreateObject("Gem");
    ObjectPoolManager::RecycleObj("Gem", &loose);
    EXPECT_EQ(loose.transform.Parent(), &ObjectPoolManager::PoolRootObject()->transform);
    EXPECT_FALSE(loose.ActiveSelf());
    // The new pool starts at size 1: one copy of the recycled object besides the object itself.
    EXPECT_EQ(ObjectPoolManager::Instance().AvailableCount("Gem"), 2u);
    // Both children are available, so a pool made by recycling keeps no separate template under
    // the root.
    EXPECT_EQ(ObjectPoolManager::PoolRootObject()->transform.ChildCount(), 2);
    // The asset folder is empty, so this succeeds because the pool is found by name and the path
    // is not needed.
    EXPECT_EQ(ObjectPoolManager::CreateObj("unused/path", "Gem"), &loose);
    GameObject* copy = ObjectPoolManager::CreateObj("unused/path", "Gem");
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, &loose);
    EXPECT_EQ(copy->name, "Gem");
    EXPECT_EQ(ObjectPoolManager::Instance().AvailableCount("Gem"), 0u);
    // With neither a pool nor a template the result is null, so callers have to check it.
    EXPECT_EQ(ObjectPoolManager::CreateObj("common/coin/Nope", "Nope"), nullptr);
}

TEST_F(FrameworkTest, MonoSingletonIsFoundOrCreatedAndDuplicatesRemoveThemselves) {
    TestHost host;
    World& world = host.GetWorld();
    Audio* a = Audio::Instance();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Owner().name, "Audio_Singleton");
    EXPECT_EQ(a->Owner().SceneId(), World::kDontDestroyOnLoadScene);
    EXPECT_EQ(Audio::Instance(), a);
    EXPECT_EQ(a->inits, 1);

    GameObject& dup = world.CreateObject("dup");
    // The handle is taken while the object exists, since the reference dangles once the duplicate
    // has removed itself.
    ObjectHandle dupHandle = dup.Handle();
    dup.AddComponent<Audio>();
    host.Step();
    // The whole owner object goes, not just the second Audio component, so a singleton should not
    // share its object with anything that must survive.
    EXPECT_EQ(dupHandle.Get(), nullptr);
    EXPECT_EQ(Audio::Instance(), a);

    a->Dispose();
    host.Step();
    // HasInstance is asked because Instance would create a new singleton and hide the result.
    EXPECT_FALSE(Audio::HasInstance());

    // An Audio already in the scene becomes the instance.
    GameObject& placed = world.CreateObject("placed");
    Audio& p = placed.AddComponent<Audio>();
    EXPECT_EQ(Audio::Instance(), &p);
}

TEST_F(FrameworkTest, MonoPoolParksItemsUnderItsRootAndRespectsMaxSize) {
    ComponentRegistry::Register<Coin>("Coin");
    TestHost host;
    World& world = host.GetWorld();
    GameObject& tmpl = world.CreateObject("Coin");
    tmpl.AddComponent<Coin>();
    MonoPool<Coin>& pool = MonoPool<Coin>::Instance();
    ASSERT_TRUE(pool.Root());
    EXPECT_EQ(pool.Root()->name, "MonoPool<Coin>_Singleton");
    EXPECT_EQ(pool.Root()->transform.Parent(), &MonoPoolManager::Instance()->OwnerTransform());
    // The manager's object is inactive, so whatever is parked below it is inactive in the
    // hierarchy too.
    EXPECT_FALSE(MonoPoolManager::Instance()->Owner().ActiveSelf());

    Coin* a = pool.Pop(tmpl, 10, 1);
    Coin* b = pool.Pop(tmpl, 10, 1);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->shows, 1);
    EXPECT_TRUE(pool.Push(a));
    EXPECT_TRUE(a->isRecycled());
    EXPECT_FALSE(a->Owner().ActiveSelf());
    EXPECT_EQ(a->OwnerTransform().Parent(), &pool.Root()->transform);
    // Push returns true here as well, so its result does not tell whether the item was cached;
    // isRecycled and CachedCount do.
    EXPECT_TRUE(pool.Push(b));  // pool full (max 1): parked, not kept
    EXPECT_FALSE(b->isRecycled());
    EXPECT_EQ(pool.CachedCount("Coin"), 1u);
    // The cached item is reused instead of a new copy, and OnShow runs again, which takes shows
    // from 1 to 2.
    EXPECT_EQ(pool.Pop(tmpl), a);
    EXPECT_EQ(a->shows, 2);

    a->Owner().name = "Renamed";  // no longer found by Push: parked, not cached
    EXPECT_TRUE(pool.Push(a));
    EXPECT_EQ(pool.CachedCount("Coin"), 0u);
    EXPECT_FALSE(a->Owner().ActiveSelf());
}

TEST_F(FrameworkTest, MonoPoolManagerRunsRegisteredActionsOnSceneUnload) {
    TestHost host;
    World& world = host.GetWorld();
    int runs = 0;
    MonoPoolManager::HookId id = MonoPoolManager::Instance()->Register([&] { ++runs; });
    // Activating an empty scene unloads the current one, which triggers the registered action
    // once.
    world.ActivateScene(std::make_shared<SceneTemplate>());
    EXPECT_EQ(runs, 1);
    MonoPoolManager::Instance()->UnRegister(id);
    world.ActivateScene(std::make_shared<SceneTemplate>());
    EXPECT_EQ(runs, 1);
}

TEST_F(FrameworkTest, SceneLoadManagerReportsProgressThenOneThenCompletes) {
    AssetFolder assets;
    assets.Write("scenes/Main.json", R"({"name": "Main", "objects": [{"name": "Board"}]})");
    TestHost host;
    World& world = host.GetWorld();
    // The manager sits in the scene being replaced.
    SceneLoadManager& loader = world.CreateObject("Loader").AddComponent<SceneLoadManager>();
    ResourceManager& res = world.CreateObject("Res").AddComponent<ResourceManager>();
    EXPECT_EQ(res.LoadAsset("scenes/none"), nullptr);
    log.Expect("not found");

    std::vector<float> reports;
    int completions = 0;
    auto op = loader.LoadSceneAsync("Main", [&](float p) { reports.push_back(p); }, [&] { ++completions; });
    // Loading takes an unknown number of frames. The short sleep gives it real time between steps,
    // and the limit of 2000 turns a stuck load into a failure instead of a hang.
    for (int i = 0; i < 2000 && !op->IsDone(); ++i) {
        host.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(op->IsDone());
    // Extra frames after completion would expose a second completion call or a repeated final
    // report.
    host.StepFrames(3);
    EXPECT_EQ(completions, 1);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0f);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), 1.0f), 1);
    // Progress may repeat a value but must not fall. Starting at 1 gives each report a
    // predecessor.
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1], reports[i]);
    EXPECT_EQ(world.ActiveScene().name, "Main");
    EXPECT_NE(world.Find("Board"), nullptr);
}

}  // namespace tumbla
