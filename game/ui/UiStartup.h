#pragma once
// The UI's start-up: registers the panel behaviours, builds the UI root from
// its template ("UIPanel/Common/UIRoot") and installs the doors the UI owns:
// the board's panels door (showPanel), the player state's toast door,
// Util::ToastDoor, and the "ui" dump section. The game's start-up
// calls Install once the board's doors are in place.

namespace tumbla {

class World;
class PanelManager;

namespace UiStartup {

inline constexpr const char* kRootTemplate = "UIPanel/Common/UIRoot";

// The manager on the new UI root, or nullptr (logged) when the root
// template is missing. A second call returns the live manager.
PanelManager* Install(World& world);
// Removes what Install added outside the world (tests).
void ResetForTests();

}  // namespace UiStartup

}  // namespace tumbla
