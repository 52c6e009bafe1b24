/*
 * Checks the countdown that refills energy one unit at a time, at a pinned time and with a fake
 * server. SetEnergy puts the count and time stamp into UserData, MakeClock builds a clock whose
 * two callbacks record into the fixture, and the tests drive it through CatchUp, Refresh and
 * Advance. The count starts at 300, a unit is asked for on the step below 0, and at 40 energy the
 * countdown stands still.
 */
#include "game/ui/EnergyRefillClock.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/EventCenter.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

const int64_t kNow = GameClock::FromCivil(2026, 12, 24, 10, 0, 0);

class EnergyRefillClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset must come first, as it also resets the game clock that the next line pins.
        Reset();
        GameClock::SetNowForTests(kNow);
        UserData::Open();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        UserData::ResetForTests();
        ConfigSystem::ResetForTests();
        TimerManager::ResetForTests();
        EventCenter::ResetForTests();
        GameClock::ResetForTests();
    }
    // Energy `count` in the tier-0 slot, the refill clock stamped `secondsAgo` earlier.
    static void SetEnergy(int32_t count, int64_t secondsAgo = 0) {
        UserData::PhysicalAdd(0, count - UserData::PhysicalCount());
        UserData::SetPhysicalTime(kNow - secondsAgo * GameClock::TicksPerSecond);
    }
    EnergyRefillClock MakeClock() {
        EnergyRefillClockDef def;
        def.requestUnit = [this](auto answer) {
            ++requests;
            // Answers inside the request call, so the unit is already counted when Advance
            // returns.
            answer(std::vector<TokenCoinNum>{{1, 1}});
        };
        def.mirrorCount = [this](int32_t count) { mirrored.push_back(count); };
        return EnergyRefillClock(def);
    }

    test::TempDir dir;
    int requests = 0;
    std::vector<int32_t> mirrored;
};

TEST_F(EnergyRefillClockTest, OneUnitArrivesAfter301SecondsOfCountdownAndTheCountShows300DownTo0) {
    SetEnergy(30);
    EnergyRefillClock clock = MakeClock();
    clock.CatchUp();
    clock.Refresh();
    ASSERT_TRUE(clock.Running());
    std::vector<int32_t> shown;
    for (int s = 0; s < 301; ++s) {
        // The first call passes 0 s and shows 300; the 300 one-second steps after it bring the
        // count to 0.
        clock.Advance(s == 0 ? 0.0 : 1.0);
        shown.push_back(clock.Shown());
    }
    EXPECT_EQ(shown.front(), 300);
    EXPECT_EQ(shown.back(), 0);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(UserData::PhysicalCount(), 30);
    clock.Advance(1.0);  // the step at -1 asks for the unit and shows 300 again
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(UserData::PhysicalCount(), 31);
    EXPECT_EQ(clock.Shown(), 300);
}

TEST_F(EnergyRefillClockTest, FullEnergyStopsTheCountdownAndMirrorsTheCountIntoTheServer) {
    SetEnergy(39);
    EnergyRefillClock clock = MakeClock();
    clock.Refresh();
    EXPECT_TRUE(clock.Running());
    SetEnergy(40);
    clock.Refresh();
    EXPECT_FALSE(clock.Running());
    // 600 s is close to two full periods, yet the stopped clock asks for nothing and mirrors no
    // further count.
    clock.Advance(600.0);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(mirrored, (std::vector<int32_t>{39, 40}));
}

TEST_F(EnergyRefillClockTest, CatchUpTakesThePartOfAPeriodSpentAwayOffTheCountdown) {
    struct Case {
        int32_t countTime;
        int64_t awaySeconds;
        int32_t expected;
    };
    // 1000 s away = 3 whole periods (the server's business) + 100 s.
    for (const Case& c : {Case{250, 1000, 150}, Case{80, 1000, 280}, Case{100, 1000, 300}, Case{250, 0, 250}}) {
        SetEnergy(20, c.awaySeconds);
        UserData::SetPhysicalCountTime(c.countTime);
        EnergyRefillClock clock = MakeClock();
        clock.CatchUp();
        // Time away is taken in periods of 300 s, and 1000 s leaves 100: 250 - 100 = 150; 80 - 100
        // = -20, which wraps to 280; 100 - 100 = 0, which becomes a fresh 300.
        EXPECT_EQ(UserData::PhysicalCountTime(), c.expected) << c.countTime << " after " << c.awaySeconds << " s";
        EXPECT_TRUE(clock.Running());
    }
    SetEnergy(40, 1000);
    UserData::SetPhysicalCountTime(250);
    EnergyRefillClock full = MakeClock();
    full.CatchUp();
    EXPECT_EQ(UserData::PhysicalCountTime(), 250) << "no catch-up at full energy";
    EXPECT_FALSE(full.Running());
}

}  // namespace
}  // namespace tumbla
