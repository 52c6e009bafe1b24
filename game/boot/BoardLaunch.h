#pragma once
// The game's start-up up to the board, for the executable and for scenario
// tests.
//
//   BoardLaunch::Start(world, http);   // then run frames
//
// Start registers the component types of the game's scenes, boots the game
// (GameBoot::Start: the GameManager and the player store), puts a UI event
// system and the UI drawing on the world, brings up the sound manager
// (SoundStartup, which installs the board's sound door) and the panel manager
// (UiStartup, which installs the board's panels door; without a UI root the
// board's panel requests are only logged). At the first frame, after the
// GameManager's start step, it installs the board's door to the server's
// counters and the main screen's server door (MainServerDoor) and opens the
// login screen (UILogin, once the language has loaded), which starts the
// local server (network time through `http`, from the global settings'
// "netTime.sites"; an empty list takes the device clock at once), finds the
// country, logs in, loads the scene and hands over to the main screen;
// Phase::Ready once the scene is active.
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

#include "game/account/UILogin.h"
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
    // The login screen's phases (UILogin.h): WaitingForTime until the local
    // server knows the time, LoggingIn through the country and the login,
    // LoadingScene once logged in until the board is active, then Ready (or
    // Failed when the scene could not be loaded).
    using Phase = LoginPhase;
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
