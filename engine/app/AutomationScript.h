#pragma once
// The automation driver's step language: one JSON object per line.
//
//   {"op":"wait","seconds":S}          step frames until S game seconds passed
//   {"op":"frames","count":N}          step N frames
//   {"op":"tap","x":X,"y":Y}           press on one frame, release on the next
//   {"op":"hold","x":X,"y":Y,"seconds":S}  press, keep held S game seconds, release
//   {"op":"hold","seconds":S}          keep the pointer as it is (held after a
//                                      "down") for S game seconds
//   {"op":"down","x":X,"y":Y}          press and stay pressed, one frame
//   {"op":"up"} / {"op":"up","x":X,"y":Y}  release (where it is, or at X,Y), one frame
//   {"op":"move","x":X,"y":Y}          move the pointer (held or not), one frame
//   {"op":"key","key":"escape"}        escape|back, enter, backspace, delete,
//                                      left, right, home, end, tab; one frame
//   {"op":"text","text":"..."}         typed text, one frame
//   {"op":"click","path":"Canvas/Panel/Button"}  tap the centre of a UI object
//   {"op":"screenshot","path":"out.png"}  write the next frame (window only)
//   {"op":"record"}                    start keeping everything the mixer plays
//   {"op":"sound","path":"out.wav"}    stop keeping it and write it as a WAV file
//   {"op":"dump"}                      state from the dump providers
//   {"op":"quit"}                      quit notifications, then stop
//
// x and y are screen pixels with the origin at the TOP-LEFT of the window
// and y down, as a person reads them off a screenshot; the driver turns them
// into the engine's bottom-left convention. tap/hold/down/up/move take an
// optional "pointer" (integer id; default the mouse) for several fingers.
// Blank lines and lines starting with '#' or "//" are skipped.
//
// A line that does not start with '{' is the short form, words separated by
// spaces, the op first and its values in the order above:
//   wait 2 | frames 10 | tap 270 600 | down 270 600 | press 270 600 |
//   hold 5 | hold 270 600 0.5 | up | release | up 300 600 | move 280 610 |
//   key escape | text some words | click Canvas/Panel/Button |
//   screenshot out.png | record | sound out.wav | dump | quit
// SplitShortScript turns "wait 2; press 270 600; hold 5; quit" (one
// command-line argument) into one line per step.
//
// Game subsystems add steps of their own (AutomationSteps.h, e.g. "clock",
// "set"); they parse into StepOp::Registered with their checked arguments.
// CheckAutomationScript reads a whole script before anything runs.

#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/input/InputState.h"

namespace tumbla {

enum class StepOp { Wait, Frames, Tap, Hold, Down, Up, Move, Key, Text, Click, Screenshot, Record, Sound, Dump, Quit, Registered };

struct AutomationStep {
    StepOp op = StepOp::Frames;
    double seconds = 0.0;
    int count = 0;
    glm::vec2 point{0.0f};  // top-left origin, as given
    bool hasPoint = false;  // hold and up may come without one
    std::int64_t pointer = kMousePointerId;
    Key key = Key::Back;
    std::string text;  // text, click path, screenshot or sound path
    std::string name;  // Registered: the step's name
    nlohmann::json args;  // Registered: what its parser returned
};

struct StepParse {
    std::optional<AutomationStep> step;  // set when the line is a valid step
    bool skipped = false;                // blank or comment line
    std::string error;                   // why the line was refused
};

// Bounds that keep one bad line from running for ever.
inline constexpr double kMaxStepSeconds = 24.0 * 3600.0;
inline constexpr int kMaxStepFrames = 10'000'000;
inline constexpr size_t kMaxStepText = 4096;

StepParse ParseAutomationLine(std::string_view line);
// "a; b; c" -> "a\nb\nc\n" (the short form's steps, one per line).
std::string SplitShortScript(std::string_view script);
const char* StepOpName(StepOp op);
// The step's name as a script spells it ("wait", "clock").
std::string StepName(const AutomationStep& step);

// The first line of a script that is not a valid step.
struct ScriptFault {
    int line = 0;  // 1-based line of the text
    int step = 0;  // 1-based among the lines that are steps (blank and comment lines skipped)
    std::string text;   // the line, trimmed and cut to 80 characters
    std::string error;
};
// Every line of `script` parsed (nothing runs); the first fault, if any.
std::optional<ScriptFault> CheckAutomationScript(std::string_view script);

}  // namespace tumbla
