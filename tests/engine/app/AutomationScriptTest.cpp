/*
 * Checks how one line of an automation script, in JSON or the short form, becomes a typed step, is
 * skipped, or gives an error. Most tests call ParseAutomationLine directly; the splitter turns a
 * semicolon script into lines for it, and the script check goes through a whole text and reports
 * the first bad line. Registered steps go through the same entry point but check their values with
 * their own parse function. The step registry is shared static state, so the RegisteredSteps
 * fixture refills it for each test and empties it afterwards.
 */
#include <gtest/gtest.h>

#include "engine/app/AutomationScript.h"

#include <algorithm>

#include "engine/automation/AutomationSteps.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

TEST(AutomationScript, ParsesEveryStepKind) {
    struct Case {
        const char* line;
        StepOp op;
    };
    const Case cases[] = {
        {R"({"op":"wait","seconds":1.5})", StepOp::Wait},
        {R"({"op":"frames","count":3})", StepOp::Frames},
        {R"({"op":"tap","x":10,"y":20.5})", StepOp::Tap},
        {R"({"op":"hold","x":1,"y":2,"seconds":0.25,"pointer":7})", StepOp::Hold},
        {R"({"op":"move","x":1,"y":2})", StepOp::Move},
        {R"({"op":"key","key":"escape"})", StepOp::Key},
        {R"({"op":"text","text":"héllo"})", StepOp::Text},
        {R"({"op":"click","path":"Canvas/Panel/Button"})", StepOp::Click},
        {R"({"op":"screenshot","path":"out.png"})", StepOp::Screenshot},
        {R"({"op":"record"})", StepOp::Record},
        {R"({"op":"sound","path":"out.wav"})", StepOp::Sound},
        {R"(  {"op":"dump"}  )", StepOp::Dump},
        {R"({"op":"quit"})", StepOp::Quit},
        {R"({"op":"down","x":1,"y":2})", StepOp::Down},
        {R"({"op":"up"})", StepOp::Up},
        {R"({"op":"hold","seconds":2})", StepOp::Hold},
        // The short form.
        {"wait 2", StepOp::Wait},
        {"frames 3", StepOp::Frames},
        {"tap 270 600", StepOp::Tap},
        {"press 270 600", StepOp::Down},
        {"down 1 2", StepOp::Down},
        {"hold 5", StepOp::Hold},
        {"hold 1 2 0.5", StepOp::Hold},
        {"release", StepOp::Up},
        {"up 3 4", StepOp::Up},
        {"move 1.5 2", StepOp::Move},
        {"key escape", StepOp::Key},
        {"text two words", StepOp::Text},
        {"click Canvas/Panel/Button", StepOp::Click},
        {"  screenshot out dir/shot.png ", StepOp::Screenshot},
        {"record", StepOp::Record},
        {"sound board sounds.wav", StepOp::Sound},
        {"dump", StepOp::Dump},
        {"quit", StepOp::Quit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StepParse p = ParseAutomationLine(c.line);
        // ASSERT ends the test here, so the next line cannot read an empty optional.
        ASSERT_TRUE(p.step.has_value()) << p.error;
        EXPECT_EQ(p.step->op, c.op);
    }
    StepParse hold = ParseAutomationLine(R"({"op":"hold","x":1,"y":2,"seconds":0.25,"pointer":7})");
    EXPECT_EQ(hold.step->point, glm::vec2(1, 2));
    EXPECT_EQ(hold.step->seconds, 0.25);
    EXPECT_EQ(hold.step->pointer, 7);
    EXPECT_EQ(ParseAutomationLine(R"({"op":"key","key":"enter"})").step->key, Key::Enter);
    EXPECT_EQ(ParseAutomationLine(R"({"op":"click","path":"A/B"})").step->text, "A/B");

    // The short form carries the same values as the long one.
    StepParse shortHold = ParseAutomationLine("hold 1 2 0.25");
    EXPECT_EQ(shortHold.step->point, glm::vec2(1, 2));
    EXPECT_TRUE(shortHold.step->hasPoint);
    EXPECT_EQ(shortHold.step->seconds, 0.25);
    StepParse keepHeld = ParseAutomationLine("hold 5");
    // With one value, hold has a time and no point; with three it has x, y and time. hasPoint
    // tells the two apart, because point alone cannot show that it was left out.
    EXPECT_FALSE(keepHeld.step->hasPoint);
    EXPECT_EQ(keepHeld.step->seconds, 5.0);
    EXPECT_FALSE(ParseAutomationLine("up").step->hasPoint);
    // Text runs to the end of the line: the double space inside is kept and the trailing space is
    // cut. A path is taken whole too, so it may contain spaces.
    EXPECT_EQ(ParseAutomationLine("text two  words ").step->text, "two  words");
    EXPECT_EQ(ParseAutomationLine("screenshot out dir/shot.png").step->text, "out dir/shot.png");
    EXPECT_EQ(ParseAutomationLine("frames 3").step->count, 3);
}

TEST(AutomationScript, ShortScriptSplitsOnSemicolons) {
    // Each semicolon becomes a line break and one more is added at the end. Spaces stay, and an
    // empty part gives a blank line, which the line parser skips.
    EXPECT_EQ(SplitShortScript("wait 2; press 270 600;hold 5;; quit"), "wait 2\n press 270 600\nhold 5\n\n quit\n");
    EXPECT_EQ(SplitShortScript(""), "\n");
}

TEST(AutomationScript, SkipsBlankAndCommentLines) {
    // A lone carriage return is what a blank line of a CRLF file leaves after a split at the line
    // feed.
    for (const char* line : {"", "   ", "\r", "# a comment", "  // another"}) {
        SCOPED_TRACE(line);
        StepParse p = ParseAutomationLine(line);
        // skipped separates a line with nothing to do from a bad one, as neither has a step.
        EXPECT_TRUE(p.skipped);
        EXPECT_FALSE(p.step.has_value());
    }
}

TEST(AutomationScript, BadLinesGiveAnErrorNotAStep) {
    struct Case {
        const char* line;
        // Matching a part of the message lets the wording around it change without breaking the
        // test.
        const char* errorFragment;
    };
    // Values are refused, not repaired: a count of 1.5 is not rounded, and the string "1" is not
    // taken as a number in JSON. [1,2] is valid JSON but no object. A point needs both numbers, so
    // a hold with x alone asks for y.
    const Case cases[] = {
        {"{not json", "not JSON"},
        {"[1,2]", "JSON object"},
        {R"({"x":1})", "\"op\""},
        {R"({"op":5})", "\"op\""},
        {R"({"op":"jump"})", "unknown op"},
        {R"({"op":"wait"})", "seconds"},
        {R"({"op":"wait","seconds":-1})", "seconds"},
        {R"({"op":"wait","seconds":1e9})", "seconds"},
        {R"({"op":"wait","seconds":"soon"})", "seconds"},
        {R"({"op":"frames","count":1.5})", "count"},
        {R"({"op":"frames","count":-2})", "count"},
        {R"({"op":"frames","count":99999999999})", "count"},
        {R"({"op":"tap","x":1})", "\"y\""},
        {R"({"op":"tap","x":"1","y":2})", "\"x\""},
        {R"({"op":"tap","x":1e12,"y":2})", "range"},
        {R"({"op":"tap","x":1,"y":2,"pointer":"a"})", "pointer"},
        {R"({"op":"hold","x":1,"y":2})", "seconds"},
        {R"({"op":"key","key":"f13"})", "unknown key"},
        {R"({"op":"key"})", "key"},
        {R"({"op":"text"})", "text"},
        {R"({"op":"click","path":""})", "empty"},
        {R"({"op":"screenshot"})", "path"},
        {R"({"op":"dump","a":[[[[[[[[[[1]]]]]]]]]]})", "not JSON"},  // nesting limit
        {R"({"op":"hold","x":1,"seconds":1})", "\"y\""},
        {"jump 3", "unknown op"},
        {"wait", "seconds"},
        {"wait soon", "seconds"},
        {"frames 1.5", "count"},
        {"tap 1", "\"y\""},
        {"tap 1 2 3", "too many"},
        {"hold 1 2", "seconds"},  // a point but no time
        {"key f13", "unknown key"},
        {"screenshot", "path"},
        {"quit now", "too many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StepParse p = ParseAutomationLine(c.line);
        EXPECT_FALSE(p.step.has_value());
        EXPECT_FALSE(p.skipped);
        EXPECT_NE(p.error.find(c.errorFragment), std::string::npos) << p.error;
    }
}

}  // namespace
}  // namespace tumbla

namespace tumbla {
namespace {

// A game-style step: "speed FACTOR [UNIT]" with a checked factor.
class RegisteredSteps : public testing::Test {
protected:
    void SetUp() override {
        // Clears steps left by other tests, so the names listed later depend on this fixture
        // alone.
        AutomationSteps::ResetForTests();
        AutomationSteps::StepDef speed;
        speed.name = "speed";
        speed.synopsis = "speed FACTOR [UNIT]";
        speed.help = "a test step";
        // The words of the short form fill these fields in order: speed 2.5 km gives factor 2.5
        // and unit km.
        speed.shortKeys = {"factor", "unit"};
        speed.parse = [](const nlohmann::json& j, std::string& error) -> std::optional<nlohmann::json> {
            auto f = j.find("factor");
            // The type is checked before get<double>, which throws on a value that is not a
            // number. A missing factor, a string, zero and a negative number end in the same
            // error.
            if (f == j.end() || !f->is_number() || f->get<double>() <= 0) {
                error = "factor must be above 0";
                return std::nullopt;
            }
            // A missing unit becomes x here, so the stored arguments are complete.
            return nlohmann::json{{"factor", *f}, {"unit", j.value("unit", "x")}};
        };
        ASSERT_TRUE(AutomationSteps::Register(std::move(speed)));
        AutomationSteps::StepDef note;
        note.name = "note";
        note.shortKeys = {"words"};
        // Puts the rest of the line under the one key as a single string instead of splitting it
        // at spaces.
        note.restAsText = true;
        note.parse = [](const nlohmann::json& j, std::string&) -> std::optional<nlohmann::json> { return j; };
        ASSERT_TRUE(AutomationSteps::Register(std::move(note)));
    }
    void TearDown() override { AutomationSteps::ResetForTests(); }
};

TEST_F(RegisteredSteps, ParseInBothFormsIntoTheirCheckedArguments) {
    for (const char* line : {"speed 2.5 km", R"({"op":"speed","factor":2.5,"unit":"km"})"}) {
        SCOPED_TRACE(line);
        StepParse p = ParseAutomationLine(line);
        ASSERT_TRUE(p.step) << p.error;
        EXPECT_EQ(p.step->op, StepOp::Registered);
        EXPECT_EQ(StepName(*p.step), "speed");
        // The word 2.5 has become a number, and args hold just what the step's parse returned,
        // without the op field.
        EXPECT_EQ(p.step->args, (nlohmann::json{{"factor", 2.5}, {"unit", "km"}}));
    }
    EXPECT_EQ(ParseAutomationLine("speed 3").step->args["unit"], "x");
    EXPECT_EQ(ParseAutomationLine("note two  words ").step->args["words"], "two  words");
}

TEST_F(RegisteredSteps, BadValuesAndNamesAreRefusedByName) {
    struct Case {
        const char* line;
        const char* error;
    };
    // A registered step's errors carry its name in front. Suggestions cover registered and
    // built-in names: sped is one letter short of speed, and hodl is hold with two letters
    // swapped.
    const Case cases[] = {
        {"speed 0", "speed: factor must be above 0"},
        {"speed", "speed: factor must be above 0"},
        {"speed 1 km extra", "speed: too many values"},
        {"sped 2", "unknown op \"sped\" (did you mean \"speed\"?)"},
        {"hodl 1 2 3", "(did you mean \"hold\"?)"},
        {"teleport 1", "unknown op \"teleport\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StepParse p = ParseAutomationLine(c.line);
        EXPECT_FALSE(p.step);
        EXPECT_NE(p.error.find(c.error), std::string::npos) << p.error;
    }
    // The table looks for text that is present, so the lack of a suggestion for an unrelated name
    // needs its own check.
    EXPECT_EQ(ParseAutomationLine("teleport 1").error.find("did you mean"), std::string::npos);
}

TEST_F(RegisteredSteps, BuiltInNamesCannotBeTakenAndDescribeListsEveryStep) {
    test::LogCapture log;
    AutomationSteps::StepDef wait;
    wait.name = "wait";
    EXPECT_FALSE(AutomationSteps::Register(wait));
    AutomationSteps::StepDef spaced;
    spaced.name = "two words";
    // The short form takes the first word as the step's name, so a name with a space could not be
    // reached from it.
    EXPECT_FALSE(AutomationSteps::Register(spaced));
    EXPECT_TRUE(ParseAutomationLine("wait 1").step->op == StepOp::Wait);

    std::vector<StepUsage> steps = AutomationSteps::Describe();
    std::vector<std::string> names;
    for (const StepUsage& s : steps) {
        // A built-in step needs a synopsis; a registered one may leave it out, as note does.
        EXPECT_FALSE(s.synopsis.empty() && s.builtIn) << s.name;
        names.push_back(s.name);
    }
    for (const char* builtIn : {"wait", "frames", "tap", "hold", "down", "up", "move", "key", "text", "click",
                                "screenshot", "record", "sound", "dump", "quit"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), builtIn), names.end()) << builtIn;
        // Every built-in name in the list parses as a built-in step, not an unknown one.
        EXPECT_EQ(ParseAutomationLine(std::string(builtIn) + " x y z").error.find("unknown op"), std::string::npos)
            << builtIn;
    }
    // speed comes last although note was registered after it, so the list does not follow the
    // order of registration.
    EXPECT_EQ(names.back(), "speed");
    const std::string usage = AutomationSteps::UsageText();
    const size_t at = usage.find("  speed FACTOR [UNIT]  ");
    ASSERT_NE(at, std::string::npos) << usage;
    // The matched text is 23 characters long, so at + 22 is its last space. The search skips the
    // column padding from there, and 12 characters cover the help text and its line break.
    EXPECT_EQ(usage.substr(usage.find_first_not_of(' ', at + 22), 12), "a test step\n") << usage;
}

TEST_F(RegisteredSteps, AScriptCheckNamesTheFirstBadLineAndItsStep) {
    EXPECT_FALSE(CheckAutomationScript("wait 1\n# note\nspeed 2\n\nquit\n"));
    std::optional<ScriptFault> fault = CheckAutomationScript("wait 1\n# note\n\n  speed -1  \ntap 1\n");
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 4);
    EXPECT_EQ(fault->step, 2);
    EXPECT_EQ(fault->text, "speed -1");
    EXPECT_EQ(fault->error, "speed: factor must be above 0");
}

}  // namespace
}  // namespace tumbla
