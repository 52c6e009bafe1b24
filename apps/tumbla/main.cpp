// The game's executable. For now it opens the board directly (no login
// screen yet): the engine, the game's start-up, the local server's login,
// then the scene "Main", with a debug strip showing balances and energy.
//
//   tumbla [--headless] [--auto "STEPS" | --script FILE | --stdin-script] [--size WxH] ...
//
// With the default settings ("backend.mode" "embedded") the stand-in
// backends run inside this process on a free loopback port, and every
// loopback address in the settings is pointed at that port; network time is
// then taken from the stand-in only. Automation runs (--auto, --script,
// --stdin-script) take the device clock instead, at once, so the board
// opens on the same frame (the fourth) in every run. The window's close
// button, SIGTERM and SIGINT quit after the board's snapshot and both save
// files are written.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/core/DevServer.h"
#include "engine/app/EngineApp.h"
#include "engine/base/EngineLog.h"
#include "engine/settings/Settings.h"
#include "game/boot/BoardLaunch.h"

namespace {

using namespace tumbla;

constexpr const char* kDefaultLoopback = "http://127.0.0.1:48620";

void Info(const std::string& line) { EngineLog::Write(LogSeverity::Info, "[tumbla] " + line); }

bool IsLoopback(const std::string& url) {
    return url.rfind("http://127.0.0.1", 0) == 0 || url.rfind("http://localhost", 0) == 0;
}

// Points every string under `node` that starts with the default loopback
// address at `base`.
void Repoint(nlohmann::json& node, const std::string& base) {
    if (node.is_object() || node.is_array()) {
        for (auto& child : node) Repoint(child, base);
    } else if (node.is_string()) {
        const std::string s = node.get<std::string>();
        if (s.rfind(kDefaultLoopback, 0) == 0) node = base + s.substr(std::string(kDefaultLoopback).size());
    }
}

// The embedded stand-in backends, when the settings ask for them.
std::unique_ptr<DevServer> StartEmbeddedBackends() {
    const Settings& settings = Settings::Global();
    if (settings.GetString("backend.mode") != "embedded") return nullptr;
    auto server = std::make_unique<DevServer>(DevServerConfig::FromJson(settings.Tree()));
    const int port = server->Start(static_cast<int>(settings.GetInt("backend.embeddedPort")));
    if (port == 0) {
        Info("the embedded backends could not start; the game runs on what answers");
        return nullptr;
    }
    nlohmann::json tree = settings.Tree();
    Repoint(tree, server->BaseUrl());
    // Offline by default: the time page of the stand-in, no outside site.
    nlohmann::json sites = nlohmann::json::array();
    for (const auto& site : tree["netTime"]["sites"])
        if (site.is_string() && IsLoopback(site.get<std::string>())) sites.push_back(site);
    tree["netTime"]["sites"] = sites;
    Settings::SetGlobal(Settings::FromText(tree.dump()));
    Info("embedded backends on " + server->BaseUrl());
    return server;
}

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
    def.setup = [&backends](EngineApp& app) {
        backends = StartEmbeddedBackends();
        if (app.Options().ScriptMode()) UseDeviceClock();
        BoardLaunchDef launch;
        if (!BoardLaunch::Start(app.GetWorld(), app.Http(), std::move(launch))) app.Host().RequestQuit();
    };
    // The saves ran in the quit notifications; the backends stop last.
    def.teardown = [&backends](EngineApp&) {
        if (backends) backends->Stop();
    };
    return EngineApp::Main(def, argc, argv);
}
