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
// Flags (EngineUsage prints them; EngineApp::Main refuses any other with the
// usage and exit status 2):
//   -h, --help            the usage, then exit 0
//   --version             name, version and build, then exit 0
//   --verbose             every log line on the console and in the log file
//   --headless            no window, no GL, offline audio
//   --script FILE         run automation steps from FILE, then quit
//   --auto "STEPS"        run short-form steps separated by ';', then quit
//                         (e.g. "wait 2; press 270 600; hold 5; screenshot out.png; quit")
//   --stdin-script        run automation steps from standard input
//   --frames N            stop after N frames
//   --screenshot PATH     write frame N (default 30) as PNG, then quit
//   --size WxH            window (or headless screen) size in pixels
// In script modes (and headless with --frames) every frame is exactly
// 1/60 s of game time, whatever the wall clock does.
//
// A --script file or --auto text is read and checked whole before anything
// starts (after `registerSteps`): a line that is not a valid step is refused
// with exit status 2 and a message naming it, before settings, the window or
// any save is opened. --stdin-script is a conversation and is checked line
// by line as it comes.
//
// Order at start: SIGINT/SIGTERM handlers, curl's global init, settings into
// Settings::Global(), graphics component registration, backend (window, or
// headless with one log line when no display), audio, AppHost, frame pollers
// (quit signal, HTTP, audio), then `setup`.
//
// Pause, resume and quit (window minimised / focus lost / restored / closed,
// SIGINT, SIGTERM or SIGHUP, a script's quit) take one path each:
//   1. every component, in creation order (AppHost -> World), then
//   2. the Lifecycle() listeners in ascending order (engine services; the
//      HTTP client's shutdown sits at kHttpQuitOrder so game saves, at
//      lower orders, run before cancellations are delivered).
// Pause reaches the listeners in the same frame the components get it. At
// the end: quit notifications (1, 2), `teardown`, the scene, audio close.
// Losing the X server takes the same quit notifications and `teardown` at
// once, from inside the X call that noticed it, then ends the process with
// DisplayLoss::kExitStatus (nothing that touches the display runs).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/EngineBackend.h"
#include "engine/core/AppHost.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/AppLifecycle.h"

namespace tumbla {

struct EngineOptions {
    bool headless = false;
    std::string scriptFile;
    std::string autoScript;  // --auto: short-form steps separated by ';'
    bool stdinScript = false;
    bool help = false;     // -h, --help
    bool version = false;  // --version
    bool verbose = false;  // --verbose
    int frames = 0;  // 0: run until quit
    std::string screenshot;
    int width = 540;
    int height = 960;
    std::vector<std::string> extra;  // arguments the engine does not know

    bool ScriptMode() const { return stdinScript || !scriptFile.empty() || !autoScript.empty(); }
};

// Nothing (and `error` set) for a flag with a missing or bad value.
std::optional<EngineOptions> ParseEngineOptions(const std::vector<std::string>& args, std::string* error);

// The automation steps the usage lists: the short form of each, one line.
std::vector<std::string> AutomationStepsForUsage();

class EngineApp;
struct EngineAppDef;

// The usage text: the flags above, `def.usageNotes`, the automation steps.
std::string EngineUsage(const EngineAppDef& def);

struct EngineAppDef {
    std::string title = "Tumbla";
    std::string program = "tumbla";  // the command's name, for the usage
    std::string version;             // "0.1.0 (build ...)", for --version
    std::string usageNotes;          // more lines for --help (environment, files)
    // After the flags are read, before anything starts: an empty answer
    // lets the run go on; otherwise it is printed after "<program>: " on
    // standard error and the process ends with exit status 1.
    std::function<std::string(const EngineOptions&)> preflight;
    float frameTime = 1.0f / 60.0f;  // fixed frame length of script runs
    AppHostDef host;                 // fixed step etc.; the frame-time fields are set from the flags
    bool timeGpu = false;            // finish GL work each frame so Timings().renderMs includes it
    // Headless: still build the RenderFrame each frame (no GL), e.g. to dump its counts.
    bool buildFramesHeadless = false;
    // Registers the game's own automation steps (AutomationSteps::Register);
    // runs first, before a script is checked and before the engine starts.
    std::function<void()> registerSteps;
    std::function<void(EngineApp&)> setup;     // after the engine is up, before the first frame
    std::function<void(EngineApp&)> teardown;  // after the quit notifications, scene still alive
};

class EngineApp {
public:
    explicit EngineApp(EngineAppDef def = {});
    ~EngineApp();
    EngineApp(const EngineApp&) = delete;
    EngineApp& operator=(const EngineApp&) = delete;

    // Parses argv and runs; the process exit code (script runs: 1 if a step
    // failed, 2 for a script refused before the start).
    static int Main(EngineAppDef def, int argc, char** argv);
    int Run(const EngineOptions& options);

    // While running (inside setup, components, teardown).
    static EngineApp* Current();
    World& GetWorld() { return host->GetWorld(); }
    AppHost& Host() { return *host; }
    EngineBackend& Backend() { return *backend; }
    HttpClient& Http() { return *http; }
    AppLifecycle& Lifecycle() { return lifecycle; }
    static constexpr int kHttpQuitOrder = 1000;
    const EngineOptions& Options() const { return options; }
    const std::vector<std::string>& ExtraArgs() const { return options.extra; }

private:
    // Reads and checks --script / --auto into `script`; false (message in `error`) when refused.
    bool LoadScript(std::string& error);
    void Start();
    int RunLoop();
    void Stop();
    // The X server is gone: quit notifications and teardown, nothing more.
    void QuitAfterLosingTheDisplay();

    EngineAppDef def;
    EngineOptions options;
    std::string script;  // --script / --auto: the checked steps, one per line
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<AppHost> host;
    EngineBackend* backend = nullptr;  // owned by the host
    AppLifecycle lifecycle;
    EngineApp* previous = nullptr;
};

}  // namespace tumbla
