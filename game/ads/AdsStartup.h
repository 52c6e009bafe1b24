#pragma once
// The ads' start-up and their automation.
//
//   AdsSteps::Register();         // with the game's steps, before a script is read
//   AdsStartup::Install(world);   // at the game's start-up, before any panel opens
//   ADManager::Init();            // when the login has finished
//
// Install registers UIVideoADButton, makes the "Loom" object, the two
// stand-in networks (services/ads, on the game clock, kept on the object
// "AdNetworks" that advances them once a frame), hands them to the bridges,
// and adds the "ads" dump section and the handler of the "ad" step:
//
//   ad show [REASON]   asks for a rewarded video as a rewarded button does
//                      (REASON: GetToken (default), Wall, Shake, NoBaffle,
//                      RouletteAgain, SlotsAgain, FlyBuff); with none ready
//                      it shows the "no video" toast (key 1053)
//   ad close           presses the open video's close button
//
// The close button can also be clicked by path: "click AdVideo/closeBtn".
// The step's own reward and skip are counted under "caller" in the dump.
//
// Automation runs (the scripted clock) seed the stand-ins' draws with 1
// unless "sdk.adSeed" names a seed, so two runs of one script agree.

namespace tumbla {

class World;

namespace AdsSteps {
void Register();
}  // namespace AdsSteps

namespace AdsStartup {

inline constexpr const char* kNetworksObject = "AdNetworks";

void Install(World& world);
// Drops the bridges, the stand-ins, Loom's queue, the step handler and the
// dump section (tests; before the World goes).
void ResetForTests();

}  // namespace AdsStartup

}  // namespace tumbla
