#pragma once
// The tutorial's automation step and dump section:
//
//   guide STEP   sets the player's guide step (0-7; saved at the next
//                save point); an open tutorial panel shows that step
//                (closes past step 6).
//                "guide 7" skips the tutorial for a script that starts a
//                new player and wants the board to itself.
//
// Register runs before a script is checked (GameSteps::Register); the
// "guide" dump section (GuideSteps::InstallDump, from the UI's start-up)
// has the step, whether the panel is open, the step shown and the
// overlay's mode, target, hole and finger.

namespace tumbla::GuideSteps {

void Register();
void InstallDump();
void RemoveDump();

}  // namespace tumbla::GuideSteps
