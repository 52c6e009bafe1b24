#pragma once
// Automation steps of the settings and info panels (registered before a
// script is checked, GameSteps::Register):
//   info tip|rule|probability|term   the open info panel shows that content

namespace tumbla::SettingsSteps {

void Register();

}  // namespace tumbla::SettingsSteps
