#pragma once
// The day/night cycle's start-up: registers its scene components, installs
// its doors (the board's cycle door, the ads' and the debug panel's lucky
// energy) and the "cycle" dump section, and binds its automation steps.
// At board start (the board's InitLuckyEnergyTimer) it catches up the lucky
// energy and puts the board's tappable overlay ("UIPanel/Common/UIBoardAnchors":
// the two jar buttons and the collection hint, each kept over its board
// object by a WorldAnchor) under the panel layers, below every panel.
//
// Dump "cycle": state, stage, count (the countdown's last shown second, -1
// once a collection ended), countTime (the states' shared count: what a
// state was entered or restored with until a countdown takes it), collected, lightsLit, slotsQueued, slotsRunning,
// rouletteQueued, rouletteRunning, luckyPower, crazyNightsToday, hint, look.

#include <nlohmann/json_fwd.hpp>

namespace tumbla {

class World;

class CycleStartup {
public:
    static constexpr const char* kOverlayTemplate = "UIPanel/Common/UIBoardAnchors";
    static constexpr const char* kOverlayName = "UIBoardAnchors";

    static void Install(World& world);
    // The doors alone (tests without a world). A door already installed
    // (a test's stand-in) is kept.
    static void InstallDoors();
    static nlohmann::json Dump();
    static void ResetForTests();
};

}  // namespace tumbla
