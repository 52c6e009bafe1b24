#pragma once
// Runs automation steps (AutomationScript.h) against a live app: every step
// advances whole frames of a fixed length through AppHost::Step, so a script
// replays exactly. Input goes through the backend's injection queue and
// lands in the InputState on the frame it names:
//   tap    down on frame k, up on frame k+1 (the result names frame k+1)
//   hold   down on frame k, held for round(seconds / frameTime) frames
//          (at least one), up on the frame after
//   down   down on frame k and held from then on; "up" releases it
//   click  a tap at the centre of the object's screen rectangle
//   screenshot  headless: skipped with a log line ("skipped": true), not a failure
//   record/sound  what the mixer played in between, as a WAV file; the
//               answer gives its "seconds" and "peak" (0-32767). Headless
//               runs mix offline, exactly as far as the game clock went.
// Each step answers one JSON object; RunStream prints it as one line:
//   {"step":1,"op":"tap","ok":true,"frame":12,"time":0.2,...}
//   {"step":2,"ok":false,"error":"unknown op \"jump\""}
//
// Hooks for other modules (register at start-up, main thread):
//   SetRectResolver  the UI module's way to turn a RectTransform object into
//                    screen pixels. The default walks the RectTransforms
//                    from the top ancestor down inside the reference canvas
//                    (CanvasLayout::Fit of the screen) and ignores the
//                    transforms' own position, rotation and scale.
//   AddDumpProvider  a named JSON section for "dump"; "engine" is built in.
//   SetSettleHook    keeps a scripted run from outrunning an outside answer
//                    the game waits on: while `busy` says so, the next frame
//                    waits in real time, calling `pump` (at most
//                    kSettleLimitMs per frame), so the answer arrives on the
//                    same frame however fast the machine runs the frames.
// Steps of other modules are registered and bound in AutomationSteps.h; a
// registered step runs between frames and takes none itself.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/app/AutomationScript.h"

namespace tumbla {

class AppHost;
class EngineBackend;
class GameObject;
class World;

class AutomationDriver {
public:
    // Screen rectangle (x, y, width, height) in pixels, origin bottom-left,
    // of a UI object; nothing when it has no rectangle on screen.
    using RectResolver = std::function<std::optional<glm::vec4>(World&, GameObject&, glm::vec2 screenSize)>;
    using DumpProvider = std::function<nlohmann::json(World&)>;

    static void SetRectResolver(RectResolver resolver);  // empty: back to the default
    static void AddDumpProvider(std::string name, DumpProvider provider);  // same name replaces
    static constexpr int kSettleLimitMs = 3000;
    static void SetSettleHook(std::function<bool()> busy, std::function<void()> pump);  // empty: none
    static void RemoveDumpProvider(std::string_view name);
    static void ResetForTests();
    static std::optional<glm::vec4> DefaultRect(World& world, GameObject& object, glm::vec2 screenSize);

    AutomationDriver(AppHost& host, EngineBackend& backend, float frameTime = 1.0f / 60.0f);

    // Runs one step; the result has "ok" and, on failure, "error".
    nlohmann::json Execute(const AutomationStep& step);
    // Parses and runs one line; nothing for a blank or comment line.
    std::optional<nlohmann::json> ExecuteLine(std::string_view line);
    // Runs every line of `in`, writing one result line per step to `out`
    // (flushed), until the input ends or the app quits. Returns the number
    // of steps that failed.
    int RunStream(std::istream& in, std::ostream& out);
    // True once a quit step ran or the app quit by itself.
    bool Finished() const;

private:
    // Advances `frames` frames; false when the app quit before the last.
    bool StepFrames(long long frames);
    nlohmann::json Tap(glm::vec2 screenBottomLeft, std::int64_t pointer);
    glm::vec2 FromTopLeft(glm::vec2 p) const;
    nlohmann::json Dump();

    AppHost& host;
    EngineBackend& backend;
    float frameTime;
    int stepNumber = 0;
    bool recording = false;
};

}  // namespace tumbla
