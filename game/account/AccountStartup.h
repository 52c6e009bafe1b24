#pragma once
// The account screens' start-up: registers their behaviours (conversion,
// short note, cash-out wizard, history, cash reward, wallet prompt) so their
// templates can be shown, and adds the `cash` dump section. The game's
// start-up calls Install once the UI is up.
//
// AccountSteps::Register adds the automation steps (before a script is
// read):
//   cash step email|phone|verify|fail|success   the open wizard's sub-panel

namespace tumbla {

class World;

namespace AccountStartup {
void RegisterPanels();
void Install(World& world);
void ResetForTests();
}  // namespace AccountStartup

namespace AccountSteps {
void Register();
}  // namespace AccountSteps

}  // namespace tumbla
