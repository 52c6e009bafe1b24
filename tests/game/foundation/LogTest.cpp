/*
 * Pins the log's tags, line layout, level gate, handling of bad formats, console mode and log
 * file. Most tests log a few entries, read them back through test::LogCapture and compare whole
 * lines; the file tests open a log in a temporary directory and read it from disk. Level, mode and
 * file are static state, so the fixture resets the log before and after each test. A file test has
 * to open its file before it logs, and a test that swaps the engine sink puts the old one back
 * before it checks the text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "engine/base/DateTime.h"
#include "game/foundation/Log.h"
#include "game/foundation/Pool.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

struct Widget {};
// The virtual destructor makes Shape polymorphic, so a Shape reference can be asked for its
// run-time type. The tag test relies on this to get Circle from a const Shape&.
struct Shape {
    virtual ~Shape() = default;
};
struct Circle : Shape {};
// A pooled item, as pools hold them.
struct Ball : SimpleRecycleItem<Ball> {};
template <class T>
struct Box {};
enum class Color { Red = 3 };

// Counts how often its text is taken, to prove the gate comes first.
struct Probe {
    // A pointer, so that the const conversion below can count, and copies of a probe add to the
    // same counter.
    int* taken;
    operator std::string_view() const {
        ++*taken;
        return "probe";
    }
};

class LogTest : public ::testing::Test {
protected:
    // Resetting here as well as in TearDown keeps out a level or mode left behind by a test that
    // does not use this fixture.
    void SetUp() override { Log::ResetForTests(); }
    void TearDown() override { Log::ResetForTests(); }
    test::TempDir dir;
};

}  // namespace

TEST_F(LogTest, TagsAreMadeFromNullStringsValuesTypesAndObjects) {
    Widget w;
    Circle c;
    const Shape& asShape = c;
    // A typed null pointer must give the same tag as a bare nullptr, and not the name of its type.
    const Widget* none = nullptr;
    const Box<Widget> box;
    const auto shared = std::make_shared<Widget>();
    struct Case {
        std::string tag;
        const char* expected;
    };
    // Strings and numbers are used as they are and an enum by its number. Objects give their type
    // name, and pointers and shared pointers that of the object they point to. Type arguments are
    // shown in angle brackets, nested ones too; the map row expects the key type alone.
    const Case cases[] = {
        {Log::MakeTag(nullptr), "[Vesk-null] "},
        {Log::MakeTag(none), "[Vesk-null] "},
        {Log::MakeTag("Board"), "[Vesk-Board] "},
        {Log::MakeTag(std::string("Sound")), "[Vesk-Sound] "},
        {Log::MakeTag(42), "[Vesk-42] "},
        {Log::MakeTag(Color::Red), "[Vesk-3] "},
        {Log::MakeTag(w), "[Vesk-Widget] "},
        {Log::MakeTag(&w), "[Vesk-Widget] "},
        {Log::MakeTag(shared), "[Vesk-Widget] "},
        {Log::MakeTag(asShape), "[Vesk-Circle] "},
        {Log::MakeTag(box), "[Vesk-Box<Widget>] "},
        {Log::MakeTag(TypeOf<Box<Widget>>()), "[Vesk-Box<Widget>] "},
        {Log::MakeTag(TypeOf<SimplePool<Ball>>()), "[Vesk-SimplePool<Ball>] "},
        {Log::MakeTag(TypeOf<Box<Box<Widget>>>()), "[Vesk-Box<Box<Widget>>] "},
        {Log::MakeTag(TypeOf<std::map<int, Widget>>()), "[Vesk-map<int>] "},
    };
    for (const auto& c2 : cases) EXPECT_EQ(c2.tag, c2.expected);
    // GetLogTag returns the bare tag. MakeTag's results above end in a space, so that the message
    // can follow directly.
    EXPECT_EQ(LogTag::GetLogTag("Pool", Log::TAG_FORMAT), "[Vesk-Pool]");
    // The pattern supplies the brackets around the type arguments, {0} standing for their list.
    EXPECT_EQ(TypeExtension::ReadableName<Box<Widget>>("[{0}]"), "Box[Widget]");
}

TEST_F(LogTest, PlatformLinesUseAndroidLettersAndGoToTheLogFile) {
    ASSERT_TRUE(Log2Android::OpenFile(dir.DataPath() + "logs/tumbla.log"));
    test::LogCapture log;
    log.Expect("E/[Vesk-Net] ");
    // 2.25 has an exact binary value, so this is a true tie: it has to round away from zero to
    // 2.3, where rounding half to even would give 2.2.
    Log::D("Board", "dropped {0} at {1:F1}", 3, 2.25);
    Log::W(TypeOf<Widget>(), "careful");
    Log::E("Net", "failed");
    const auto lines = log.Lines();
    // An assertion, because the indexing below would run past the end if a line were missing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "D/[Vesk-Board] dropped 3 at 2.3");
    EXPECT_EQ(lines[1], "W/[Vesk-Widget] careful");
    EXPECT_EQ(lines[2], "E/[Vesk-Net] failed");

    const std::string file = Log2Android::CurrentFile();
    EXPECT_EQ(file, dir.DataPath() + "logs/tumbla.log");
    // Reads the file while the log still has it open, so a line must have left the log's buffers
    // by the time the logging call returns.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("D/[Vesk-Board] dropped 3 at 2.3\n"), std::string::npos);
    EXPECT_NE(text.str().find("E/[Vesk-Net] failed\n"), std::string::npos);
}

TEST_F(LogTest, LevelGateDropsLowerEntriesBeforeBuildingText) {
    test::LogCapture log;
    struct Case {
        Log::LogLevel level;
        int written;  // of V, D, I, W, E
    };
    // A level lets through itself and what is above it. Warn, for example, passes W and E, so 2 of
    // the 5 calls write; Assert lies above Error and passes none.
    const Case cases[] = {{Log::LogLevel::Verbose, 5}, {Log::LogLevel::Debug, 4}, {Log::LogLevel::Info, 3},
                          {Log::LogLevel::Warn, 2},    {Log::LogLevel::Error, 1}, {Log::LogLevel::Assert, 0}};
    log.Expect("E/[Vesk-t]");
    for (const auto& c : cases) {
        Log::logLevel = c.level;
        // The capture keeps the lines of earlier rounds, so only the difference belongs to this
        // level.
        const std::size_t before = log.Lines().size();
        Log::V("t", "v");
        Log::D("t", "d");
        Log::I("t", "i");
        Log::W("t", "w");
        Log::E("t", "e");
        EXPECT_EQ(log.Lines().size() - before, static_cast<std::size_t>(c.written))
            << static_cast<int>(c.level);
    }

    // Below the gate no tag, message or argument text is taken at all.
    int taken = 0;
    const Probe probe{&taken};
    Log::logLevel = Log::LogLevel::Warn;
    Log::I(probe, probe, probe);
    EXPECT_EQ(taken, 0);
    Log::W(probe, probe, probe);
    // One conversion each for tag, message and argument. The argument's text is taken although the
    // message has no placeholder to show it.
    EXPECT_EQ(taken, 3);
    EXPECT_EQ(log.Lines().back(), "W/[Vesk-probe] probe");
}

TEST_F(LogTest, BadFormatsAreWrittenUnchanged) {
    test::LogCapture log;
    // In each row the comma operator logs first and then copies the newest captured line, so a row
    // holds the outcome of its own call. D2 pads whole numbers, which turns 5 into 05, but does
    // not apply to 1.5, so that format is written as it stands. A call without arguments is not
    // formatted, and its {0} survives.
    const struct {
        std::string line;
        const char* expected;
    } cases[] = {
        {(Log::I("t", "no args {0}"), log.Lines().back()), "I/[Vesk-t] no args {0}"},
        {(Log::I("t", "missing {1}", 5), log.Lines().back()), "I/[Vesk-t] missing {1}"},
        {(Log::I("t", "lone { brace", 5), log.Lines().back()), "I/[Vesk-t] lone { brace"},
        {(Log::I("t", "bad format {0:D2}", 1.5), log.Lines().back()), "I/[Vesk-t] bad format {0:D2}"},
        {(Log::I("t", "ok {0:D2}", 5), log.Lines().back()), "I/[Vesk-t] ok 05"},
        {(Log::I("t", "", 5), log.Lines().back()), "I/[Vesk-t] "},
        {(Log::I("t", 2.5), log.Lines().back()), "I/[Vesk-t] 2.5"},
        {(Log::I("t", DateTime(2024, 3, 5, 1, 2, 3)), log.Lines().back()), "I/[Vesk-t] 03/05/2024 01:02:03"},
        {(Log::I("t", Widget{}), log.Lines().back()), "I/[Vesk-t] Widget"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);
}

TEST_F(LogTest, ConsoleModeWritesChannelPrefixedLines) {
    test::LogCapture log;
    log.Expect("Error: [Vesk-t]");
    // Switches to the console layout, where a channel word replaces the letter. The tag already
    // ends in a space, which is why the expected lines have two before the message.
    Log::logVeskStack = true;
    Log::D("t", "hello {0}", "you");
    Log::W("t", "warn");
    Log::E("t", "bad");
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Log: [Vesk-t]  hello you");
    EXPECT_EQ(lines[1], "Warning: [Vesk-t]  warn");
    EXPECT_EQ(lines[2], "Error: [Vesk-t]  bad");
    EXPECT_TRUE(Log2Android::CurrentFile().empty());  // the platform log was never touched
}

TEST_F(LogTest, LogFileRotatesKeepingThreeGenerations) {
    test::LogCapture log;
    ASSERT_TRUE(Log2Android::OpenFile(dir.DataPath() + "logs/tumbla.log"));
    // A line is this chunk plus a short tag and a line end, so a little over 1000 bytes.
    const std::string chunk(1000, 'x');
    // About 4.5 MiB of lines: enough for four rotations.
    for (int i = 0; i < 4700; ++i) Log::I("t", chunk);
    namespace fs = std::filesystem;
    const std::string base = dir.DataPath() + "logs/tumbla.log";
    EXPECT_TRUE(fs::exists(base));
    // Four rotations would leave four old files; the oldest must be gone, so .1 to .3 exist and .4
    // does not.
    for (int i = 1; i <= 3; ++i) {
        const std::string old = base + "." + std::to_string(i);
        ASSERT_TRUE(fs::exists(old)) << old;
        // A file is rotated before a line would take it past the limit. It can therefore fall
        // short by about one line at most, which the margin of 2000 bytes allows for.
        EXPECT_LE(fs::file_size(old), Log2Android::kRotateBytes);
        EXPECT_GT(fs::file_size(old), Log2Android::kRotateBytes - 2000);
    }
    EXPECT_FALSE(fs::exists(base + ".4"));
    EXPECT_LE(fs::file_size(base), Log2Android::kRotateBytes);
}

// Gives an empty string if the file cannot be opened, so a search for expected text then fails,
// while a check that some text is absent would pass. The tests therefore use both kinds of check
// on the same text.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Start-up silences the console (level Assert, a quiet engine sink); the
// file must still hear every warning and error, and never a secret.
TEST_F(LogTest, SilencedConsoleStillPutsWarningsAndErrorsInTheFileWithoutSecrets) {
    const std::string path = dir.DataPath() + "state/tumbla.log";
    ASSERT_TRUE(Log2Android::OpenFile(path));
    // The longer entry contains the shorter one. Replacing the shorter first would leave
    // "<hidden>-key" in the output, and the line expected below would not match.
    Log2Android::SetRedactions({"s3cr3t-key", "", "s3cr3t"});
    // With false the sink drops Debug but still passes Info to the file; the next test passes true
    // and sees Verbose arrive.
    const EngineLog::Sink before = EngineLog::SetSink(Log2Android::FileOnlySink(false));
    // This gate alone would stop all three Log calls below. The warning and the error must still
    // reach the file, and the info entry must not.
    Log::logLevel = Log::LogLevel::Assert;

    Log::I("Store", "info stays out");
    Log::W("Store", "disk nearly full");
    Log::E("Store", "save failed: {0} (key s3cr3t-key, iv s3cr3t)", "No space left on device");
    EngineLog::Write(LogSeverity::Debug, "[engine] debug stays out");
    EngineLog::Write(LogSeverity::Info, "[engine] started headless");
    EngineLog::Write(LogSeverity::Error, "[engine] token s3cr3t leaked?");
    EngineLog::SetSink(before);

    const std::string text = ReadAll(path);
    EXPECT_EQ(text.find("info stays out"), std::string::npos);
    EXPECT_EQ(text.find("debug stays out"), std::string::npos);
    EXPECT_NE(text.find("W/[Vesk-Store] disk nearly full\n"), std::string::npos) << text;
    EXPECT_NE(text.find("E/[Vesk-Store] save failed: No space left on device (key <hidden>, iv <hidden>)\n"),
              std::string::npos)
        << text;
    // Engine lines have a space after the letter, platform lines a slash, so the two sources can
    // be told apart in one file.
    EXPECT_NE(text.find("I [engine] started headless\n"), std::string::npos) << text;
    EXPECT_NE(text.find("E [engine] token <hidden> leaked?\n"), std::string::npos) << text;
    // Searches the whole file, so it covers the platform lines and the engine lines alike.
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << text;
}

// The engine sinks and the platform log share the file: a platform line is
// written to the file once, not again through the engine sink.
TEST_F(LogTest, EngineSinkDoesNotWriteAPlatformLineASecondTime) {
    const std::string path = dir.DataPath() + "tumbla.log";
    ASSERT_TRUE(Log2Android::OpenFile(path));
    const EngineLog::Sink before = EngineLog::SetSink(Log2Android::FileOnlySink(true));
    Log::D("Board", "once");
    EngineLog::Write(LogSeverity::Verbose, "[engine] verbose reaches the file");
    EngineLog::SetSink(before);
    const std::string text = ReadAll(path);
    const size_t first = text.find("D/[Vesk-Board] once");
    ASSERT_NE(first, std::string::npos) << text;
    // Starting one character after the first hit finds any second copy of the line.
    EXPECT_EQ(text.find("D/[Vesk-Board] once", first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("V [engine] verbose reaches the file"), std::string::npos) << text;
}

TEST_F(LogTest, AnUnopenableLogFileIsReportedAndLeavesFileLoggingOff) {
    test::LogCapture log;
    log.Expect("cannot open the log file");
    const std::string blocker = dir.DataPath() + "file";
    // The temporary stream closes at the end of the statement, leaving a regular file. A path that
    // uses it as a folder cannot be opened, whatever the user's rights.
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(Log2Android::OpenFile(blocker + "/tumbla.log"));
    EXPECT_FALSE(Log2Android::FileOpen());
    EXPECT_TRUE(log.Contains("cannot open the log file " + blocker + "/tumbla.log"));
    Log::logLevel = Log::LogLevel::Assert;
    Log::E("t", "nowhere to go");  // no file: nothing happens, nothing crashes
}

}  // namespace tumbla
