#pragma once
// The game's start-up up to the board, for the executable and for scenario
// tests. There is no login screen yet: the board opens directly.
//
//   BoardLaunch::Start(world, http);   // then run frames
//
// Start registers the component types of the game's scenes, boots the game
// (GameBoot::Start: the GameManager and the player store), puts a UI event
// system and the UI drawing on the world, brings up the sound manager
// (SoundStartup, which installs the board's sound door) and the panel manager
// (UiStartup, which installs the board's panels door; without a UI root the
// board's panel requests are only logged), and starts the local server
// (ShadowServerManager::InitServer: network time through `http`, from the
// global settings' "netTime.sites"; an empty list takes the device clock at
// once) at the first frame, after the GameManager's start step, where the
// login screen would, installing the board's door to the server's counters
// and the main screen's server door (MainServerDoor) first. When the time is known it logs in
// (CashServerHelper::Login, which updates the player state and saves it),
// opens the main screen and the fly-in layer (MainScreen::Open, where the
// login screen hands over) and loads the scene;
// Phase::Ready once the scene is active. With an empty site list a headless
// run is Ready after two or three frames.
//
// Before the boot, an object "WebRequestPump" is made so that it runs first
// every frame: it advances the game's backend requests (WebRequestHost::Poll)
// before the timers tick. With `backendClients` the local server's backend
// seams get the HTTP clients (InstallBackendClients) and a missing
// attribution id is asked of the attribution stand-in. The owner of the
// process calls WebRequestHost::Shutdown() after the quit notifications.
//
// From the server's start (InitServer, before the login) an object
// "ShadowServerHook" forwards the engine's frame, pause and quit
// notifications to the local server's hook lists, so a quit before the
// scene is ready still writes the server file.

#include <string>

#include "game/boot/GameBoot.h"
#include "game/localserver/BehaviourUtil.h"

namespace tumbla {

class HttpClient;
class World;

struct BoardLaunchDef {
    std::string scene = "Main";  // the resource "scenes/<scene>"
    GameBootDef boot;
    bool mainScreen = true;  // the main screen and the fly-in layer after login
    bool backendClients = true;  // cash-out and remote requests over HTTP (else "backend not available")
    // The tutorial for a new player with the main screen (UIGuidePanel::OpenAtLogin).
    // The game turns it on; scenario tests that want the board to themselves leave it off.
    bool guide = false;
};

class BoardLaunch {
public:
    enum class Phase { NotStarted, WaitingForTime, LoggingIn, LoadingScene, Ready, Failed };
    static constexpr const char* kServerHookObject = ShadowServer::BehaviourUtil::kHookObjectName;
    static constexpr const char* kRequestPumpObject = "WebRequestPump";

    // false (with an error line) when the game is already booted in this
    // process. `world` and `http` must outlive the run.
    static bool Start(World& world, HttpClient& http, BoardLaunchDef def = {});
    static Phase CurrentPhase();
    static const char* PhaseName(Phase phase);

    // Drops what Start installed (event system, UI drawing, the board's doors, the boot)
    // and resets the game's process-wide state (player and server stores,
    // timers, events, clocks, pools) as a new process would find it; the
    // files in the data folder stay. Call before the World goes; then a new
    // World can Start again (tests, benchmarks).
    static void ResetForTests();
};

}  // namespace tumbla
