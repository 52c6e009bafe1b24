/*
 * Takes the item pools, the singleton base, the object pool and the list pool through their life:
 * hand out, take back, refuse, destroy and reset. Item writes its hook calls with its serial
 * number into the fixture's journal, so a test can compare which hooks ran, on which item and in
 * what order. The item counter, the journal pointer, the shared pools and the singletons are
 * static, so the fixture prepares the first two before each test and resets the singleton registry
 * afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/foundation/ObjectPool.h"
#include "game/foundation/Pool.h"
#include "game/foundation/Singleton.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Records every hook call so tests can check order and counts.
struct Item : SimpleRecycleItem<Item> {
    static inline int created = 0;
    // Null outside a PoolTest, in which case Note records nothing.
    static inline std::vector<std::string>* journal = nullptr;
    // Runs for each constructed item. As SetUp sets the counter to 0, the first item of a test is
    // always 1, and journal entries such as "show1" can be written out in advance.
    int serial = ++created;
    void OnShow() override { Note("show"); }
    void OnRecycle() override { Note("recycle"); }
    void Destory() override { Note("destory"); }
    void Note(const char* what) const {
        if (journal) journal->push_back(std::string(what) + std::to_string(serial));
    }
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        Item::created = 0;
        Item::journal = &journal;
    }
    void TearDown() override {
        // Cleared before the registry reset, so hooks that run during the reset do not write to
        // the journal, and no pointer to it is left once the fixture is destroyed.
        Item::journal = nullptr;
        SingletonRegistry::ResetAllForTests();
    }
    std::vector<std::string> journal;
};

// The two counters are static and outlive the instance, while value belongs to it: a value back at
// 0 shows that a new object was made.
struct Counter : Singleton<Counter> {
    static inline int inits = 0;
    static inline int destroys = 0;
    int value = 0;
    void OnSingletonInit() override { ++inits; }
    void OnSingletonDestroy() override { ++destroys; }
};

}  // namespace

TEST_F(PoolTest, PopShowsAndPushCachesForReuse) {
    Pool<Item> pool;
    auto a = pool.Pop();  // never initialised: default construction, unbounded
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->isRecycled());
    EXPECT_TRUE(pool.Push(a));
    EXPECT_TRUE(a->isRecycled());
    EXPECT_EQ(pool.CachedCount(), 1);
    auto b = pool.Pop();
    EXPECT_EQ(b, a);  // the cached item comes back
    EXPECT_FALSE(b->isRecycled());
    EXPECT_EQ(Item::created, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"show1", "recycle1", "show1"}));
}

TEST_F(PoolTest, SecondPushOfTheSameItemIsRefusedAndChangesNothing) {
    Pool<Item> pool;
    pool.Init(4, 10);
    auto a = pool.Pop();
    ASSERT_TRUE(pool.Push(a));
    journal.clear();
    // The item is still cached. Taking it a second time would let two later Pops hand the same
    // object to two owners.
    EXPECT_FALSE(pool.Push(a));
    EXPECT_EQ(pool.CachedCount(), 1);
    EXPECT_TRUE(journal.empty());  // no OnRecycle either
    EXPECT_FALSE(pool.Push(nullptr));
}

TEST_F(PoolTest, FullPoolRefusesAndUnboundedPoolNeverDoes) {
    struct Case {
        int maxPoolSize;
        int pushes;
        int kept;
    };
    // 0 and -1 both mean no limit. The last row fills a pool exactly to its limit, which must
    // still be accepted.
    for (const Case c : {Case{2, 5, 2}, Case{0, 5, 5}, Case{-1, 5, 5}, Case{1, 1, 1}}) {
        Pool<Item> pool;
        pool.Init(1, c.maxPoolSize);
        std::vector<std::shared_ptr<Item>> items;
        // All items are taken before the first is pushed, so no Pop can reuse one and the pushes
        // concern different items.
        for (int i = 0; i < c.pushes; ++i) items.push_back(pool.Pop());
        int kept = 0;
        for (auto& item : items) {
            journal.clear();
            const bool ok = pool.Push(item);
            kept += ok;
            EXPECT_EQ(journal.size(), 1u);      // OnRecycle runs either way
            EXPECT_EQ(item->isRecycled(), ok);  // a refused item stays "in use"
        }
        EXPECT_EQ(kept, c.kept) << "max " << c.maxPoolSize;
        EXPECT_EQ(pool.CachedCount(), c.kept);
    }
}

TEST_F(PoolTest, FirstInitWinsAndNothingIsPrecreated) {
    Pool<Item> pool;
    int factoryCalls = 0;
    // The 10 asks for no items up front, as the two checks after the call show; the 1 is the
    // limit.
    pool.Init(
        [&] {
            ++factoryCalls;
            return std::make_shared<Item>();
        },
        10, 1);
    EXPECT_EQ(pool.CachedCount(), 0);
    EXPECT_EQ(Item::created, 0);
    pool.Init(10, 50);  // ignored
    EXPECT_EQ(pool.MaxPoolSize(), 1);
    auto a = pool.Pop();
    auto b = pool.Pop();
    EXPECT_EQ(factoryCalls, 2);
    EXPECT_TRUE(pool.Push(a));
    // The limit of 1 from the first Init still holds. Had the second Init counted, there would be
    // room for 50.
    EXPECT_FALSE(pool.Push(b));
}

TEST_F(PoolTest, UnusableCachedItemsAreDroppedWithAWarning) {
    struct Picky : Pool<Item> {
        // Serial 1 is the first item popped below, so a is refused and b is accepted.
        bool CheckUseful(const std::shared_ptr<Item>& t) override { return t && t->serial != 1; }
    };
    test::LogCapture log;
    Picky pool;
    auto a = pool.Pop();
    auto b = pool.Pop();
    pool.Push(b);
    pool.Push(a);  // top of the stack, refused by CheckUseful
    auto c = pool.Pop();
    // After dropping the refused item, Pop goes on to the next cached one instead of making a
    // third.
    EXPECT_EQ(c, b);
    EXPECT_TRUE(log.Contains("Item pool have unusefulness data!"));
}

TEST_F(PoolTest, DestoryCallsEveryCachedItemAndForgetsTheCreator) {
    Pool<Item> pool;
    pool.Init(2, 5);
    auto a = pool.Pop();
    auto b = pool.Pop();
    pool.Push(a);
    pool.Push(b);
    journal.clear();
    pool.Destory();
    // The hooks run in the order in which the items were pushed, the opposite of the order in
    // which Pop would return them.
    EXPECT_EQ(journal, (std::vector<std::string>{"destory1", "destory2"}));
    EXPECT_EQ(pool.CachedCount(), 0);
    EXPECT_FALSE(pool.IsInitialised());
}

TEST_F(PoolTest, HelperAndReturnToPoolUseTheSharedPool) {
    auto a = PoolHelper::Pop<Item>();
    ASSERT_TRUE(a);
    a->ReturnToPool();
    EXPECT_TRUE(a->isRecycled());
    // The first Pop named no sizes, so the shared pool was set up with the default limit.
    EXPECT_EQ(SimplePool<Item>::instance()->MaxPoolSize(), PoolHelper::DEFAULT_MAX_POOL_SIZE);
    EXPECT_EQ(PoolHelper::Pop<Item>(1, 1), a);
    a->ReturnToPool();
    a->ReturnToPool();  // double return: refused
    EXPECT_EQ(SimplePool<Item>::instance()->CachedCount(), 1);

    test::LogCapture log;
    log.Expect("not held by a shared_ptr");
    // An item on the stack has no shared owner that the pool could join, so returning it must only
    // log an error and leave the count at 1.
    Item loose;
    loose.ReturnToPool();
    EXPECT_EQ(SimplePool<Item>::instance()->CachedCount(), 1);
}

TEST_F(PoolTest, DestroyedSimplePoolYieldsNothingUntilReset) {
    auto a = PoolHelper::Pop<Item>();
    SimplePool<Item>::instance()->Destory();
    EXPECT_EQ(SimplePool<Item>::instance(), nullptr);
    {
        test::LogCapture log;
        log.Expect("destroyed pool");
        EXPECT_EQ(PoolHelper::Pop<Item>(), nullptr);
        // The caller's shared_ptr keeps the item alive after its pool is gone, so this late return
        // must cope with a null instance.
        a->ReturnToPool();  // nowhere to go; no crash
    }
    SimplePool<Item>::ResetForTests();
    EXPECT_NE(SimplePool<Item>::instance(), nullptr);
}

TEST_F(PoolTest, SingletonCreatesOnceDisposesAndResets) {
    // The registry reset does not touch these statics, so the test zeroes them itself.
    Counter::inits = Counter::destroys = 0;
    Counter::instance()->value = 5;
    EXPECT_EQ(Counter::instance()->value, 5);
    EXPECT_EQ(Counter::inits, 1);
    Counter::instance()->Dispose();
    EXPECT_EQ(Counter::destroys, 1);
    EXPECT_EQ(Counter::instance(), nullptr);  // not recreated for the rest of the run
    SingletonRegistry::ResetAllForTests();
    ASSERT_NE(Counter::instance(), nullptr);
    EXPECT_EQ(Counter::instance()->value, 0);
    EXPECT_EQ(Counter::inits, 2);
}

TEST_F(PoolTest, ObjectPoolCountsAndRefusesDoubleRelease) {
    int gets = 0;
    int releases = 0;
    // The first callback runs on each Get, the second on each accepted Release.
    ObjectPool<std::string> pool([&](std::string&) { ++gets; },
                                 [&](std::string& s) {
                                     ++releases;
                                     s = "released";
                                 });
    auto a = pool.Get();
    auto b = pool.Get();
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(pool.countActive(), 2);
    EXPECT_TRUE(pool.Release(a));
    EXPECT_TRUE(pool.Release(b));
    EXPECT_EQ(pool.countInactive(), 2);
    {
        test::LogCapture log;
        log.Expect("already released to pool");
        EXPECT_FALSE(pool.Release(b));  // the last one released
        // Comparing with the top of the stack alone would miss this one, as b was released after
        // a.
        EXPECT_FALSE(pool.Release(a));  // an earlier one: also caught
        EXPECT_TRUE(
            log.Contains("Internal error. Trying to destroy object that is already released to pool."));
    }
    EXPECT_EQ(pool.countInactive(), 2);
    EXPECT_EQ(releases, 2);
    auto c = pool.Get();
    auto d = pool.Get();
    EXPECT_NE(c, d);  // never the same element twice
    // The text set by the release callback is still there: Get hands back the old element without
    // rebuilding it.
    EXPECT_EQ(*c, "released");
    // Two Gets before the releases and two after. countAll stays at 2 because the later ones
    // created nothing.
    EXPECT_EQ(gets, 4);
    EXPECT_EQ(pool.countAll(), 2);
}

TEST_F(PoolTest, ListPoolHandsOutClearedLists) {
    auto list = ListPool<int>::Get();
    list->assign({1, 2, 3});
    EXPECT_TRUE(ListPool<int>::Release(list));
    // The test still holds the list, so it can see that Release itself empties it, before anyone
    // takes it again.
    EXPECT_TRUE(list->empty());
    auto again = ListPool<int>::Get();
    EXPECT_EQ(again, list);
    // again still holds the first list, so the pool is empty and has to make another.
    EXPECT_NE(ListPool<int>::Get(), list);
}

}  // namespace tumbla
