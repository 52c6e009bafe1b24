#pragma once
// Opens the main screen over the board: "UIMainPanel" on Layer1 and the
// reward fly-in layer ("UICoinFlyPanel") above it, and adds the "main" dump
// section (texts shown, hint positions, hourglass, tools, fly items). The
// game's start-up calls Open once the player has logged in and the board is
// on its way, where the login screen hands over.

#include <nlohmann/json.hpp>

namespace tumbla {

class World;

namespace MainScreen {

// False (logged) when there is no panel manager or no main-screen template.
bool Open();
// The "main" dump section; null fields for what is not open.
nlohmann::json Dump();
// Removes the dump section and the screen's static state (tests).
void ResetForTests();

}  // namespace MainScreen

}  // namespace tumbla
