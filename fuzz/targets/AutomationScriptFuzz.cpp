// Automation scripts as --auto and --script hand them over: a short script
// split into steps, or a script file checked line by line, with the game's
// own steps registered the way the game registers them.

#include "engine/app/AutomationScript.h"
#include "game/boot/GameSteps.h"
#include "game/core/GameClockStep.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    GameSteps::RegisterPlayerSteps();  // "clock" and "set", as the game registers them
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsView(data, size);
    (void)CheckAutomationScript(text);
    const std::string split = SplitShortScript(text);
    (void)CheckAutomationScript(split);
    const std::string_view firstLine = text.substr(0, text.find('\n'));
    const StepParse parse = ParseAutomationLine(firstLine);
    if (parse.step) (void)StepName(*parse.step);
    (void)GameClockStep::ParseInstant(firstLine);
    return 0;
}
