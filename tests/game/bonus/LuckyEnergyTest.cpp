// The lucky-energy jar on a pinned clock: the catch-up at board start, the
// count timer, the daily limit of crazy nights and the stored record.

#include <gtest/gtest.h>

#include <memory>

#include "game/ads/AdsDoors.h"
#include "game/board/BoardDoors.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/CycleStartup.h"
#include "game/bonus/LuckyEnergy.h"
#include "game/core/EventCenter.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/state/AttrValue.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla::test {
namespace {

constexpr int64_t kSecond = GameClock::TicksPerSecond;

class LuckyEnergyTest : public ::testing::Test {
protected:
    LuckyEnergyTest() {
        UserData::ResetForTests();
        TimerManager::ResetForTests();
        EventCenter::ResetForTests();
        LuckyEnergy::ResetForTests();
        SetClock(GameClock::FromCivil(2026, 12, 25, 9, 0, 0));
    }
    ~LuckyEnergyTest() override {
        LuckyEnergy::ResetForTests();
        TimerManager::ResetForTests();
        UserData::ResetForTests();
        GameClock::ResetForTests();
        BoardCycleDoor::Reset();
    }
    void SetClock(int64_t ticks) {
        now = ticks;
        GameClock::SetNowForTests(now);
    }
    // Local clock and the frame-driven timers move together, one second a tick.
    void Run(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            SetClock(now + kSecond);
            TimerManager::OnUpdate(1.0f);
        }
    }
    void StoreRecord(int32_t power, int64_t lastRecover, int64_t lastConsume = 0, int32_t times = 0) {
        LuckyEnergyRecord r;
        r.LuckyPower = power;
        r.lastRecoverTime = lastRecover;
        r.lastConsumeTime = lastConsume;
        r.Times = times;
        LuckyEnergy::Store(r);
    }
    // Seconds to the next +10, from the count timer's state.
    float NextGainIn() const {
        const TimerManager::Timer* t = TimerManager::Find(LuckyEnergy::kCountTimer);
        if (!t || t->isStoped) return -1.0f;
        return t->delay + t->timeSpace;
    }

    TempDir dir;
    LogCapture logs;
    int64_t now = 0;
};

TEST_F(LuckyEnergyTest, ANewRecordStartsHalfFullWithTheClockAsItsLastRecovery) {
    const LuckyEnergyRecord r = LuckyEnergy::Load();
    EXPECT_EQ(r.LuckyPower, 50);
    EXPECT_EQ(r.Times, 0);
    EXPECT_EQ(r.lastRecoverTime, now);
    EXPECT_EQ(r.lastConsumeTime, 0);
}

TEST_F(LuckyEnergyTest, TheCatchUpAtBoardStartPaysWholeStepsAndKeepsTheRemainder) {
    struct Case {
        int64_t elapsed;  // seconds since the last recovery
        int32_t before, after;
        float nextGainIn;  // -1: no count running
        int64_t lastRecoverAgo;
    } cases[] = {
        {12960, 50, 80, 4320, 0},     // three whole steps
        {4321, 50, 60, 4319, 1},      // one step and a second kept
        {4319, 50, 50, 1, 4319},      // no step yet: the count finishes the one begun
        {0, 50, 50, 4320, 0},         // started just now
        {-5, 50, 50, -1, -5},         // the clock went back: nothing at all
        {100000, 50, 100, -1, 0},     // full: stops at 100, no count
        {4320, 95, 100, -1, 0},       // 95 + 10 is exactly full
    };
    for (const Case& c : cases) {
        TimerManager::ResetForTests();
        StoreRecord(c.before, now - c.elapsed * kSecond);
        LuckyEnergy::InitCountTimeTask();
        const LuckyEnergyRecord r = LuckyEnergy::Load();
        EXPECT_EQ(r.LuckyPower, c.after) << c.elapsed;
        EXPECT_FLOAT_EQ(NextGainIn(), c.nextGainIn) << c.elapsed;
        EXPECT_EQ((now - r.lastRecoverTime) / kSecond, c.lastRecoverAgo) << c.elapsed;
    }
}

TEST_F(LuckyEnergyTest, TheCountAddsTenEveryStepStopsAtOneHundredAndIsNotPaidTwiceAtTheNextStart) {
    StoreRecord(70, now - 4000 * kSecond);
    LuckyEnergy::InitCountTimeTask();
    // The timers do not count the tick they are started in: the first +10
    // comes with the 321st one-second tick.
    Run(320);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 70);
    Run(1);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 80);
    Run(4320);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 90);

    // A restart 100 s later counts from the last gain, not from the start.
    SetClock(now + 100 * kSecond);
    LuckyEnergy::InitCountTimeTask();
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 90);
    EXPECT_FLOAT_EQ(NextGainIn(), 4220.0f);

    Run(4221);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 100);
    EXPECT_LT(NextGainIn(), 0.0f) << "a full jar stops its count";
    Run(5000);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 100);
}

TEST_F(LuckyEnergyTest, AnAdOn95FillsTheJarAndStopsTheCount) {
    StoreRecord(95, now);
    LuckyEnergy::DoCountTimer(4320);
    AdsLuckyEnergyDoor::Get().AddPower(10);  // the default door: nothing
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 95);
    LuckyEnergy::AddPower(10);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 100);
    EXPECT_LT(NextGainIn(), 0.0f);
}

TEST_F(LuckyEnergyTest, AfterFourCrazyNightsInADayTheJarGainsNothingUntilTheNextDay) {
    StoreRecord(100, now);
    for (int night = 1; night <= 4; ++night) {
        LuckyEnergy::ConsumeLuckyEnergy();
        EXPECT_EQ(LuckyEnergy::Times(), night);
        EXPECT_EQ(LuckyEnergy::LuckyPower(), 0);
        LuckyEnergy::AddPower(100);
    }
    EXPECT_EQ(LuckyEnergy::Times(), 4);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 0) << "the fourth night stops the jar (ads and time alike)";
    LuckyEnergy::AddPower(10);
    Run(4320);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 0);

    // The next day resets the count of nights and the jar fills again.
    SetClock(GameClock::FromCivil(2026, 12, 26, 8, 0, 0));
    LuckyEnergy::AddPower(10);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 10);
    EXPECT_EQ(LuckyEnergy::Times(), 0);
}

TEST_F(LuckyEnergyTest, TheFourthNightWaitsUntilNoonBeforeTheCountStartsAgain) {
    struct Case {
        int hour;
        float delay;  // seconds; the timer fires on the next tick at 0
    } cases[] = {{9, 10800.0f}, {11, 3600.0f}, {13, 0.0f}};
    for (const Case& c : cases) {
        TimerManager::ResetForTests();
        SetClock(GameClock::FromCivil(2026, 12, 25, c.hour, 0, 0));
        StoreRecord(100, now, now - kSecond, 3);
        LuckyEnergy::ConsumeLuckyEnergy();
        const TimerManager::Timer* wait = TimerManager::Find(LuckyEnergy::kRefreshTimer);
        ASSERT_TRUE(wait) << c.hour;
        EXPECT_FLOAT_EQ(wait->delay, c.delay) << c.hour;
        TimerManager::OnUpdate(c.delay > 0 ? c.delay : 0.016f);
        if (c.delay > 0) TimerManager::OnUpdate(0.016f);
        EXPECT_FLOAT_EQ(NextGainIn(), 4320.0f) << c.hour;
    }
}

TEST_F(LuckyEnergyTest, TheFirstNightOfTheDayRestartsTheCountSoTheEmptyJarFillsAgain) {
    StoreRecord(100, now - 9000 * kSecond, GameClock::FromCivil(2026, 12, 24, 20, 0, 0), 2);
    LuckyEnergy::ConsumeLuckyEnergy();
    EXPECT_EQ(LuckyEnergy::Times(), 1);
    Run(4321);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 10);
}

TEST_F(LuckyEnergyTest, TheRecordSurvivesItsEncodingAndAnUnreadableOneStartsOver) {
    LuckyEnergyRecord r;
    r.lastRecoverTime = now - 77;
    r.lastConsumeTime = now - 99;
    r.LuckyPower = 42;
    r.Times = 3;
    LuckyEnergyRecord back;
    ASSERT_TRUE(LuckyEnergyRecord::Decode(LuckyEnergyRecord::Encode(r), back));
    EXPECT_EQ(back, r);

    logs.Expect("does not decode");
    auto junk = std::make_shared<OpaqueRecord>();
    junk->typeName = "LuckyEnergy";
    junk->bytes = "\xff\x01not cbor";
    UserData::SetLuckyEnergyData(junk);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 50);
}

TEST_F(LuckyEnergyTest, TheJarButtonOpensTheCrazyNightPanelWhenFullOrAtTheFourthNight) {
    CycleStartup::InstallDoors();
    struct Case {
        int32_t power, times;
        const char* panel;
    } cases[] = {{100, 0, UI::UI_CRAZYNIGHT_PANEL},
                 {0, 4, UI::UI_CRAZYNIGHT_PANEL},
                 {99, 3, UI::UI_LUCKYENERGY_PANEL},
                 {50, 0, UI::UI_LUCKYENERGY_PANEL}};
    for (const Case& c : cases) {
        StoreRecord(c.power, now, c.times ? now : 0, c.times);
        EXPECT_EQ(TNGameSystem::LuckyEnergyPanelName(), c.panel) << c.power << "/" << c.times;
    }
    CycleStartup::ResetForTests();
}

}  // namespace
}  // namespace tumbla::test
