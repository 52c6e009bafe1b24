/*
 * Checks the game clock in scripted mode, where time is a start instant plus the real seconds a
 * callback reports, and in its normal mode, where it follows the machine. Setting and jumping the
 * scripted time shift the local, UTC and server readings together. The last test covers the parser
 * that turns the text of an instant into ticks.
 */
#include "game/core/GameClock.h"

#include <gtest/gtest.h>

#include "engine/base/DateTime.h"
#include "game/core/GameClockStep.h"

namespace tumbla {
namespace {

// Tests run with TZ=UTC, so local and UTC ticks are the same numbers.
class ScriptedClock : public testing::Test {
protected:
    void SetUp() override {
        GameClock::ResetForTests();
        // The clock calls back for each reading, so assigning real is all it takes to move time.
        // The callback holds this, so TearDown has to reset the clock before the fixture goes.
        GameClock::UseScriptedClock(At(9, 59, 50), [this] { return real; });
    }
    void TearDown() override { GameClock::ResetForTests(); }
    static int64_t At(int hour, int minute, int second) {
        return GameClock::FromCivil(2026, 3, 1, hour, minute, second);
    }
    double real = 0.0;
};

TEST_F(ScriptedClock, CountsTheFrameClocksRealSecondsFromTheStartInstant) {
    EXPECT_EQ(GameClock::NowTicks(), At(9, 59, 50));
    real = 20.0;
    // 09:59:50 plus 20 s is 10:00:10.
    EXPECT_EQ(GameClock::NowTicks(), At(10, 0, 10));
    EXPECT_EQ(GameClock::UtcNowTicks(), At(10, 0, 10));
    EXPECT_EQ(GameClock::ServerNowTicks(), At(10, 0, 10)) << "no server source: the device clock";
    EXPECT_DOUBLE_EQ(GameClock::ScriptedRealSeconds(), 20.0);
}

TEST_F(ScriptedClock, SettingBeforeTheFirstFrameMovesOnlyTheStart) {
    EXPECT_EQ(GameClock::SetScriptedNow(At(7, 0, 0)), "");  // back is fine: nothing has counted yet
    EXPECT_EQ(GameClock::NowTicks(), At(7, 0, 0));
    EXPECT_DOUBLE_EQ(GameClock::ScriptedRealSeconds(), 0.0);
}

TEST_F(ScriptedClock, OnceRunningSetsAndJumpsMoveEveryClockForwardOnly) {
    real = 10.0;
    // Ten seconds in, the clock reads 10:00:00, so setting 11:00:00 adds 3600 s. An empty string
    // means success; a refusal comes back as its message.
    EXPECT_EQ(GameClock::SetScriptedNow(At(11, 0, 0)), "");
    EXPECT_EQ(GameClock::NowTicks(), At(11, 0, 0));
    // The server's real-time clock moved by the same amount as the device clock.
    EXPECT_DOUBLE_EQ(GameClock::ScriptedRealSeconds(), 10.0 + 3600.0);
    EXPECT_TRUE(GameClock::JumpScripted(4320.0));
    // 4320 s are 72 minutes, which takes 11:00:00 to 12:12:00.
    EXPECT_EQ(GameClock::NowTicks(), At(12, 12, 0));
    EXPECT_DOUBLE_EQ(GameClock::ScriptedRealSeconds(), 10.0 + 3600.0 + 4320.0);

    // 12:00:00 now lies in the past, so it is refused, as are jumps of zero or less. The clock
    // stays at 12:12:00.
    EXPECT_NE(GameClock::SetScriptedNow(At(12, 0, 0)).find("only moves forward"), std::string::npos);
    EXPECT_FALSE(GameClock::JumpScripted(0.0));
    EXPECT_FALSE(GameClock::JumpScripted(-5.0));
    EXPECT_EQ(GameClock::NowTicks(), At(12, 12, 0));
}

TEST(GameClock, OutsideAutomationTheClockIsTheMachinesAndCannotBeScripted) {
    GameClock::ResetForTests();
    EXPECT_FALSE(GameClock::IsScripted());
    EXPECT_FALSE(GameClock::JumpScripted(60.0));
    EXPECT_FALSE(GameClock::SetScriptedNow(0).empty());
    // Read before the game clock, so it is the lower bound; the 60 s above it leave room for a
    // slow machine.
    const int64_t before = DateTime::Now().Ticks();
    const int64_t now = GameClock::NowTicks();
    EXPECT_GE(now, before);
    EXPECT_LT(now - before, 60 * GameClock::TicksPerSecond);
}

TEST(GameClockStep, ReadsLocalInstantsZonesAndRefusesTheRest) {
    const int64_t nine = GameClock::FromCivil(2026, 3, 1, 9, 59, 50);
    struct Case {
        const char* text;
        std::optional<int64_t> ticks;
    };
    // An offset is taken off to reach UTC: 11:59:50 at +02:00 and 04:29:50 at -05:30 are both
    // 09:59:50. February 29 passes in 2024 but not in 2026. The form is strict: missing digits, a
    // space for the T or a trailing space give no value.
    const Case cases[] = {
        {"2026-03-01T09:59:50", nine},
        {"2026-03-01T09:59:50Z", nine},  // TZ=UTC
        {"2026-03-01T11:59:50+02:00", nine},
        {"2026-03-01T04:29:50-05:30", nine},
        {"2024-02-29T00:00:00", GameClock::FromCivil(2024, 2, 29)},
        {"2026-02-29T00:00:00", std::nullopt},
        {"2026-13-01T00:00:00", std::nullopt},
        {"2026-03-01T24:00:00", std::nullopt},
        {"2026-03-01 09:59:50", std::nullopt},
        {"2026-3-1T09:59:50", std::nullopt},
        {"2026-03-01T09:59:50+2", std::nullopt},
        {"2026-03-01T09:59:50 ", std::nullopt},
        {"0000-01-01T00:00:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GameClockStep::ParseInstant(c.text), c.ticks);
    }
}

}  // namespace
}  // namespace tumbla
