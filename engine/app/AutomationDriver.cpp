/*
 * Runs a script of text steps against the app and answers with JSON. RunStream reads lines,
 * ExecuteLine parses and numbers them, and Execute carries out a step by injecting input into the
 * backend and then advancing the host through StepFrames, so the app sees the input on a following
 * frame. Script points have a top-left origin and are flipped before injection. The resolver, dump
 * providers and settle hooks live in one process-wide set that all drivers share. A sound step
 * needs an earlier record step.
 */
#include "engine/app/AutomationDriver.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <map>
#include <ostream>
#include <vector>

#include "engine/app/EngineBackend.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/audio/Audio.h"
#include "engine/base/EngineLog.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

namespace {

// The transparent comparator on the map lets RemoveDumpProvider look up a string_view without
// building a string.
struct Hooks {
    AutomationDriver::RectResolver resolver;
    std::map<std::string, AutomationDriver::DumpProvider, std::less<>> dumps;
    std::function<bool()> busy;
    std::function<void()> pump;
};

// Built on first use, so hooks can be registered before a driver exists, even from another file's
// static initialiser.
Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

// Takes the answer so far by value and adds to it, so fields already set, such as "op" or
// "heldFrames", stay in the failure answer.
nlohmann::json Fail(nlohmann::json result, std::string error) {
    result["ok"] = false;
    result["error"] = std::move(error);
    return result;
}

}  // namespace

void AutomationDriver::SetRectResolver(RectResolver resolver) {
    TheHooks().resolver = std::move(resolver);
}

// A second provider under the same name replaces the first. Dump uses the name as the top-level
// key, so "engine" would replace the built-in block.
void AutomationDriver::AddDumpProvider(std::string name, DumpProvider provider) {
    TheHooks().dumps[std::move(name)] = std::move(provider);
}

// Both hooks are replaced together. StepFrames ignores pump when busy is empty; with busy alone it
// just sleeps between checks.
void AutomationDriver::SetSettleHook(std::function<bool()> busy, std::function<void()> pump) {
    TheHooks().busy = std::move(busy);
    TheHooks().pump = std::move(pump);
}

void AutomationDriver::RemoveDumpProvider(std::string_view name) {
    auto& dumps = TheHooks().dumps;
    if (auto it = dumps.find(name); it != dumps.end()) dumps.erase(it);
}

void AutomationDriver::ResetForTests() {
    TheHooks() = Hooks{};
}

// Returns x, y, width and height in screen pixels, measured from the bottom-left corner. Ancestors
// without a RectTransform are passed over, and an object with none in its whole chain has no
// rectangle.
std::optional<glm::vec4> AutomationDriver::DefaultRect(World&, GameObject& object, glm::vec2 screenSize) {
    std::vector<const RectTransform*> chain;  // this object up to the top RectTransform ancestor
    for (const Transform* t = &object.transform; t; t = t->Parent()) {
        if (const RectTransform* r = t->Owner().Rect()) chain.push_back(r);
    }
    if (chain.empty()) return std::nullopt;
    CanvasLayout canvas = CanvasLayout::Fit(screenSize);
    RectTransform::Rect rect{{0.0f, 0.0f}, canvas.size};
    // Goes from the outermost ancestor inward, because each rectangle is computed from its
    // parent's, starting with the whole canvas.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) rect = (*it)->Compute(rect);
    return glm::vec4(rect.min * canvas.scale, rect.size * canvas.scale);
}

// A zero or negative frame time falls back to 1/60, since Wait and Hold divide by it.
AutomationDriver::AutomationDriver(AppHost& appHost, EngineBackend& engineBackend, float fixedFrameTime)
    : host(appHost), backend(engineBackend), frameTime(fixedFrameTime > 0.0f ? fixedFrameTime : 1.0f / 60.0f) {}

bool AutomationDriver::Finished() const {
    return host.HasQuit();
}

// Returns false once the app has quit, which callers report as a failed step. Before each frame it
// waits for the busy hook to clear, for at most kSettleLimitMs of real time; after that the frame
// runs anyway, so a stuck hook slows a script but cannot hang it here.
bool AutomationDriver::StepFrames(long long frames) {
    for (long long i = 0; i < frames; ++i) {
        Hooks& hooks = TheHooks();
        if (hooks.busy) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleLimitMs);
            while (hooks.busy() && std::chrono::steady_clock::now() < until) {
                if (hooks.pump) hooks.pump();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!host.Step(frameTime)) return false;
    }
    return !host.HasQuit();
}

// On a screen 720 high, a script y of 100 becomes 620. Applying the flip twice gives the original
// point back.
glm::vec2 AutomationDriver::FromTopLeft(glm::vec2 p) const {
    return {p.x, backend.ScreenSize().y - p.y};
}

// Expects a point already in bottom-left coordinates. Press and release go into separate frames,
// so the app gets one full frame with the pointer down.
nlohmann::json AutomationDriver::Tap(glm::vec2 at, std::int64_t pointer) {
    nlohmann::json r;
    backend.Inject([=](InputState& in) { in.OnPointerDown(pointer, at); });
    if (!StepFrames(1)) return Fail(r, "the app quit");
    backend.Inject([=](InputState& in) { in.OnPointerUp(pointer, at); });
    if (!StepFrames(1)) return Fail(r, "the app quit");
    r["ok"] = true;
    return r;
}

nlohmann::json AutomationDriver::Dump() {
    World& world = host.GetWorld();
    nlohmann::json state;
    const InputState& in = backend.GetInput();
    glm::vec2 screen = backend.ScreenSize();
    glm::vec2 mouse = in.MousePosition();
    state["engine"] = {
        {"frame", world.time.frameCount},
        {"time", world.time.time},
        {"realtime", world.time.realtimeSinceStartup},
        {"timeScale", world.time.timeScale},
        {"scene", world.ActiveScene().name},
        {"objects", world.ObjectCount()},
        {"screen", {screen.x, screen.y}},
        {"window", backend.HasWindow()},
        {"paused", host.IsPaused()},
        // Top-left origin, like the step coordinates.
        {"mouse", {mouse.x, screen.y - mouse.y}},
        {"mouseHeld", in.GetMouseButton(0)},
    };
    for (const auto& [name, provider] : TheHooks().dumps) state[name] = provider(world);
    return state;
}

// Failures returned early through Fail carry no "frame" or "time"; those are added at the common
// end and on a registered step's error. An ok of false at the end means the app quit during the
// step.
nlohmann::json AutomationDriver::Execute(const AutomationStep& step) {
    nlohmann::json r;
    r["op"] = StepName(step);
    if (host.HasQuit()) return Fail(r, "the app has quit");
    World& world = host.GetWorld();
    bool ok = true;
    switch (step.op) {
        case StepOp::Wait: {
            // Game time: with a time scale other than 1 this is not seconds / frameTime frames.
            double start = world.time.time;
            // Bounds the loop when game time runs slowly or stands still. For 0.5 s at 1/60 the
            // cap is 30 * 100 + 1 = 3001 frames, enough for a time scale down to about 0.01.
            long long cap = static_cast<long long>(std::ceil(step.seconds / frameTime)) * 100 + 1;
            long long frames = 0;
            // A small tolerance so 0.5 s at 1/60 takes exactly 30 frames despite float sums.
            while (world.time.time - start < step.seconds - 1e-6 && frames < cap) {
                if (!StepFrames(1)) break;
                ++frames;
            }
            r["frames"] = frames;
            // A quit is left out here so that the common end reports it as such, not as a stalled
            // clock.
            if (world.time.time - start < step.seconds - 1e-6 && !host.HasQuit())
                return Fail(r, "game time did not advance (time scale 0?)");
            ok = !host.HasQuit();
            break;
        }
        case StepOp::Frames:
            ok = StepFrames(step.count);
            break;
        case StepOp::Tap: {
            nlohmann::json t = Tap(FromTopLeft(step.point), step.pointer);
            if (!t["ok"].get<bool>()) return Fail(r, t["error"].get<std::string>());
            break;
        }
        case StepOp::Hold: {
            // Rounded to the nearest frame, 0.1 s at 1/60 being 6, and never below one, so that
            // even a zero-length hold spans a frame.
            long long frames = std::max(1LL, std::llround(step.seconds / frameTime));
            r["heldFrames"] = frames;
            if (!step.hasPoint) {  // keep whatever is pressed as it is
                ok = StepFrames(frames);
                break;
            }
            glm::vec2 at = FromTopLeft(step.point);
            std::int64_t id = step.pointer;
            backend.Inject([=](InputState& in) { in.OnPointerDown(id, at); });
            if (!StepFrames(frames)) return Fail(r, "the app quit");
            backend.Inject([=](InputState& in) { in.OnPointerUp(id, at); });
            ok = StepFrames(1);
            break;
        }
        case StepOp::Down: {
            glm::vec2 at = FromTopLeft(step.point);
            std::int64_t id = step.pointer;
            backend.Inject([=](InputState& in) { in.OnPointerDown(id, at); });
            ok = StepFrames(1);
            break;
        }
        case StepOp::Up: {
            const PointerInfo* held = backend.GetInput().FindPointer(step.pointer);
            if (!held || !held->held) return Fail(r, "the pointer is not down");
            // Without a point, the release happens where the pointer last was. That position comes
            // from the input state and is already in bottom-left coordinates, so it is not
            // flipped.
            glm::vec2 at = step.hasPoint ? FromTopLeft(step.point) : held->position;
            std::int64_t id = step.pointer;
            backend.Inject([=](InputState& in) { in.OnPointerUp(id, at); });
            ok = StepFrames(1);
            break;
        }
        case StepOp::Move: {
            glm::vec2 at = FromTopLeft(step.point);
            std::int64_t id = step.pointer;
            backend.Inject([=](InputState& in) { in.OnPointerMove(id, at); });
            ok = StepFrames(1);
            break;
        }
        case StepOp::Key: {
            Key key = step.key;
            backend.Inject([=](InputState& in) { in.OnKeyDown(key); });
            ok = StepFrames(1);
            break;
        }
        case StepOp::Text: {
            std::string text = step.text;
            backend.Inject([text](InputState& in) { in.OnText(text); });
            ok = StepFrames(1);
            break;
        }
        case StepOp::Click: {
            GameObject* object = world.Find(step.text);
            if (!object) return Fail(r, "no object at \"" + step.text + "\"");
            glm::vec2 screen = backend.ScreenSize();
            // A registered resolver replaces DefaultRect entirely; there is no fallback when it
            // finds nothing.
            const RectResolver& custom = TheHooks().resolver;
            std::optional<glm::vec4> rect =
                custom ? custom(world, *object, screen) : DefaultRect(world, *object, screen);
            if (!rect) return Fail(r, "\"" + step.text + "\" has no rectangle on screen");
            glm::vec2 centre{rect->x + rect->z * 0.5f, rect->y + rect->w * 0.5f};
            // Reported with a top-left origin, so a script can reuse the point in a tap step,
            // while Tap gets the unflipped centre. A rectangle at (100, 50) sized 200 by 40 on a
            // screen 720 high is tapped at (200, 70) and reported as (200, 650).
            r["x"] = centre.x;
            r["y"] = screen.y - centre.y;
            nlohmann::json t = Tap(centre, kMousePointerId);
            if (!t["ok"].get<bool>()) return Fail(r, t["error"].get<std::string>());
            break;
        }
        case StepOp::Screenshot: {
            if (!backend.HasWindow()) {
                // Headless runs share scripts with windowed ones: skip, say so, go on.
                EngineLog::Write(LogSeverity::Info, "[automation] headless: screenshot " + step.text + " skipped");
                r["skipped"] = true;
                break;
            }
            // The request must come before the frame that fulfils it, and the result is collected
            // afterwards. No result means nothing was rendered; a result holding an error means
            // the capture itself failed.
            if (!backend.RequestScreenshot(step.text)) return Fail(r, "the backend refused the screenshot");
            if (!StepFrames(1)) return Fail(r, "the app quit");
            std::optional<IoResult> saved = backend.TakeScreenshotResult();
            if (!saved) return Fail(r, "no frame was rendered");
            if (!*saved) return Fail(r, saved->error);
            r["path"] = step.text;
            break;
        }
        case StepOp::Record:
            Audio::BeginCapture();
            recording = true;
            break;
        case StepOp::Sound: {
            if (!recording) return Fail(r, "no recording was started (use \"record\" first)");
            // Cleared before the file is written, so a failed write also ends the recording and
            // the next sound step needs a new record step.
            recording = false;
            const std::vector<std::int16_t> samples = Audio::EndCapture();
            if (const IoResult saved = Audio::WriteWav(step.text, samples); !saved) return Fail(r, saved.error);
            int peak = 0;
            // Widened to int because the magnitude of -32768 is 32768, one more than a 16-bit
            // sample can hold.
            for (std::int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
            r["path"] = step.text;
            // Samples are counted in pairs, one for each of two channels, so half their number
            // divided by the rate gives the length.
            r["seconds"] = static_cast<double>(samples.size() / 2) / AudioClip::kRate;
            r["peak"] = peak;
            break;
        }
        case StepOp::Dump:
            r["state"] = Dump();
            break;
        case StepOp::Quit:
            host.RequestQuit();
            // One more step lets the host act on the request. Its result is ignored, because
            // quitting is the success of this step.
            host.Step(frameTime);
            break;
        case StepOp::Registered: {
            // Looked up again at run time, since the step may have been unregistered after it was
            // parsed.
            const AutomationSteps::StepDef* def = AutomationSteps::Find(step.name);
            if (!def) return Fail(r, "the step \"" + step.name + "\" is no longer registered");
            if (!def->handler) return Fail(r, "nothing runs \"" + step.name + "\" (its subsystem has not started)");
            AutomationSteps::Handler handler = def->handler;  // the handler may register steps itself
            nlohmann::json answer = handler(world, step.args);
            if (answer.is_object()) {
                for (auto& [key, value] : answer.items()) {
                    // A handler cannot overwrite "op" or "ok". It signals failure only by
                    // including an "error" key; an answer that is not an object is ignored and
                    // counts as success.
                    if (key != "op" && key != "ok") r[key] = value;
                }
            }
            if (r.contains("error")) {
                r["ok"] = false;
                r["frame"] = world.time.frameCount;
                r["time"] = world.time.time;
                return r;
            }
            break;
        }
    }
    r["ok"] = ok || step.op == StepOp::Quit;
    if (!ok && step.op != StepOp::Quit) r["error"] = "the app quit";
    r["frame"] = world.time.frameCount;
    r["time"] = world.time.time;
    return r;
}

// Skipped lines give no answer and use no number. A line that fails to parse does get both, so it
// counts as a failed step.
std::optional<nlohmann::json> AutomationDriver::ExecuteLine(std::string_view line) {
    StepParse parsed = ParseAutomationLine(line);
    if (parsed.skipped) return std::nullopt;
    ++stepNumber;
    nlohmann::json r;
    if (!parsed.step) {
        r = Fail(nlohmann::json::object(), parsed.error);
    } else {
        r = Execute(*parsed.step);
    }
    r["step"] = stepNumber;
    return r;
}

// Returns the number of failed steps. A failure does not stop the run; only the end of input or
// the app quitting does.
int AutomationDriver::RunStream(std::istream& in, std::ostream& out) {
    int failed = 0;
    std::string line;
    // Finished is tested first, so after a quit no further line is awaited on an interactive
    // stream.
    while (!Finished() && std::getline(in, line)) {
        std::optional<nlohmann::json> r = ExecuteLine(line);
        if (!r) continue;
        if (!(*r)["ok"].get<bool>()) ++failed;
        // Replacement for bad UTF-8 in echoed text, so a result line is always valid JSON.
        out << r->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushed per line so that a program driving the script can read each answer before
        // sending its next step.
        out.flush();
    }
    return failed;
}

}  // namespace tumbla
