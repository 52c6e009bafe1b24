#include <gtest/gtest.h>

#include "engine/app/AutomationScript.h"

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
    EXPECT_FALSE(keepHeld.step->hasPoint);
    EXPECT_EQ(keepHeld.step->seconds, 5.0);
    EXPECT_FALSE(ParseAutomationLine("up").step->hasPoint);
    EXPECT_EQ(ParseAutomationLine("text two  words ").step->text, "two  words");
    EXPECT_EQ(ParseAutomationLine("screenshot out dir/shot.png").step->text, "out dir/shot.png");
    EXPECT_EQ(ParseAutomationLine("frames 3").step->count, 3);
}

TEST(AutomationScript, ShortScriptSplitsOnSemicolons) {
    EXPECT_EQ(SplitShortScript("wait 2; press 270 600;hold 5;; quit"), "wait 2\n press 270 600\nhold 5\n\n quit\n");
    EXPECT_EQ(SplitShortScript(""), "\n");
}

TEST(AutomationScript, SkipsBlankAndCommentLines) {
    for (const char* line : {"", "   ", "\r", "# a comment", "  // another"}) {
        SCOPED_TRACE(line);
        StepParse p = ParseAutomationLine(line);
        EXPECT_TRUE(p.skipped);
        EXPECT_FALSE(p.step.has_value());
    }
}

TEST(AutomationScript, BadLinesGiveAnErrorNotAStep) {
    struct Case {
        const char* line;
        const char* errorFragment;
    };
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
