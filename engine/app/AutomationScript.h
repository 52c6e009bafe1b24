#pragma once
// The automation driver's step language: one JSON object per line.
//
//   {"op":"wait","seconds":S}          step frames until S game seconds passed
//   {"op":"frames","count":N}          step N frames
//   {"op":"tap","x":X,"y":Y}           press on one frame, release on the next
//   {"op":"hold","x":X,"y":Y,"seconds":S}  press, keep held S game seconds, release
//   {"op":"move","x":X,"y":Y}          move the pointer (held or not), one frame
//   {"op":"key","key":"escape"}        escape|back, enter, backspace, delete,
//                                      left, right, home, end, tab; one frame
//   {"op":"text","text":"..."}         typed text, one frame
//   {"op":"click","path":"Canvas/Panel/Button"}  tap the centre of a UI object
//   {"op":"screenshot","path":"out.png"}  write the next frame (window only)
//   {"op":"dump"}                      state from the dump providers
//   {"op":"quit"}                      quit notifications, then stop
//
// x and y are screen pixels with the origin at the TOP-LEFT of the window
// and y down, as a person reads them off a screenshot; the driver turns them
// into the engine's bottom-left convention. tap/hold/move take an optional
// "pointer" (integer id; default the mouse) for several fingers. Blank lines
// and lines starting with '#' or "//" are skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/input/InputState.h"

namespace tumbla {

enum class StepOp { Wait, Frames, Tap, Hold, Move, Key, Text, Click, Screenshot, Dump, Quit };

struct AutomationStep {
    StepOp op = StepOp::Frames;
    double seconds = 0.0;
    int count = 0;
    glm::vec2 point{0.0f};  // top-left origin, as given
    std::int64_t pointer = kMousePointerId;
    Key key = Key::Back;
    std::string text;  // text, click path or screenshot path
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
const char* StepOpName(StepOp op);

}  // namespace tumbla
