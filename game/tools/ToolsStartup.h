#pragma once
// The tools' and boosts' start-up: registers the tool panels, the spin-again
// panels, the balloon panel and the main-screen pieces (guide hints,
// lighthouse, balloon, boost countdown) for templates, installs the board's
// BoardBoostsDoor (the balloon boost, the guide hints' first showings) and
// adds the `tools` dump section. The game's start-up calls Install once
// the UI is up.
//
// ToolsSteps::Register adds the automation steps (before a script is read):
//   tools guide N              set the tutorial step (CurGuideID)
//   tools again slots|roulette an empty spin with none left (SLOTSAGAIN /
//                              ROULETTEAGAIN, as the machines post them)
//   tools balloon              start the balloon's descent now (a video must be ready)
//   tools hint wall|shake|freeTime|offer   the hint's first showing

#include <nlohmann/json.hpp>

namespace tumbla {

class World;

namespace ToolsStartup {
void RegisterPanels();
void Install(World& world);
// The `tools` dump section.
nlohmann::json Dump();
void ResetForTests();
}  // namespace ToolsStartup

namespace ToolsSteps {
void Register();
}  // namespace ToolsSteps

}  // namespace tumbla
