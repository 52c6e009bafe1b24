/*
 * Exercises the local server's persistent store: first-read defaults, caps on writes and on
 * loading, saving and recovery from a backup, and the mirroring of player balances into it. The
 * tests set game time by hand because the ordinary save is throttled by it, while pause and quit
 * write at once. To prove that something reached the disk, a test saves, drops the in-memory state
 * with Reopen and reads again. The limits in UserData decide how far coins and cards are trimmed,
 * so several tests change them before they write or read.
 */
#include <filesystem>

#include "ServerTestSupport.h"
#include "engine/base/AtomicFile.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/localserver/BehaviourUtil.h"
#include "game/localserver/ServerMirror.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

using ShadowServer::Attr;
using ShadowServer::BehaviourUtil;

class ShadowServerDataTest : public ServerTest {};

// Reopens the store from its file (as a new process would).
void Reopen() {
    // Both layers have to forget their contents, or the next read could be answered from memory.
    // The file itself stays, and changes that were not saved are lost.
    ShadowServerData::ResetForTests();
    ConfigSystem::ResetForTests();
}

TEST_F(ShadowServerDataTest, FreshInstallReadsTheFirstReadDefaults) {
    EXPECT_EQ(ShadowServerData::path(), dir.DataPath() + "serverConfig");
    EXPECT_EQ(ShadowServerData::Physical(), 40);
    EXPECT_EQ(ShadowServerData::CoinPhysical(), 40);
    EXPECT_EQ(ShadowServerData::RouletteRecordTime(), -1);
    EXPECT_EQ(ShadowServerData::GetTokenByVideoCount(), 30);
    EXPECT_EQ(ShadowServerData::GetTokenNoVideoCount(), 10);
    EXPECT_EQ(ShadowServerData::LatestTime(), DateTime::MinValue());
    EXPECT_EQ(ShadowServerData::LoginDay(), 0);
    EXPECT_EQ(ShadowServerData::PhysicalTime(), Start());
    // The fruit array is stored as soon as it is first read.
    EXPECT_FALSE(std::holds_alternative<IntArray>(ShadowServerData::TryGetAttr(Attr::FRUIT, {})));
    // An unset key gives back the empty default, which is not an IntArray, so the checks around
    // this read tell a missing entry from a stored one.
    EXPECT_EQ(ShadowServerData::Fruit()->size(), 38u);
    EXPECT_TRUE(std::holds_alternative<IntArray>(ShadowServerData::TryGetAttr(Attr::FRUIT, {})));
}

TEST_F(ShadowServerDataTest, WritesApplyTheirCaps) {
    // Chips are hundredths of the coin limit, so 95.50 caps the coin balance at 9550.
    UserData::CounterInfo()->coinLimit = 95.50f;
    UserData::CounterInfo()->amazionLimit = 47;
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<int32_t()> read;
        int32_t expected;
    } cases[] = {
        {"coin over the personal cap", [] { ShadowServerData::SetCoin(12345); }, ShadowServerData::Coin, 9550},
        {"coin under the cap", [] { ShadowServerData::SetCoin(1234); }, ShadowServerData::Coin, 1234},
        {"cards over the personal cap", [] { ShadowServerData::SetAmazonCard(60); }, ShadowServerData::AmazonCard, 47},
        {"coin energy below 0", [] { ShadowServerData::SetCoinPhysical(-3); }, ShadowServerData::CoinPhysical, 0},
        {"coin energy above 40", [] { ShadowServerData::SetCoinPhysical(55); }, ShadowServerData::CoinPhysical, 40},
        {"cards on the board below 0",
         [] {
             // Starting from 1 and taking 2 asks for -1, which the setter raises to 0.
             ShadowServerData::SetAmazonCardInScene(1);
             ShadowServerData::SetAmazonCardInScene(ShadowServerData::AmazonCardInScene() - 2);
         },
         ShadowServerData::AmazonCardInScene, 0},
        {"energy has no cap", [] { ShadowServerData::SetPhysical(85); }, ShadowServerData::Physical, 85},
    };
    // The cases share one store and run in order, so each one writes its own value just before
    // reading it back.
    for (const auto& c : cases) {
        c.write();
        EXPECT_EQ(c.read(), c.expected) << c.what;
    }
    UserData::CounterInfo()->coinLimit = 99.0f;  // out of its range: the hard cap still holds
    // A limit of 99.0 would allow 9900 chips, yet the result stops at 9800.
    ShadowServerData::SetCoin(12345);
    EXPECT_EQ(ShadowServerData::Coin(), 9800);
}

TEST_F(ShadowServerDataTest, FirstLoadCapsStoredBalances) {
    // Both values fit the fixture's limits of 9799 chips and 48 cards, so they are legal when
    // stored and become too large only once the limits drop below.
    ShadowServerData::SetAttr(Attr::COIN, int32_t{9700});
    ShadowServerData::SetAttr(Attr::AMAZON_CARD, int32_t{48});
    ShadowServerData::SaveData();  // game time 0: throttled, nothing written
    EXPECT_FALSE(std::filesystem::exists(ShadowServerData::path()));
    // Five seconds of game time get past the throttle that blocked the save at time 0.
    GameClock::SetGameTimeForTests(5.0);
    ShadowServerData::SaveData();
    ASSERT_TRUE(std::filesystem::exists(ShadowServerData::path()));

    Reopen();
    // Reopen leaves UserData alone, so the lower limits must be set here, before the first read
    // loads the file. That load then trims 9700 to 9500 and 48 to 46.
    UserData::CounterInfo()->coinLimit = 95.0f;
    UserData::CounterInfo()->amazionLimit = 46;
    EXPECT_EQ(ShadowServerData::Coin(), 9500);
    EXPECT_EQ(ShadowServerData::AmazonCard(), 46);
}

TEST_F(ShadowServerDataTest, EveryPropertyRoundTripsThroughTheFile) {
    // The amounts stay inside their caps, for example 4321 chips under 9799 and coin energy 9
    // within 0 to 40, so a difference after reloading points at storage and not at clamping.
    ShadowServerData::SetToken(123456);
    ShadowServerData::SetCoin(4321);
    ShadowServerData::SetAmazonCard(12);
    // Fruit hands out the stored array itself, so writing through the pointer changes the store
    // without a setter.
    ShadowServerData::Fruit()->at(5) = 3;
    ShadowServerData::SetPhysical(17);
    ShadowServerData::SetCoinPhysical(9);
    ShadowServerData::SetGetTokenByVideoCount(21);
    ShadowServerData::SetGetTokenNoVideoCount(4);
    ShadowServerData::SetLoginDay(6);
    ShadowServerData::SetLatestTime(Start().AddMinutes(5));
    ShadowServerData::SetRouletteTime(14);
    ShadowServerData::SetLoginTime(9);
    ShadowServerData::SetAmazonCardInScene(2);
    ShadowServerData::SetSlotsTime(8);
    ShadowServerData::SetEnterNightTime(3);
    ShadowServerData::SetRouletteRecordTime(5);
    GameClock::SetGameTimeForTests(2.0);
    ShadowServerData::SaveData();

    Reopen();
    EXPECT_EQ(ShadowServerData::Token(), 123456);
    EXPECT_EQ(ShadowServerData::Coin(), 4321);
    EXPECT_EQ(ShadowServerData::AmazonCard(), 12);
    EXPECT_EQ(ShadowServerData::Fruit()->at(5), 3);
    EXPECT_EQ(ShadowServerData::Physical(), 17);
    EXPECT_EQ(ShadowServerData::CoinPhysical(), 9);
    EXPECT_EQ(ShadowServerData::GetTokenByVideoCount(), 21);
    EXPECT_EQ(ShadowServerData::GetTokenNoVideoCount(), 4);
    EXPECT_EQ(ShadowServerData::LoginDay(), 6);
    EXPECT_EQ(ShadowServerData::LatestTime(), Start().AddMinutes(5));
    EXPECT_EQ(ShadowServerData::RouletteTime(), 14);
    EXPECT_EQ(ShadowServerData::LoginTime(), 9);
    EXPECT_EQ(ShadowServerData::AmazonCardInScene(), 2);
    EXPECT_EQ(ShadowServerData::SlotsTime(), 8);
    EXPECT_EQ(ShadowServerData::EnterNightTime(), 3);
    EXPECT_EQ(ShadowServerData::RouletteRecordTime(), 5);
    // The keys whose property names differ keep the stored key numbers.
    EXPECT_TRUE(std::holds_alternative<int32_t>(ShadowServerData::TryGetAttr(Attr::SlotTime, {})));
    EXPECT_TRUE(std::holds_alternative<int32_t>(ShadowServerData::TryGetAttr(Attr::CrazyTime, {})));
    EXPECT_TRUE(std::holds_alternative<int32_t>(ShadowServerData::TryGetAttr(Attr::EnterCrazyTime, {})));
}

TEST_F(ShadowServerDataTest, DamagedFileIsKeptAsideAndTheBackupUsed) {
    ShadowServerData::SetToken(7);
    GameClock::SetGameTimeForTests(2.0);
    ShadowServerData::SaveData();
    ShadowServerData::SetToken(8);
    // Two seconds after the first save the throttle lets a second one through. Two saves are
    // needed, because the backup holds the state before the latest write: token 7, not 8.
    GameClock::SetGameTimeForTests(4.0);
    ShadowServerData::SaveData();  // the first save becomes the backup
    ASSERT_TRUE(AtomicFile::Write(ShadowServerData::path(), "garbage").ok);

    Reopen();
    // The expected log text is registered before the read of Token, which triggers the load and
    // its complaint about the damaged file.
    logs.Expect("serverConfig");
    EXPECT_EQ(ShadowServerData::Token(), 7);
    EXPECT_EQ(ConfigSystem::LastLoadStatus(ShadowServerData::path()), StoreLoadStatus::RecoveredFromBackup);
}

TEST_F(ShadowServerDataTest, TimerSavesElevenSecondsAfterOpeningThenEveryTen) {
    ShadowServerData::Init();
    double t = 0;
    auto runTo = [&t](double until) {
        // The small tolerance absorbs the rounding that builds up from adding 0.1 repeatedly, so
        // the last step is not dropped.
        while (t + 0.1 <= until + 1e-9) {
            t += 0.1;
            // The clock moves before the timers run, so a save fired by this tick is stamped with
            // the current time.
            GameClock::SetGameTimeForTests(t);
            TimerManager::OnUpdate(0.1f);
        }
    };
    runTo(10.8);
    EXPECT_EQ(ShadowServerData::lastTime(), 0.0);
    runTo(11.2);
    // The margin is just over one 0.1 step, which allows the timer to fire a tick early or late
    // through rounding.
    EXPECT_NEAR(ShadowServerData::lastTime(), 11.0, 0.11);
    runTo(21.2);
    EXPECT_NEAR(ShadowServerData::lastTime(), 21.0, 0.11);
    EXPECT_TRUE(std::filesystem::exists(ShadowServerData::path()));
}

TEST_F(ShadowServerDataTest, PauseAndQuitSaveAtOnceAndResumeNeverSaves) {
    auto& hook = BehaviourUtil::Create();
    ShadowServerData::SetToken(1);
    GameClock::SetGameTimeForTests(11.0);
    ShadowServerData::SaveData();  // the periodic save
    ASSERT_EQ(ShadowServerData::lastTime(), 11.0);
    ShadowServerData::SetToken(2);
    // Only half a second has passed since the save at 11.0, so the ordinary save is refused and
    // token 2 stays in memory until the pause.
    GameClock::SetGameTimeForTests(11.5);
    ShadowServerData::SaveData();
    EXPECT_EQ(ShadowServerData::lastTime(), 11.0) << "the periodic save keeps its one-second rule";

    hook.OnApplicationPause(true);
    EXPECT_EQ(ShadowServerData::lastTime(), 11.5) << "a pause right after a save still writes";
    // At 15.0 the last save is 3.5 seconds old, so the throttle cannot be what keeps the resume
    // from writing.
    GameClock::SetGameTimeForTests(15.0);
    hook.OnApplicationPause(false);
    EXPECT_EQ(ShadowServerData::lastTime(), 11.5) << "a resume never saves";
    ShadowServerData::SetToken(3);
    GameClock::SetGameTimeForTests(15.2);
    hook.OnApplicationQuit();
    EXPECT_EQ(ShadowServerData::lastTime(), 15.2);
    Reopen();
    EXPECT_EQ(ShadowServerData::Token(), 3) << "the change made just before quitting is on disk";
}

TEST_F(ShadowServerDataTest, SubscriptionsMadeBeforeTheHookExistsTakeEffectOnceItDoes) {
    int pauses = 0;
    const auto id = BehaviourUtil::AddApplicationPause([&pauses](bool paused) { pauses += paused ? 1 : 0; });
    int updates = 0;
    BehaviourUtil::AddUpdate([&updates] { ++updates; });
    // Subscribing does not create the hook; the callbacks are kept apart from the object and are
    // reached once Create has made it.
    EXPECT_EQ(BehaviourUtil::instance(), nullptr);
    auto& hook = BehaviourUtil::Create();
    EXPECT_EQ(&BehaviourUtil::Create(), &hook) << "a second object is never made";
    hook.OnApplicationPause(true);
    hook.Update();
    BehaviourUtil::RemoveApplicationPause(id);
    // This second pause comes after the removal, so the count stays at 1.
    hook.OnApplicationPause(true);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(ShadowServerDataTest, BalanceListsOwnedFruitKindsOneBased) {
    ShadowServerData::SetCoin(250);
    ShadowServerData::SetToken(99);
    ShadowServerData::SetAmazonCard(3);
    // Array index 0 is reported as type 1 and index 37 as type 38. The 36 kinds with a count of
    // zero are left out, which gives a list of two.
    ShadowServerData::Fruit()->at(0) = 2;
    ShadowServerData::Fruit()->at(37) = 1;
    const Balance b = ShadowServerData::balance();
    // The names cross over here: chips come from Coin and coins come from Token.
    EXPECT_EQ(b.chips, 250);
    EXPECT_EQ(b.coins, 99);
    EXPECT_EQ(b.cards, 3);
    ASSERT_EQ(b.fruit_nums.size(), 2u);
    EXPECT_EQ(b.fruit_nums[0].type, 1);
    EXPECT_EQ(b.fruit_nums[0].num, 2);
    EXPECT_EQ(b.fruit_nums[1].type, 38);
}

TEST_F(ShadowServerDataTest, PlayerBalancesAreMirroredIntoTheServerStore) {
    // The seams connect UserData's setters to the server store, so they must be installed before
    // the player balances below are written.
    ShadowServerManager::InstallPlayerSeams();
    UserData::SetToken(5000);
    UserData::SetAmazonCard(7);
    EXPECT_EQ(ShadowServerData::Token(), 5000);
    EXPECT_EQ(ShadowServerData::AmazonCard(), 7);
    // Every amount of whole cents arrives as exactly that many chips.
    for (int32_t chips = 0; chips <= 9799; ++chips) {
        // The float 0.01f lies slightly below 0.01, so a conversion that merely cut off the
        // fraction could lose a chip. The loop ends at 9799 because the fixture's limit would trim
        // anything larger.
        UserData::SetCoin(static_cast<float>(chips) * 0.01f);
        ASSERT_EQ(ShadowServerData::Coin(), chips) << chips;
    }
    // The fruit array is copied, so a fruit collected counts once in each store.
    UserData::SetFruit(std::make_shared<std::vector<int32_t>>(38, 0));
    // AddFruit takes a zero-based index. If both stores shared one array, the single fruit could
    // be counted twice and read as 2.
    UserData::AddFruit(4);
    EXPECT_EQ(UserData::Fruit()->at(4), 1);
    EXPECT_EQ(ShadowServerData::Fruit()->at(4), 1);
    ShadowServer::ServerMirror mirror;
    // ServerMirror writes to the same store that the static getters read.
    mirror.SetGetTokenByVideoCount(12);
    mirror.SetGetTokenNoVideoCount(3);
    EXPECT_EQ(ShadowServerData::GetTokenByVideoCount(), 12);
    EXPECT_EQ(ShadowServerData::GetTokenNoVideoCount(), 3);
}

}  // namespace
}  // namespace tumbla::test
