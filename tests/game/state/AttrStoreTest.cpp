// The typed, cached access both attribute stores share.
#include "game/state/AttrStore.h"

#include <gtest/gtest.h>

#include "StateTestSupport.h"
#include "game/localserver/ShadowServerAttr.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

enum class Key : int32_t { A = 1, B = 2 };

// A store in a map, counting how often it is reached.
struct MapStore {
    using Key = tumbla::Key;
    // A cache variable starting at this value counts as unfilled, so the first LoadInt goes to the
    // map for it.
    static constexpr int32_t kNotLoaded = -999;
    static constexpr const char* kTag = "MapStore";
    static constexpr const char* kLogPrefix = "[map] ";
    static int32_t KeyOf(Key k) { return static_cast<int32_t>(k); }
    // Counts accesses made through AttrStore; the tests touch dic directly, which leaves the count
    // alone.
    static AttrDic& Dic() {
        ++reads;
        return dic;
    }
    // Static, so entries would carry over from one test to the next without the clear in SetUp.
    static inline AttrDic dic;
    static inline int reads = 0;
};
using Attrs = AttrStore<MapStore>;

class AttrStoreTest : public test::StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ShadowServerManager::ResetForTests();
        MapStore::dic.clear();
        MapStore::reads = 0;
        Log::logVeskStack = true;
    }
    void TearDown() override {
        Log::logVeskStack = false;
        ShadowServerManager::ResetForTests();
        StateTest::TearDown();
    }
};

// An absent or empty entry takes the default 7 silently, and a stored int 3 is returned as it is.
// The float 2.5 is not converted to 2: it is overwritten with 7 and logged, since a value is being
// lost.
TEST_F(AttrStoreTest, ATypedReadStoresTheDefaultUnlessTheKeyHoldsThatType) {
    struct Case {
        const char* name;
        std::optional<AttrValue> stored;  // nothing: key absent
        int32_t expected;
        bool logged;
    } const cases[] = {
        {"absent", std::nullopt, 7, false},
        {"holds nothing", AttrValue{}, 7, false},
        {"holds an int", AttrValue{int32_t{3}}, 3, false},
        {"holds another kind", AttrValue{2.5f}, 7, true},
    };
    logs.Expect("holds a value of another kind");
    for (const auto& c : cases) {
        MapStore::dic.clear();
        if (c.stored) MapStore::dic[1] = *c.stored;
        // Earlier cases leave their lines in the log, so only growth during this case counts.
        const size_t linesBefore = logs.Lines().size();
        EXPECT_EQ(Attrs::Typed<int32_t>(Key::A, 7), c.expected) << c.name;
        // The [] operator inserts an empty value when the key is absent, and that is not an
        // int32_t, so this fails if the read did not store its result.
        ASSERT_TRUE(std::holds_alternative<int32_t>(MapStore::dic[1])) << c.name << ": the result is kept";
        EXPECT_EQ(std::get<int32_t>(MapStore::dic[1]), c.expected) << c.name;
        EXPECT_EQ(logs.Lines().size() > linesBefore, c.logged) << c.name;
    }
    EXPECT_TRUE(logs.Contains("[map] attribute 1 holds a value of another kind"));
}

TEST_F(AttrStoreTest, ACacheIsFilledOnceAndAWriteGoesToCacheAndStore) {
    int32_t cache = MapStore::kNotLoaded;
    MapStore::dic[2] = int32_t{11};
    EXPECT_EQ(Attrs::LoadInt(cache, Key::B, 0), 11);
    // The map now says 12 while the cache says 11, so the next read shows which of the two is
    // used.
    MapStore::dic[2] = int32_t{12};  // behind the cache's back
    EXPECT_EQ(Attrs::LoadInt(cache, Key::B, 0), 11) << "read from the cache";
    Attrs::StoreInt(cache, Key::B, 5);
    EXPECT_EQ(cache, 5);
    EXPECT_EQ(std::get<int32_t>(MapStore::dic[2]), 5);

    // Plays the part for dates that kNotLoaded plays for ints. With key 1 absent, LoadDate returns
    // the default 1234 and also stores it as DateTicks.
    int64_t date = Attrs::kEmptyDate;
    EXPECT_EQ(Attrs::LoadDate(date, Key::A, 1234), 1234);
    EXPECT_EQ(std::get<DateTicks>(MapStore::dic[1]).ticks, 1234);
    Attrs::StoreDate(date, Key::A, 99);
    // The default 0 must be ignored, because the cache already holds 99.
    EXPECT_EQ(Attrs::LoadDate(date, Key::A, 0), 99);
    // Every access reaches the store first, so a store that opens on first
    // use resets its caches before they are used.
    EXPECT_GE(MapStore::reads, 7);
}

// SetAttr puts a float where the typed getters expect an integer. Both getters must answer their
// default 0 rather than a truncated 2.
TEST_F(AttrStoreTest, BothStoresResetAValueOfTheWrongKind) {
    logs.Expect("holds a value of another kind");
    UserData::SetAttr(Attr::SLOTSNUM, 2.5f);
    EXPECT_EQ(UserData::SlotsNum(), 0);
    ShadowServerData::SetAttr(ShadowServer::Attr::LoginDays, 2.5f);
    EXPECT_EQ(ShadowServerData::LoginDay(), 0);
    EXPECT_TRUE(logs.Contains("[ShadowServerData] attribute"));
}

}  // namespace
}  // namespace tumbla
