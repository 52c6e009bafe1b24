// The player facade: caches, caps, energy, reward queues, counts, saving.
#include "game/state/UserData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "StateTestSupport.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"

namespace tumbla {
namespace {

class UserDataTest : public test::StateTest {
protected:
    // Counts dispatches of `id` from now on.
    int& Count(int32_t id) {
        // The callback and the caller both keep this reference, and entries of a std::map stay
        // where they are when others are added; a vector could move them. Asking for the same id
        // twice subscribes twice, and each dispatch would then count double.
        int& n = counts[id];
        subscriptions.push_back(EventCenter::Subscribe(id, [&n](const EventPayload&) { ++n; }));
        return n;
    }
    std::map<int32_t, int> counts;
    std::vector<EventSubscription> subscriptions;
};

struct FakeQueueServer : IRewardQueueSource {
    int requests = 0;
    TokenChipQueueAnswer answer{0, {3, 1, 2}};
    std::vector<int32_t> types;
    TokenChipQueueAnswer GetTokenChipQueue(int32_t type) override {
        ++requests;
        types.push_back(type);
        return answer;
    }
};

TEST_F(UserDataTest, AStoredMarkerValueIsReReadOnEveryReadOtherValuesAreCached) {
    // kNotLoaded is also what the cached field holds before its first read, so a stored value
    // equal to it cannot be told apart from an empty cache. SetAttr changes only the store, which
    // makes a re-read visible.
    UserData::SetAttr(Attr::TOKEN, int32_t{UserData::kNotLoaded});
    EXPECT_EQ(UserData::Token(), UserData::kNotLoaded);
    UserData::SetAttr(Attr::TOKEN, int32_t{5});  // behind the facade's back
    EXPECT_EQ(UserData::Token(), 5);             // the marker forced a re-read
    UserData::SetAttr(Attr::TOKEN, int32_t{9});
    EXPECT_EQ(UserData::Token(), 5);  // now cached
}

TEST_F(UserDataTest, FirstReadsStoreTheirDefaults) {
    // The clock is fixed because the first read of PhysicalTime takes the current time as its
    // default.
    GameClock::SetNowForTests(GameClock::FromCivil(2026, 12, 23, 8));
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 30);
    EXPECT_EQ(UserData::PhysicalCountTime(), 300);
    EXPECT_EQ(UserData::PhysicalTime(), GameClock::FromCivil(2026, 12, 23, 8));
    EXPECT_EQ(UserData::Fruit()->size(), 38u);
    EXPECT_EQ(UserData::Physical()->size(), 5u);
    // A reference to the live store, so the entry that CashRules() adds further down is visible
    // through it too.
    const auto& dic = UserData::Config().attrDic;
    EXPECT_EQ(std::get<int32_t>(dic.at(AttrKey(Attr::GET_TOKEN_BY_VIDEO_COUNT))), 30);
    EXPECT_EQ(std::get<DateTicks>(dic.at(AttrKey(Attr::PHYSICAL_TIME))).ticks,
              GameClock::FromCivil(2026, 12, 23, 8));

    // The cash rules default to nothing: an entry that holds no list.
    EXPECT_EQ(UserData::CashRules(), nullptr);
    ASSERT_EQ(dic.count(AttrKey(Attr::CashOutRule)), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(dic.at(AttrKey(Attr::CashOutRule))));
}

TEST_F(UserDataTest, ArraysAndRecordsAreSharedWithTheStore) {
    (*UserData::Physical())[2] = 7;
    UserData::CounterInfo()->wallGuideStep = 3;
    const auto& dic = UserData::Config().attrDic;
    EXPECT_EQ((*std::get<IntArray>(dic.at(AttrKey(Attr::PHYSICAL))))[2], 7);
    EXPECT_EQ(std::get<std::shared_ptr<CounterInfo>>(dic.at(AttrKey(Attr::CounterInfo)))->wallGuideStep, 3);
}

TEST_F(UserDataTest, CoinIsCappedByThePersonalAndTheHardLimit) {
    struct Case {
        float limit, set, expected;
        int32_t chips;
    } cases[] = {
        {95.37f, 100.0f, 95.37f, 9537},
        {97.99f, 99.0f, 97.99f, 9799},
        {96.0f, 12.34f, 12.34f, 1234},
        {96.0f, 1.05f, 1.05f, 105},  // 1.0499999 in a float: truncating would lose the cent
        {96.0f, 0.29f, 0.29f, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        UserData::CounterInfo()->coinLimit = c.limit;
        mirror->chips.clear();
        // The mirror gets the limited amount in hundredths, rounded: setting 100 under a limit of
        // 95.37 keeps 95.37 and sends 9537.
        UserData::SetCoin(c.set);
        EXPECT_FLOAT_EQ(UserData::Coin(), c.expected);
        ASSERT_EQ(mirror->chips.size(), 1u);
        EXPECT_EQ(mirror->chips[0], c.chips);
    }
    int& events = Count(EventID::UPDATEHBCASH);
    // The last case left 0.29 under a limit of 96, so 0.29 + 50 gives 50.29. Counting began after
    // the loop and covers this call alone.
    UserData::AddCoin(50.0f);
    EXPECT_FLOAT_EQ(UserData::Coin(), 50.29f);
    EXPECT_EQ(events, 1);
}

TEST_F(UserDataTest, CapsApplyWhenTheBalanceIsFirstLoaded) {
    auto counter = std::make_shared<CounterInfo>(CounterInfo::Create());
    counter->coinLimit = 95.0f;
    counter->amazionLimit = 46;
    UserData::SetCounterInfo(counter);
    // SetAttr goes round the limits, as a save with too high a balance would, so the first read
    // must lower 99.5 to 95 and 50 to 46. The record with the limits has to be in place before
    // that read.
    UserData::SetAttr(Attr::COIN, 99.5f);
    UserData::SetAttr(Attr::AMAZON_CARD, int32_t{50});
    EXPECT_FLOAT_EQ(UserData::Coin(), 95.0f);
    EXPECT_EQ(UserData::AmazonCard(), 46);
}

TEST_F(UserDataTest, CardsAreCappedAndMirrored) {
    UserData::CounterInfo()->amazionLimit = 47;
    int& events = Count(EventID::UPDATE_AMAZON_CARD);
    UserData::SetAmazonCard(45);
    UserData::AddAmazonCard(5);
    EXPECT_EQ(UserData::AmazonCard(), 47);
    EXPECT_EQ(mirror->cards, (std::vector<int32_t>{45, 47}));
    EXPECT_EQ(events, 1);
}

TEST_F(UserDataTest, AddTokenTruncatesTheAmountAndMirrorsTheBalance) {
    int& events = Count(EventID::UPDATECOIN);
    UserData::SetToken(10);
    UserData::AddToken(2.9f);
    EXPECT_EQ(UserData::Token(), 12);
    EXPECT_EQ(mirror->tokens, (std::vector<int32_t>{10, 12}));
    EXPECT_EQ(events, 1);
}

TEST_F(UserDataTest, PhysicalConsumeDrawsTiersInProportionToTheirSlots) {
    // Slots [0, 3, 0, 1, 0]: r 0-2 takes from tier 1, r 3 from tier 3.
    std::map<int32_t, int> seen;
    for (int trial = 0; trial < 200; ++trial) {
        // Refilling before every draw keeps the odds at 3 to 1, so about 150 of the 200 draws
        // should hit tier 1 and 50 tier 3; the bound of 20 leaves wide room for chance.
        UserData::PhysicalResetAll({{5, 3}, {100, 1}});
        ++seen[UserData::PhysicalConsume()];
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_GT(seen[1], seen[3]);
    EXPECT_GT(seen[3], 20);

    // Draining takes exactly the units there are, then reports -1.
    UserData::PhysicalResetAll({{5, 3}, {100, 1}});
    std::vector<int32_t> tiers;
    for (int i = 0; i < 4; ++i) tiers.push_back(UserData::PhysicalConsume());
    std::sort(tiers.begin(), tiers.end());
    EXPECT_EQ(tiers, (std::vector<int32_t>{1, 1, 1, 3}));
    EXPECT_EQ(UserData::PhysicalConsume(), -1);
    EXPECT_EQ(UserData::PhysicalCount(), 0);
}

TEST_F(UserDataTest, PhysicalConsumeIsFreeWhileTheRouletteFreeTimeRuns) {
    struct FreeTime : UserDataDoor {
        bool IsFreeTimeRunning() override { return true; }
    };
    UserDataDoor::Install(std::make_unique<FreeTime>());
    UserData::PhysicalResetAll({{1, 2}});
    // A normal draw from these slots would also return 0, since worth 1 is tier 0; the unchanged
    // count of 2 is what proves the draw was free.
    EXPECT_EQ(UserData::PhysicalConsume(), 0);
    EXPECT_EQ(UserData::PhysicalCount(), 2);
    UserData::PhysicalResetAll({});
    EXPECT_EQ(UserData::PhysicalConsume(), 0);  // not -1: nothing is asked of the energy
}

TEST_F(UserDataTest, TheRefillClockStartsWhenEnergyLeavesFortyAndStopsAtForty) {
    const int64_t t0 = GameClock::FromCivil(2026, 12, 23, 9);
    GameClock::SetNowForTests(t0);
    UserData::PhysicalResetAll({{1, 40}});
    UserData::SetPhysicalTime(1);
    GameClock::SetNowForTests(t0 + 100);
    UserData::PhysicalAdd(0, -1);  // 40 -> 39 stamps
    EXPECT_EQ(UserData::PhysicalTime(), t0 + 100);
    GameClock::SetNowForTests(t0 + 200);
    UserData::PhysicalAdd(0, -1);  // 39 -> 38 does not
    EXPECT_EQ(UserData::PhysicalTime(), t0 + 100);
    UserData::PhysicalAdd(0, 1);  // 38 -> 39: a gain below 40 restarts the clock
    EXPECT_EQ(UserData::PhysicalTime(), t0 + 200);

    // The stop can only be seen on a timer that exists, and an endless one does not end by itself,
    // so isStoped must come from the call below.
    TimerManager::Start(
        "physical_timer", [] {}, 0, 1, TimerManager::Endless);
    UserData::PhysicalAdd(0, 1);  // reaches 40: the countdown timer stops
    EXPECT_TRUE(TimerManager::Find("physical_timer")->isStoped);

    int& events = Count(EventID::UPDATE_PHYSICAL);
    // The total is 40 again and must stay there: tiers run from 0 to 4, and an unknown tier or
    // worth changes nothing and sends no event.
    UserData::PhysicalAdd(5, 3);                // no such tier
    UserData::PhysicalAdd(TokenCoinNum{3, 2});  // no such worth
    EXPECT_EQ(UserData::PhysicalCount(), 40);
    EXPECT_EQ(events, 0);
    // Worth 500 is tier 4. Both units are stored although they take the total past 40, so 40
    // governs the refill clock and is no cap on the energy.
    UserData::PhysicalAdd(TokenCoinNum{500, 2});
    EXPECT_EQ((*UserData::Physical())[4], 2);
    EXPECT_EQ(events, 1);
}

TEST_F(UserDataTest, GetNextTokenMulRefillsOnlyAtItsThresholds) {
    auto server = std::make_shared<FakeQueueServer>();
    UserData::SetRewardQueueSource(server);
    struct Case {
        size_t queued;
        bool refills;
    } cases[] = {{0, true},   {1, false},  {9, false},  {10, true},
                 {11, false}, {100, true}, {200, true}, {201, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queued);
        auto q = UserData::TokenMulQueue();
        // The queue is changed in place through the shared pointer, and q is read again after the
        // call, so a refill has to append to this same object.
        q->assign(c.queued, 4);
        server->requests = 0;
        // With 0 queued, the ids 3, 1, 2 are stored as 2, 0, 1; serving 2 leaves two. With 10
        // queued, an old 4 is served and 10 + 3 - 1 = 12 remain.
        const int32_t served = UserData::GetNextTokenMul();
        EXPECT_EQ(server->requests, c.refills ? 1 : 0);
        // Ids come 1-based and are queued 0-based, after what was there.
        EXPECT_EQ(served, c.queued == 0 ? 2 : 4);
        EXPECT_EQ(q->size(), c.queued + (c.refills ? 3 : 0) - 1);
    }
    EXPECT_EQ(server->types, std::vector<int32_t>(4, 1));
    UserData::CoinMulQueue()->clear();
    (void)UserData::GetNextCoinMul();
    EXPECT_EQ(server->types.back(), 2);
}

TEST_F(UserDataTest, AFailedRefillServesZeroFromAnEmptyQueue) {
    auto server = std::make_shared<FakeQueueServer>();
    server->answer = TokenChipQueueAnswer{-1, {5, 5}};
    UserData::SetRewardQueueSource(server);
    // The status of -1 makes the refill ignore the ids that came with it; had they been used, 4
    // would be served.
    EXPECT_EQ(UserData::GetNextTokenMul(), 0);
    EXPECT_TRUE(UserData::TokenMulQueue()->empty());
}

TEST_F(UserDataTest, AddSavedCoinNumKeepsTheJarWithinZeroToSix) {
    struct Case {
        int32_t start, add, expected;
        bool event, sound;
    } cases[] = {
        {6, 1, 6, false, false},  // full jar: nothing at all
        {6, -2, 4, true, false}, {5, 3, 6, true, true}, {0, -1, 0, true, false}, {2, 0, 2, true, false},
    };
    int sounds = 0;
    struct Sound : UserDataSoundDoor {
        int* gains;
        explicit Sound(int* n) : gains(n) {}
        void PlaySound(const std::string& p) override { *gains += p == "sounds/gain"; }
    };
    UserDataSoundDoor::Install(std::make_unique<Sound>(&sounds));
    int& events = Count(EventID::ON_SAVEDCOIN);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.add);
        UserData::SetSavedCoinNum(c.start);
        events = 0;
        sounds = 0;
        // Going from 5 by 3 gives 8, held at 6, with event and sound. The cases that add 0 or less
        // send the event without the sound, while a gain on a full jar is dropped without either.
        UserData::AddSavedCoinNum(c.add);
        EXPECT_EQ(UserData::SavedCoinNum(), c.expected);
        EXPECT_EQ(events, c.event ? 1 : 0);
        EXPECT_EQ(sounds, c.sound ? 1 : 0);
    }
    // The setter stores the unlimited value; reads see at most 6.
    UserData::SetSavedCoinNum(9);
    EXPECT_EQ(UserData::SavedCoinNum(), 6);
    EXPECT_EQ(std::get<int32_t>(UserData::Config().attrDic.at(AttrKey(Attr::SAVEDCOINNUM))), 9);
}

TEST_F(UserDataTest, FruitResetAllSetsOnlyTheListedKinds) {
    UserData::AddFruit(0);
    UserData::AddFruit(5);
    int& events = Count(EventID::UPDATEFRUIT);
    // The list counts kinds from 1 while AddFruit takes an index from 0: {3, 7} puts 7 at index 2.
    // The fruit added at 0 and 5 goes back to zero.
    UserData::FruitResetAll({{3, 7}});
    const auto fruit = UserData::Fruit();
    for (size_t i = 0; i < fruit->size(); ++i) EXPECT_EQ((*fruit)[i], i == 2 ? 7 : 0) << i;
    EXPECT_EQ(events, 1);
    EXPECT_EQ(UserData::FruitCollectTypeCount(), 1);
    EXPECT_EQ(mirror->fruitAdds, (std::vector<int32_t>{0, 5}));
}

TEST_F(UserDataTest, SaveDataIsThrottledToOncePerSecondAndGatedByTheGuideStep) {
    // Reads the file rather than the player data, so it shows what was written. -1 stands for no
    // file or no stored token.
    auto savedToken = [] {
        auto back = ConfigSystem::DeserializeObject();
        if (!back) return -1;
        auto it = back->attrDic.find(AttrKey(Attr::TOKEN));
        return it == back->attrDic.end() ? -1 : std::get<int32_t>(it->second);
    };
    // Before the guide step is read, its field holds the marker and saves run.
    UserData::SetToken(1);
    GameClock::SetGameTimeForTests(10.0);
    UserData::SaveData();
    EXPECT_EQ(savedToken(), 1);

    UserData::SetToken(2);
    GameClock::SetGameTimeForTests(10.5);
    UserData::SaveData();  // 0.5 s later: skipped
    EXPECT_EQ(savedToken(), 1);
    // The skipped save must not move the reference time: counted from 10.5 this would be only 0.5
    // s and be skipped as well.
    GameClock::SetGameTimeForTests(11.0);
    UserData::SaveData();  // 1.0 s after the first: written
    EXPECT_EQ(savedToken(), 2);

    // A player whose guide step is 0 is not saved by the throttled save...
    UserData::SetCurGuideID(0);
    UserData::SetToken(3);
    // Nine seconds after the last write, so the guide step alone can be what stops this save.
    GameClock::SetGameTimeForTests(20.0);
    UserData::SaveData();
    EXPECT_EQ(savedToken(), 2);
    // ...but the unthrottled save still writes the whole store.
    ASSERT_TRUE(UserData::SaveNow());
    EXPECT_EQ(savedToken(), 3);
}

TEST_F(UserDataTest, OpenStampsTheLaunchTimeAndCountLaunchPersists) {
    GameClock::SetNowForTests(GameClock::FromCivil(2026, 12, 23, 17));
    UserData::Open();
    UserData::CountLaunch();
    UserData::SetToken(77);
    ASSERT_TRUE(UserData::SaveNow());
    EXPECT_EQ(std::get<int64_t>(UserData::Config().attrDic.at(AttrKey(Attr::TICKS))),
              GameClock::FromCivil(2026, 12, 23, 17) / GameClock::TicksPerSecond);

    // Resetting both stands for a new process: memory is cleared and the file stays. The launch
    // count goes from 1 to 2 although CountLaunch runs twice.
    UserData::ResetForTests();
    ConfigSystem::ResetForTests();
    UserData::Open();
    UserData::CountLaunch();
    UserData::CountLaunch();  // once per run only
    EXPECT_EQ(UserData::CounterInfo()->launchTimes, 2);
    EXPECT_EQ(UserData::Token(), 77);
}

TEST_F(UserDataTest, ADamagedPlayerFileStartsFromTheLastGoodSave) {
    logs.Expect("is damaged");
    UserData::Open();
    UserData::SetToken(5);
    ASSERT_TRUE(UserData::SaveNow());
    UserData::SetToken(6);
    ASSERT_TRUE(UserData::SaveNow());
    // The save with 6 had made the save with 5 the backup. Writing directly does not rotate it, so
    // 5 is what can still be recovered.
    ASSERT_TRUE(AtomicFile::Write(ConfigSystem::url(), "garbage"));

    UserData::ResetForTests();
    ConfigSystem::ResetForTests();
    UserData::Open();
    EXPECT_EQ(UserData::Token(), 5);
    EXPECT_EQ(ConfigSystem::LastLoadStatus(ConfigSystem::url()), StoreLoadStatus::RecoveredFromBackup);
}

}  // namespace
}  // namespace tumbla
