#include "engine/app/EngineApp.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "engine/app/AutomationDriver.h"
#include "engine/audio/Audio.h"
#include "engine/base/EngineLog.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/platform/QuitSignal.h"
#include "engine/settings/Settings.h"
#include "engine/window/Window.h"

namespace tumbla {

namespace {

EngineApp* current = nullptr;

void Info(const std::string& line) {
    EngineLog::Write(LogSeverity::Info, "[app] " + line);
}

bool ParseInt(const std::string& s, int& out, int min, int max) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

std::optional<EngineOptions> ParseEngineOptions(const std::vector<std::string>& args, std::string* error) {
    EngineOptions o;
    auto fail = [&](std::string why) -> std::optional<EngineOptions> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return !out.empty();
        };
        std::string v;
        if (a == "--headless") {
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
    if (!o.screenshot.empty() && o.frames == 0) o.frames = 30;
    return o;
}

EngineApp::EngineApp(EngineAppDef appDef) : def(std::move(appDef)) {}

EngineApp::~EngineApp() {
    Stop();
}

EngineApp* EngineApp::Current() {
    return current;
}

int EngineApp::Main(EngineAppDef def, int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::string error;
    std::optional<EngineOptions> options = ParseEngineOptions(args, &error);
    if (!options) {
        std::cerr << error << "\n";
        return 2;
    }
    EngineApp app(std::move(def));
    return app.Run(*options);
}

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
        made = SdlBackend::Create(sdl);
        if (!made) Info("no window could be opened: running headless");
    }
    if (!made) {
        HeadlessBackendDef h;
        h.screenSize = {options.width, options.height};
        h.buildFrames = def.buildFramesHeadless;
        made = std::make_unique<HeadlessBackend>(h);
    }
    bool windowed = made->HasWindow();
    backend = made.get();

    AudioOptions audio;
    audio.mode = windowed ? AudioMode::Device : AudioMode::Offline;
    Audio::Open(audio);

    AppHostDef hostDef = def.host;
    bool fixedFrames = options.ScriptMode() || (!windowed && options.frames > 0);
    hostDef.fixedFrameTime = fixedFrames ? def.frameTime : 0.0;
    // A headless real-time run holds 60 frames per second instead of spinning.
    hostDef.targetFrameRate = !windowed && !fixedFrames ? 60 : 0;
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

int EngineApp::RunLoop() {
    if (!options.ScriptMode()) {
        host->Run();
        if (!options.screenshot.empty() && backend->HasWindow()) {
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
        host->RequestQuit();
        host->Step(def.frameTime);
    }
    return failed > 0 ? 1 : 0;
}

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
        if (file.bad()) {
            error = "cannot read the script " + options.scriptFile;
            return false;
        }
        where = options.scriptFile + ": step ";
    }
    std::optional<ScriptFault> fault = CheckAutomationScript(script);
    if (!fault) return true;
    error = where + std::to_string(fault->step);
    if (options.autoScript.empty()) error += " (line " + std::to_string(fault->line) + ")";
    error += " \"" + fault->text + "\": " + fault->error + "; nothing was run";
    return false;
}

int EngineApp::Run(const EngineOptions& runOptions) {
    options = runOptions;
    if (def.registerSteps) def.registerSteps();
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

void EngineApp::Stop() {
    if (!host) return;
    if (!host->HasQuit()) {  // left early (an exception, a destructor): components still hear it
        host->RequestQuit();
        host->Step(def.frameTime);
    }
    lifecycle.Quit();
    if (def.teardown) def.teardown(*this);
    http->Shutdown();  // again: requests the teardown made are cancelled too
    host.reset();
    backend = nullptr;
    http.reset();
    Audio::Close();
    QuitSignal::Uninstall();
    current = previous;
}

}  // namespace tumbla
