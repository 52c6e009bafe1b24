/*
 * Takes a program from its command line to its exit code. Main parses the arguments, answers help
 * and version, and hands over to Run, which checks a script given by file or argument and then
 * goes through Start, RunLoop and Stop. Start builds the services around the AppHost and hangs
 * their updates on the world as frame pollers; RunLoop lets the host run by itself or steps it
 * through an AutomationDriver; Stop takes everything apart again. A non-null host doubles as the
 * mark of a started app.
 */
#include "engine/app/EngineApp.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "engine/app/AutomationDriver.h"
#include "engine/app/AutomationScript.h"
#include "engine/audio/Audio.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"
#include "engine/image/ImageCodec.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/platform/DisplayLoss.h"
#include "engine/platform/QuitSignal.h"
#include "engine/settings/Settings.h"
#include "engine/window/Window.h"

namespace tumbla {

namespace {

// Start saves the old value in previous and Stop puts it back, so an app started inside another
// one hands the place back when it ends.
EngineApp* current = nullptr;

void Info(const std::string& line) {
    EngineLog::Write(LogSeverity::Info, "[app] " + line);
}

// Accepts the whole string or nothing, so "30x" fails instead of giving 30. out is written only on
// success, which keeps the caller's default.
bool ParseInt(const std::string& s, int& out, int min, int max) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

// The game's icon from the built assets, when it is there.
void SetWindowIcon(Window& window) {
    const std::string path = Paths::AssetPath() + "icons/window.png";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    std::string error;
    ImagePtr icon = ImageCodec::Load(path, &error);
    if (!icon || !window.SetIcon(*icon)) Info("window icon " + path + " not used: " + (error.empty() ? "refused" : error));
}

}  // namespace

// Unknown arguments are collected in extra and left to the caller; Main turns them into an error.
// Parsing goes on after --help, so a bad option later on the line still fails.
std::optional<EngineOptions> ParseEngineOptions(const std::vector<std::string>& args, std::string* error) {
    EngineOptions o;
    auto fail = [&](std::string why) -> std::optional<EngineOptions> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value it takes, so the loop does not read that argument as an option.
        // False means the value was absent or empty.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return !out.empty();
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--stdin-script") {
            o.stdinScript = true;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return fail("--script needs a file");
        } else if (a == "--auto") {
            if (!value(o.autoScript)) return fail("--auto needs steps, e.g. \"wait 1; quit\"");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a path");
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v, o.frames, 1, 100'000'000)) return fail("--frames needs a count >= 1");
        } else if (a == "--size") {
            size_t x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !ParseInt(v.substr(0, x), o.width, 16, 8192) ||
                !ParseInt(v.substr(x + 1), o.height, 16, 8192))
                return fail("--size needs WIDTHxHEIGHT");
        } else {
            o.extra.push_back(a);
        }
    }
    if (int(o.stdinScript) + int(!o.scriptFile.empty()) + int(!o.autoScript.empty()) > 1)
        return fail("--script, --auto and --stdin-script exclude each other");
    // Zero stands for no --frames given. The default makes frame 30 the one captured and, outside
    // a script, also the last.
    if (!o.screenshot.empty() && o.frames == 0) o.frames = 30;
    return o;
}

std::vector<std::string> AutomationStepsForUsage() {
    // The engine's steps and every step the program registered, one line each.
    std::vector<std::string> out;
    for (const StepUsage& step : AutomationSteps::Describe()) {
        std::string line = step.synopsis;
        // Pads the synopsis to column 40 so that the help texts line up: 6 characters are followed
        // by 34 spaces. From 40 characters on, two spaces separate the two.
        if (!step.help.empty()) line += (line.size() < 40 ? std::string(40 - line.size(), ' ') : std::string("  ")) + step.help;
        out.push_back(line);
    }
    return out;
}

// The step list is read from the registry at the time of the call, so def.registerSteps has to run
// first for the program's own steps to show.
std::string EngineUsage(const EngineAppDef& def) {
    std::string text = "usage: " + def.program +
                       " [--headless] [--auto \"STEPS\" | --script FILE | --stdin-script]\n"
                       "       [--frames N] [--screenshot FILE.png] [--size WxH] [--verbose]\n"
                       "       " + def.program + " --help | --version\n\n"
                       "  -h, --help            show this text and exit\n"
                       "  --version             show the version and build, and exit\n"
                       "  --verbose             every log line, on the console and in the log file\n"
                       "  --headless            no window and no sound device (sound is mixed offline)\n"
                       "  --auto \"STEPS\"        run automation steps separated by ';', then quit\n"
                       "  --script FILE         run automation steps from FILE, one per line\n"
                       "  --stdin-script        run automation steps from standard input\n"
                       "  --frames N            stop after N frames\n"
                       "  --screenshot FILE     write frame N (default 30) as PNG, then quit\n"
                       "  --size WxH            window (or headless screen) size in pixels (default 540x960)\n";
    if (!def.usageNotes.empty()) text += "\n" + def.usageNotes;
    text += "\nAutomation steps (screen pixels, origin at the top-left; seconds of game time):\n";
    for (const std::string& step : AutomationStepsForUsage()) text += "  " + step + "\n";
    return text;
}

EngineApp::EngineApp(EngineAppDef appDef) : def(std::move(appDef)) {}

EngineApp::~EngineApp() {
    Stop();
}

EngineApp* EngineApp::Current() {
    return current;
}

// Returns 2 for unusable arguments or a faulty script, 1 for a preflight problem or a failed run,
// otherwise 0. Help and version are answered before preflight, so they work even where the program
// would refuse to run.
int EngineApp::Main(EngineAppDef def, int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    std::optional<EngineOptions> options = ParseEngineOptions(args, &error);
    // The usage text lists the program's own steps too.
    if (def.registerSteps) def.registerSteps();
    if (options && !options->extra.empty()) error = "unknown argument " + options->extra.front();
    if (!options || !options->extra.empty()) {
        std::cerr << def.program << ": " << error << "\n\n" << EngineUsage(def);
        return 2;
    }
    if (options->help) {
        std::cout << EngineUsage(def);
        return 0;
    }
    if (options->version) {
        std::cout << def.title << " " << (def.version.empty() ? "(no version)" : def.version) << "\n";
        return 0;
    }
    if (def.preflight) {
        const std::string problem = def.preflight(*options);
        if (!problem.empty()) {
            std::cerr << def.program << ": " << problem << "\n";
            return 1;
        }
    }
    EngineApp app(std::move(def));
    return app.Run(*options);
}

// Order matters: the settings are loaded before the window set-up reads one, the backend exists
// before audio picks its mode, and the host before the pollers are added. def.setup comes last and
// finds the services ready.
void EngineApp::Start() {
    previous = current;
    current = this;
    QuitSignal::Install();
    HttpClient::GlobalInit();  // before any worker thread exists
    Settings::SetGlobal(Settings::Load());
    RegisterGraphicsComponents();

    std::unique_ptr<EngineBackend> made;
    if (!options.headless) {
        SdlBackendDef sdl;
        sdl.window.title = def.title;
        sdl.window.width = options.width;
        sdl.window.height = options.height;
        // Scripts and fixed-frame runs go as fast as the machine allows.
        if (options.ScriptMode() || options.frames > 0) sdl.window.fpsCap = 0;
        sdl.finishEachFrame = def.timeGpu;
        // "shots": a scripted run draws only the frames its screenshot steps write.
        sdl.drawOnlyScreenshots =
            options.ScriptMode() && Settings::Global().GetString("app.automationDraw", "every") == "shots";
        std::unique_ptr<SdlBackend> sdlBackend = SdlBackend::Create(sdl);
        if (sdlBackend) {
            SetWindowIcon(sdlBackend->GetWindow());
            made = std::move(sdlBackend);
        } else {
            Info("no window could be opened: running headless");
        }
    }
    // Reached with --headless and also when no window could be opened, which is why the code below
    // asks HasWindow and not options.headless.
    if (!made) {
        HeadlessBackendDef h;
        h.screenSize = {options.width, options.height};
        h.buildFrames = def.buildFramesHeadless;
        made = std::make_unique<HeadlessBackend>(h);
    }
    bool windowed = made->HasWindow();
    // The host takes ownership of the backend below, so this raw pointer is good only while host
    // lives; Stop clears both together.
    backend = made.get();
    // Installed after the window so no X set-up replaces the handler.
    if (windowed) DisplayLoss::Install([this] { QuitAfterLosingTheDisplay(); });

    AudioOptions audio;
    audio.mode = windowed ? AudioMode::Device : AudioMode::Offline;
    Audio::Open(audio);

    AppHostDef hostDef = def.host;
    // Scripts, and headless runs with --frames, advance by def.frameTime per frame whatever the
    // machine's speed. A windowed run with --frames but no script keeps fixedFrameTime at 0.
    bool fixedFrames = options.ScriptMode() || (!windowed && options.frames > 0);
    hostDef.fixedFrameTime = fixedFrames ? def.frameTime : 0.0;
    // A headless real-time run holds 60 frames per second instead of spinning.
    hostDef.targetFrameRate = !windowed && !fixedFrames ? 60 : 0;
    // A script decides its own length, so --frames does not cut it short.
    hostDef.maxFrames = options.ScriptMode() ? 0 : options.frames;
    host = std::make_unique<AppHost>(hostDef, std::move(made));
    http = std::make_unique<HttpClient>();

    World& world = host->GetWorld();
    world.AddFramePoller([this] {
        if (QuitSignal::QuitRequested()) host->RequestQuit();
    });
    world.AddFramePoller([this] { http->Poll(); });
    // The host has told the components already (before this frame began);
    // the services hear it next, in the same frame.
    world.AddFramePoller([this] { lifecycle.SetPaused(host->IsPaused()); });
    lifecycle.AddQuitListener(kHttpQuitOrder, [this] { http->Shutdown(); });
    world.AddFramePoller([] { Audio::Update(Time::UnscaledDeltaTime()); });
    if (!options.screenshot.empty() && !options.ScriptMode()) {
        // Pollers run before the frame is drawn: the request catches frame N.
        world.AddFramePoller([this] {
            if (Time::FrameCount() == options.frames && !backend->RequestScreenshot(options.screenshot))
                Info("--screenshot needs a window; none written");
        });
    }
    Info(std::string("started ") + (windowed ? "with a window" : "headless") +
         (options.ScriptMode() ? ", automation script" : ""));
    if (def.setup) def.setup(*this);
}

// The result becomes the exit code. Without a script the host runs until it quits; with one the
// driver steps it, and a single failed step is enough for a 1, though the steps after it still
// run.
int EngineApp::RunLoop() {
    if (!options.ScriptMode()) {
        host->Run();
        if (!options.screenshot.empty() && backend->HasWindow()) {
            // An absent result, as when the app quits before frame N, fails the run just like a
            // failed write. Without a window no picture is expected and the code stays 0.
            std::optional<IoResult> saved = backend->TakeScreenshotResult();
            if (!saved || !*saved) return 1;
        }
        return 0;
    }
    AutomationDriver driver(*host, *backend, def.frameTime);
    int failed = 0;
    if (options.stdinScript) {
        failed = driver.RunStream(std::cin, std::cout);
    } else {
        std::istringstream steps(script);
        failed = driver.RunStream(steps, std::cout);
    }
    if (!host->HasQuit()) {  // the script ended without a quit step
        // The request needs one more frame to take effect, so the host is stepped once more before
        // Stop.
        host->RequestQuit();
        host->Step(def.frameTime);
    }
    return failed > 0 ? 1 : 0;
}

// Fills script for RunLoop and parses all of it up front, so a typo in the last step is found
// before a window opens or an earlier step has taken effect. On false, error holds the complete
// message.
bool EngineApp::LoadScript(std::string& error) {
    std::string where;
    if (!options.autoScript.empty()) {
        script = SplitShortScript(options.autoScript);
        where = "--auto: step ";
    } else {
        std::ifstream file(options.scriptFile, std::ios::binary);
        if (!file) {
            error = "cannot read the script " + options.scriptFile;
            return false;
        }
        script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // The iterators end quietly on a read error, so the stream is asked afterwards.
        if (file.bad()) {
            error = "cannot read the script " + options.scriptFile;
            return false;
        }
        where = options.scriptFile + ": step ";
    }
    std::optional<ScriptFault> fault = CheckAutomationScript(script);
    if (!fault) return true;
    // For --auto "frames 5; wait -1" the message begins with --auto: step 2 "wait -1", followed by
    // the parser's reason. The line number is added only for a file, where the reader can look it
    // up.
    error = where + std::to_string(fault->step);
    if (options.autoScript.empty()) error += " (line " + std::to_string(fault->line) + ")";
    error += " \"" + fault->text + "\": " + fault->error + "; nothing was run";
    return false;
}

int EngineApp::Run(const EngineOptions& runOptions) {
    options = runOptions;
    // Has to come before LoadScript, which refuses names the registry does not hold. Main has
    // already called it for the usage text, so def.registerSteps must tolerate being repeated.
    if (def.registerSteps) def.registerSteps();
    // Standard input is not read ahead; its lines are checked one at a time as the driver reaches
    // them.
    if (options.ScriptMode() && !options.stdinScript) {
        std::string error;
        if (!LoadScript(error)) {
            std::cerr << error << "\n";
            return 2;
        }
    }
    Start();
    int code = RunLoop();
    Stop();
    return code;
}

// Follows the order of Stop but steps no frame: the components get the quit directly through the
// world. The host, backend and HTTP client are not destroyed here.
void EngineApp::QuitAfterLosingTheDisplay() {
    // Start installs this handler before it makes the host, so a call may come while there is
    // none.
    if (!host) return;
    if (!host->HasQuit()) host->GetWorld().DeliverApplicationQuit();
    lifecycle.Quit();
    if (def.teardown) def.teardown(*this);
    http->Shutdown();
    Audio::Close();
}

// A second call returns at once because the first has reset host. The quit reaches the components
// first, then the lifecycle listeners; def.teardown follows while the world and services still
// exist, and destruction comes after that.
void EngineApp::Stop() {
    if (!host) return;
    if (!host->HasQuit()) {  // left early (an exception, a destructor): components still hear it
        host->RequestQuit();
        host->Step(def.frameTime);
    }
    lifecycle.Quit();
    if (def.teardown) def.teardown(*this);
    http->Shutdown();  // again: requests the teardown made are cancelled too
    // The world's pollers use http, so the host goes before the client.
    host.reset();
    backend = nullptr;
    http.reset();
    Audio::Close();
    DisplayLoss::Uninstall();
    QuitSignal::Uninstall();
    // Restored last, so EngineApp::Current still gives this app during teardown.
    current = previous;
}

}  // namespace tumbla
