/*
 * Raises real signals in the test process and checks that the first one only sets a flag, while a
 * second one ends the process. The handler and the flag are process-wide, so the tests pair
 * Install with Uninstall and call Reset to keep one case from leaking into the next.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "engine/platform/QuitSignal.h"

namespace tumbla {

TEST(QuitSignal, FirstSignalOnlyRequestsQuit) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        QuitSignal::Reset();
        QuitSignal::Install();
        EXPECT_FALSE(QuitSignal::QuitRequested());
        ASSERT_EQ(::raise(sig), 0);
        EXPECT_TRUE(QuitSignal::QuitRequested()) << sig;
        QuitSignal::Uninstall();
    }
    QuitSignal::Reset();
    EXPECT_FALSE(QuitSignal::QuitRequested());
}

TEST(QuitSignal, SecondSignalExitsAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit runs in a child process. The code names the second signal: SIGINT is 2, so 130 is
    // expected, and reaching _exit(0) fails the test.
    EXPECT_EXIT(
        {
            QuitSignal::Reset();
            QuitSignal::Install();
            ::raise(SIGTERM);
            ::raise(SIGINT);
            _exit(0);
        },
        ::testing::ExitedWithCode(128 + SIGINT), "");
}

TEST(QuitSignal, QuitRequestedFromCodeStillGetsAnOrderlyQuitOnTheFirstSignal) {
    QuitSignal::Reset();
    QuitSignal::Install();
    QuitSignal::RequestQuit();
    EXPECT_TRUE(QuitSignal::QuitRequested());
    ASSERT_EQ(::raise(SIGTERM), 0);  // would _exit if it counted as the second
    EXPECT_TRUE(QuitSignal::QuitRequested());
    QuitSignal::Uninstall();
    QuitSignal::Reset();
}

}  // namespace tumbla
