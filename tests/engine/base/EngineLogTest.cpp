/*
 * Tests that log lines reach a captured sink, that logging still works once the capture ends, and
 * that the test process has its environment.
 */
#include <gtest/gtest.h>

#include "engine/base/EngineLog.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace tumbla {

TEST(EngineLog, SinkReceivesLinesAndRestoresDefault) {
    {
        // The inner block ends the capture's life before the next write.
        test::LogCapture capture;
        EngineLog::Write(LogSeverity::Info, "hello");
        EXPECT_TRUE(capture.Contains("hello"));
    }
    // Past the capture, lines go to stderr again and nothing throws.
    EngineLog::Write(LogSeverity::Debug, "after capture");
}

TEST(EngineLog, LevelLettersFollowAndroid) {
    EXPECT_EQ(EngineLog::LevelLetter(LogSeverity::Verbose), 'V');
    EXPECT_EQ(EngineLog::LevelLetter(LogSeverity::Error), 'E');
    EXPECT_EQ(EngineLog::LevelLetter(LogSeverity::Assert), 'A');
}

}  // namespace tumbla

namespace tumbla {

TEST(TestMain, SetsTheTestEnvironment) {
    // The test only reads these variables, so they must be set before it runs.
    ASSERT_NE(std::getenv("TUMBLA_ASSET_DIR"), nullptr);
    ASSERT_NE(std::getenv("SDL_AUDIODRIVER"), nullptr);
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
}

}  // namespace tumbla
