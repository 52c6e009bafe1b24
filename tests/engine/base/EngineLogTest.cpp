#include <gtest/gtest.h>

#include "engine/base/EngineLog.h"
#include "support/TestSupport.h"

namespace tumbla {

TEST(EngineLog, SinkReceivesLinesAndRestoresDefault) {
    {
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
