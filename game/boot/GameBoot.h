#pragma once
// Starting the game on an engine world:
//
//   AppHost host(AppHostDef{.targetFrameRate = 60}, std::move(window));
//   GameBoot::Start(host.GetWorld());
//   return host.Run();
//
// Start installs the game's start-up steps (GameStartup) and the push
// binding through CashServerHelper into GameSeams (the A/B groups, analytics
// and language seams keep their defaults until their subsystems install
// theirs) and creates the root object "GameManager", whose creation step runs at once
// (the player store is open when Start returns); its start step runs at the
// first frame. The object survives scene loads; the first scene is loaded
// after Start by whoever owns the screens. One boot per process (tests:
// ResetForTests, then a new World).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/boot/GameStartup.h"

namespace tumbla {

class GameManager;
class World;

struct GameBootDef {
    std::string versionName = BuildVersionName();
    int32_t versionCode = BuildVersionCode();
    bool silenceLogs = true;
    bool installCrashReporter = true;
    std::function<void()> setupScreen;

    static std::string BuildVersionName();
    static int32_t BuildVersionCode();
};

class GameBoot {
public:
    // Refused (nullptr, with an error line) when a GameManager is already registered.
    static GameManager* Start(World& world, GameBootDef def = {});
    // The installed start-up steps; nullptr before Start.
    static GameStartup* Startup();
    // Drops the installed seams and the store (tests; before the World goes).
    static void ResetForTests();
};

}  // namespace tumbla
