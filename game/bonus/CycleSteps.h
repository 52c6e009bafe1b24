#pragma once
// The day/night cycle's automation steps.
//
//   cycle lights          every collector lights up and the board checks them
//                         (as when the fifth one is hit)
//   cycle collect [N]     N items (default 1) land in the collect car
//   cycle crazynight      the jar's crazy night starts (the jar is spent)

namespace tumbla::CycleSteps {

// The step names and their checks (before a script is read).
void Register();
// The handlers (at the cycle's start-up).
void Bind();

}  // namespace tumbla::CycleSteps
