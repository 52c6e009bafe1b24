// The daily-grant clock: check times, allowances, and the date change.
#include "game/state/TimeDownUitl.h"

#include <gtest/gtest.h>

#include <memory>

#include "StateTestSupport.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

int64_t Day(int d, int h, int m = 0) {
    return GameClock::FromCivil(2026, 12, d, h, m);
}

class TimeDownUitlTest : public test::StateTest {
protected:
    // One check as the loop runs it, at `now`.
    void CheckAt(int64_t now) {
        GameClock::SetNowForTests(now);
        TimeDownUitl::Check();
    }
    void StartAt(int64_t now) {
        GameClock::SetNowForTests(now);
        TimeDownUitl::StartTimeDown();
    }
};

TEST_F(TimeDownUitlTest, FreeToolsAreGrantedOnlyWhenACheckTimeHasPassed) {
    struct Case {
        int64_t last, now;
        bool grant;
    } cases[] = {
        {Day(22, 22), Day(23, 9), false},      // yesterday 22:00 -> today 09:00
        {Day(22, 22), Day(23, 10, 30), true},  // ... -> today 10:30
        {Day(23, 10, 5), Day(23, 11), false},
        {Day(23, 11), Day(23, 12, 1), true},
        {Day(22, 20), Day(23, 1), true},  // before yesterday's 21:00
        {0, Day(23, 8), true},            // never checked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.last << " -> " << c.now);
        UserData::SetWallFreeCount(0);
        UserData::SetShakeFreeCount(0);
        UserData::SetNoBaffleFreeCount(3);
        UserData::SetWallFreeCheckTime(c.last);
        StartAt(c.now);
        const int32_t expectNoBaffle = c.grant ? 1 : 3;  // set to 1, never +1
        EXPECT_EQ(UserData::WallFreeCount(), c.grant ? 1 : 0);
        EXPECT_EQ(UserData::ShakeFreeCount(), c.grant ? 1 : 0);
        EXPECT_EQ(UserData::NoBaffleFreeCount(), expectNoBaffle);
        EXPECT_EQ(UserData::WallFreeCheckTime(), c.now);
    }
}

TEST_F(TimeDownUitlTest, VideoAllowanceGrowsTenPerPassedCheckTimeUpToThirty) {
    struct Case {
        int64_t last, now;
        int32_t start, expected;
    } cases[] = {
        {Day(23, 9), Day(23, 12, 30), 5, 25},   // b = 2
        {Day(23, 9), Day(23, 12, 30), 15, 30},  // limited to 30
        {Day(22, 22), Day(23, 13), 5, 5},       // b = 0: today's 10:00 and 12:00 are skipped
        {Day(22, 11), Day(23, 9), 0, 20},       // yesterday's 12:00 and 21:00
        {Day(23, 9), Day(23, 9, 30), 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " expecting " << c.expected);
        UserData::SetGetTokenByVideoCount(c.start);
        UserData::SetGetTokenByVideoTime(c.last);
        mirror->videoCounts.clear();
        StartAt(c.now);
        EXPECT_EQ(UserData::GetTokenByVideoCount(), c.expected);
        EXPECT_EQ(mirror->videoCounts.empty(), c.expected == c.start && c.start != 30);
        EXPECT_EQ(UserData::GetTokenByVideoTime(), c.now);
    }
}

TEST_F(TimeDownUitlTest, TheToastShowsOnlyAfterTheFirstLaunch) {
    int toasts = 0;
    struct Toasts : Util::ToastDoor {
        int* shown;
        explicit Toasts(int* n) : shown(n) {}
        void ShowToast(const std::string&, int style) override {
            ++*shown;
            EXPECT_EQ(style, 1);
        }
    };
    Util::ToastDoor::Install(std::make_unique<Toasts>(&toasts));
    UserData::SetGetTokenByVideoTime(Day(23, 9));
    UserData::CounterInfo()->launchTimes = 1;
    StartAt(Day(23, 10, 30));
    EXPECT_EQ(toasts, 0);
    UserData::CounterInfo()->launchTimes = 2;
    CheckAt(Day(23, 12, 30));
    EXPECT_EQ(toasts, 1);
    Util::ToastDoor::Reset();
}

TEST_F(TimeDownUitlTest, NoVideoAllowanceBecomesTenOncePerDateAcrossMidnight) {
    UserData::SetGetTokenNoVideoCount(3);
    UserData::SetGetTokenNoVideoTime(Day(23, 8));
    StartAt(Day(23, 23, 59));
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 3);  // same date: left alone, not limited to 10
    EXPECT_EQ(TimeDownUitl::am10(), Day(23, 10));

    // The repeating check runs every 30 s on the timer; cross midnight.
    GameClock::SetNowForTests(Day(24, 0, 0) + 20 * GameClock::TicksPerSecond);
    TimerManager::OnUpdate(0.5f);  // starts the interval clock
    TimerManager::OnUpdate(30.0f);
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 10);
    EXPECT_EQ(mirror->noVideoCounts, std::vector<int32_t>{10});
    EXPECT_EQ(TimeDownUitl::today(), Day(24, 0));
    EXPECT_EQ(TimeDownUitl::pm09(), Day(24, 21));

    UserData::SetGetTokenNoVideoCount(4);  // spent some; no refill until the next date
    CheckAt(Day(24, 22));
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 4);
    CheckAt(Day(25, 0, 1));
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 10);
}

TEST_F(TimeDownUitlTest, ARunningCheckThatWakesOnANewDateGrantsTheMissedEveningOnce) {
    // Started the evening before; the next check comes the next morning (the
    // process was asleep). That check grants the evening's 21:00 once; the
    // 10:00 passed while asleep is not credited (the reference moves to now);
    // the new date's later check times count again.
    StartAt(Day(23, 20));
    UserData::SetWallFreeCount(0);
    UserData::SetGetTokenByVideoCount(0);
    UserData::SetGetTokenNoVideoCount(2);

    CheckAt(Day(24, 10, 30));
    EXPECT_EQ(UserData::WallFreeCount(), 1);
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 10);
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 10);
    EXPECT_EQ(TimeDownUitl::today(), Day(24, 0));

    UserData::SetWallFreeCount(0);
    CheckAt(Day(24, 10, 31));
    EXPECT_EQ(UserData::WallFreeCount(), 0);
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 10);
    CheckAt(Day(24, 12, 1));  // the new date's own check times count again
    EXPECT_EQ(UserData::WallFreeCount(), 1);
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 20);
}

TEST_F(TimeDownUitlTest, StartingAgainReplacesTheRunningCheck) {
    StartAt(Day(23, 9));
    StartAt(Day(23, 9, 1));
    EXPECT_EQ(TimerManager::Count(), 1u);
}

}  // namespace
}  // namespace tumbla
