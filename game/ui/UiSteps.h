#pragma once
// The UI's automation steps:
//
//   panel show NAME [LAYER]   opens a declared panel by name (the panel
//                             table's layer unless LAYER 1-4 is given)
//   panel close NAME          closes it (its close animation runs)
//   toast TEXT                shows TEXT as a style-1 toast
//
// Registered before a script is checked (GameSteps::Register); the handlers
// reach the live panel manager when they run.

namespace tumbla::UiSteps {

void Register();

}  // namespace tumbla::UiSteps
