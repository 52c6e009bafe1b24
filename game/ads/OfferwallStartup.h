#pragma once
// The offerwalls' start-up and their automation.
//
//   OfferwallSteps::Register();         // with the game's steps, before a script is read
//   OfferwallStartup::Install(world);   // at the game's start-up, after AdsStartup (Loom)
//   OfferwallManager::FetchConfig(3);   // from the start-up's configuration fetches
//
// Install registers the offerwall components, makes the two stand-in
// services (services/offerwall, on the game clock, their stores
// "offerwall-tasks.json" and "offerwall-wall.json" in the data folder,
// advanced once a frame by the object "OfferwallServices"), the object
// "Offerwalls" with TapjoyManager and IronsourceManager, installs the
// panels' OfferwallDoor (the gate and the list), and adds the "offerwall"
// dump section and the handler of the "offerwall" step:
//
//   offerwall list            opens "UIOfferwallListPanel" (as the main button does)
//   offerwall open tasks|wall opens the first (tasks) or second (wall) offerwall, as the list does
//   offerwall task N          completes task N (from 0) of the open offerwall
//   offerwall close           closes the open offerwall
//
// The open wall's widgets can be clicked by path as well:
// "click Offerwall/Tasks/task0/doBtn", "click Offerwall/closeBtn".

namespace tumbla {

class World;

namespace OfferwallSteps {
void Register();
}  // namespace OfferwallSteps

namespace OfferwallStartup {

inline constexpr const char* kServicesObject = "OfferwallServices";
inline constexpr const char* kManagersObject = "Offerwalls";
inline constexpr const char* kFirstStore = "offerwall-tasks.json";
inline constexpr const char* kSecondStore = "offerwall-wall.json";

void Install(World& world);
// Drops the services, the managers' statics, the door, the step handler
// and the dump section (tests; before the World goes).
void ResetForTests();

}  // namespace OfferwallStartup

}  // namespace tumbla
