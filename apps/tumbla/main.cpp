// The game's executable. For now it opens the board directly (no login
// screen yet): the engine, the game's start-up, the local server's login,
// then the scene "Main", with a debug strip showing balances and energy.
//
//   tumbla [--headless] [--auto "STEPS" | --script FILE | --stdin-script] [--size WxH] ...
//
// With the default settings ("backend.mode" "embedded") the stand-in
// backends run inside this process on a free loopback port, and every
// setting that names their standing address (http://127.0.0.1:48620) is
// pointed at that port; network time comes from the stand-in. Cash-out and
// remote requests reach it through the game's backend clients. Automation runs (--auto, --script,
// --stdin-script) take the device clock instead, at once, so the board
// opens on the same frame (the fourth) in every run; that clock is the
// scripted one (the "clock" step sets and jumps it). The window's close
// button, SIGTERM and SIGINT quit after the board's snapshot and both save
// files are written.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/core/EmbeddedBackends.h"
#include "engine/app/EngineApp.h"
#include "engine/base/EngineLog.h"
#include "engine/settings/Settings.h"
#include "game/net/WebRequestHost.h"
#include "game/boot/BoardLaunch.h"
#include "game/boot/GameSteps.h"

namespace {

using namespace tumbla;

void Info(const std::string& line) { EngineLog::Write(LogSeverity::Info, "[tumbla] " + line); }

// Automation: no network-time fetch, whose answer would land on a frame
// that depends on the machine.
void UseDeviceClock() {
    nlohmann::json tree = Settings::Global().Tree();
    tree["netTime"]["sites"] = nlohmann::json::array();
    Settings::SetGlobal(Settings::FromText(tree.dump()));
    Info("automation run: network time from the device clock");
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<DevServer> backends;
    EngineAppDef def;
    def.title = "Tumbla";
    def.registerSteps = GameSteps::Register;
    def.setup = [&backends](EngineApp& app) {
        backends = StartEmbeddedBackends();
        if (app.Options().ScriptMode()) {
            UseDeviceClock();
            GameSteps::BeginAutomationRun();
        }
        BoardLaunchDef launch;
        if (!BoardLaunch::Start(app.GetWorld(), app.Http(), std::move(launch))) app.Host().RequestQuit();
    };
    // The saves ran in the quit notifications; requests still running are
    // cancelled, then the backends stop.
    def.teardown = [&backends](EngineApp&) {
        WebRequestHost::Shutdown();
        if (backends) backends->Stop();
    };
    return EngineApp::Main(def, argc, argv);
}
