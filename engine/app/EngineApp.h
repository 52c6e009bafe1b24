#pragma once
// Starts the engine for an executable: flags, signals, settings, HTTP, audio,
// the platform backend, the frame loop and the automation driver.
//
//   int main(int argc, char** argv) {
//       EngineAppDef def;
//       def.title = "Tumbla";
//       def.setup = [](EngineApp& app) { app.GetWorld().LoadScene("Main"); };
//       return EngineApp::Main(def, argc, argv);
//   }
//
// Flags (the rest of argv is left to the game, see EngineApp::ExtraArgs):
//   --headless            no window, no GL, offline audio
//   --script FILE         run automation steps from FILE, then quit
//   --stdin-script        run automation steps from standard input
//   --frames N            stop after N frames
//   --screenshot PATH     write frame N (default 30) as PNG, then quit
//   --size WxH            window (or headless screen) size in pixels
// In script modes (and headless with --frames) every frame is exactly
// 1/60 s of game time, whatever the wall clock does.
//
// Order at start: SIGINT/SIGTERM handlers, curl's global init, settings into
// Settings::Global(), graphics component registration, backend (window, or
// headless with one log line when no display), audio, AppHost, frame pollers
// (quit signal, HTTP, audio), then `setup`. At the end: quit notifications
// (AppHost), `teardown`, HTTP shutdown (cancellations delivered), the scene,
// audio close.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/EngineBackend.h"
#include "engine/core/AppHost.h"
#include "engine/http/HttpClient.h"

namespace tumbla {

struct EngineOptions {
    bool headless = false;
    std::string scriptFile;
    bool stdinScript = false;
    int frames = 0;  // 0: run until quit
    std::string screenshot;
    int width = 540;
    int height = 960;
    std::vector<std::string> extra;  // arguments the engine does not know

    bool ScriptMode() const { return stdinScript || !scriptFile.empty(); }
};

// Nothing (and `error` set) for a flag with a missing or bad value.
std::optional<EngineOptions> ParseEngineOptions(const std::vector<std::string>& args, std::string* error);

class EngineApp;

struct EngineAppDef {
    std::string title = "Tumbla";
    float frameTime = 1.0f / 60.0f;  // fixed frame length of script runs
    AppHostDef host;                 // fixed step etc.; the frame-time fields are set from the flags
    bool timeGpu = false;            // finish GL work each frame so Timings().renderMs includes it
    // Headless: still build the RenderFrame each frame (no GL), e.g. to dump its counts.
    bool buildFramesHeadless = false;
    std::function<void(EngineApp&)> setup;     // after the engine is up, before the first frame
    std::function<void(EngineApp&)> teardown;  // after the quit notifications, scene still alive
};

class EngineApp {
public:
    explicit EngineApp(EngineAppDef def = {});
    ~EngineApp();
    EngineApp(const EngineApp&) = delete;
    EngineApp& operator=(const EngineApp&) = delete;

    // Parses argv and runs; the process exit code (script runs: 1 if a step failed).
    static int Main(EngineAppDef def, int argc, char** argv);
    int Run(const EngineOptions& options);

    // While running (inside setup, components, teardown).
    static EngineApp* Current();
    World& GetWorld() { return host->GetWorld(); }
    AppHost& Host() { return *host; }
    EngineBackend& Backend() { return *backend; }
    HttpClient& Http() { return *http; }
    const EngineOptions& Options() const { return options; }
    const std::vector<std::string>& ExtraArgs() const { return options.extra; }

private:
    void Start();
    int RunLoop();
    void Stop();

    EngineAppDef def;
    EngineOptions options;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<AppHost> host;
    EngineBackend* backend = nullptr;  // owned by the host
    EngineApp* previous = nullptr;
};

}  // namespace tumbla
