// The game's executable. For now it opens the board directly (no login
// screen yet): the engine, the game's start-up, the local server's login,
// then the scene "Main", with a debug strip showing balances and energy.
//
//   tumbla [--headless] [--auto "STEPS" | --script FILE | --stdin-script] [--size WxH] ...
//   tumbla --help | --version
//
// Before anything starts, the data folder must take a file and the built
// assets must all be there; otherwise the game says which folder and why,
// and ends with exit status 1. The log file is
// $XDG_STATE_HOME/tumbla2/tumbla.log (else ~/.local/state/tumbla2/):
// engine lines from Info up, and the game's warnings and errors however
// quiet the console is (--verbose: everything, on the console too).
//
// With the default settings ("backend.mode" "embedded") the stand-in
// backends run inside this process on a free loopback port, and every
// setting that names their standing address (http://127.0.0.1:48620) is
// pointed at that port; network time comes from the stand-in. Cash-out and
// remote requests reach it through the game's backend clients. Automation runs (--auto, --script,
// --stdin-script) take the device clock instead, at once, so the board
// opens on the same frame (the fourth) in every run; that clock is the
// scripted one (the "clock" step sets and jumps it). The window's close
// button, SIGTERM, SIGINT and SIGHUP quit after the board's snapshot and both
// save files are written; so does losing the X server (exit status 1).

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/core/EmbeddedBackends.h"
#include "engine/app/EngineApp.h"
#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"
#include "engine/platform/StartupChecks.h"
#include "engine/settings/Settings.h"
#include "game/net/WebRequestHost.h"
#include "game/boot/BoardLaunch.h"
#include "game/boot/GameSteps.h"
#include "game/foundation/Log.h"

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

// One file from each build step that makes assets: a folder missing any of
// them would open an empty board.
const std::vector<std::string> kRequiredAssets = {
    "settings/default.json",      "scenes/Main.json",  "SpriteAtlas/UIAtlas.atlas.json",
    "SpriteAtlas/ItemAtlas.atlas.json", "sounds/drop0.wav", "common/coin/Coin0.json",
};

std::string Preflight(const EngineOptions& options) {
    const std::string data = Paths::DataPath();
    if (std::string problem = StartupChecks::DataFolderProblem(data); !problem.empty())
        return problem + ".\nNothing was played or saved. Make the folder writable, or point TUMBLA_DATA_DIR at "
                         "another folder.";
    const std::string assets = Paths::AssetPath();
    if (std::string problem = StartupChecks::AssetFolderProblem(assets, kRequiredAssets, Paths::AssetSearchDescription());
        !problem.empty())
        return problem + ".\nBuild the assets with \"bash scripts/build.sh\" (or \"cmake --build BUILD-DIR\"), "
                         "or point TUMBLA_ASSET_DIR at a built asset folder.";
    Log2Android::OpenFile(Paths::StatePath() + "tumbla.log");
    EngineLog::SetSink(Log2Android::ConsoleAndFileSink(options.verbose));
    return {};
}

constexpr const char* kUsageNotes =
    "Environment: TUMBLA_DATA_DIR (saves; default $XDG_DATA_HOME/tumbla2/, else ~/.local/share/tumbla2/),\n"
    "TUMBLA_ASSET_DIR (built assets), TUMBLA_* (one per setting). Settings: $XDG_CONFIG_HOME/tumbla2/settings.json\n"
    "(else ~/.config/tumbla2/). Log: $XDG_STATE_HOME/tumbla2/tumbla.log (else ~/.local/state/tumbla2/).\n";

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<DevServer> backends;
    EngineAppDef def;
    def.title = "Tumbla";
    def.registerSteps = GameSteps::Register;
    def.program = "tumbla";
    def.version = TUMBLA_VERSION " (build " TUMBLA_BUILD ")";
    def.usageNotes = kUsageNotes;
    def.preflight = Preflight;
    def.setup = [&backends](EngineApp& app) {
        Log2Android::SetRedactions(Settings::Global().SecretValues());
        backends = StartEmbeddedBackends();
        if (app.Options().ScriptMode()) {
            UseDeviceClock();
            GameSteps::BeginAutomationRun();
        }
        BoardLaunchDef launch;
        launch.boot.silenceLogs = !app.Options().verbose;
        launch.guide = true;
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
