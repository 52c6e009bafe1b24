// UI sample: the widget screen inside the engine app, driven by the
// automation driver (clicks by widget path, screenshots) and checked at the
// end.
//
//   sample_ui [engine flags, see EngineApp.h] [--shots DIR] [--interactive]
//
// Without a script flag it runs its own click script (kClicks) on the exact
// 1/60 s clock and checks what the clicks did: exit code 1 when a check or a
// step fails. --shots DIR adds two screenshots to that script (a window is
// needed; headless they are skipped): DIR/sample_ui_closed.png with the
// pop-up closed again and DIR/sample_ui_popup.png with it open.
// --interactive opens the screen for a person to click, with no script.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SampleUiScreen.h"
#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineApp.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/SceneRenderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSound.h"

using namespace tumbla;

namespace {

// The Add clicks 0.1 s apart: the second falls inside the shared tap guard;
// while grayed the Add button takes no touch. "@SHOT ..." lines become
// screenshot steps with --shots, and are dropped without it. The phone
// field keeps digits only, 11 at most: "138 abc 0013-8000-99" less one
// backspace leaves "1380013800".
constexpr const char* kClicks = R"(frames 30
click Canvas/Buttons/Add
frames 4
click Canvas/Buttons/Add
wait 0.4
click Canvas/Buttons/Add
wait 0.5
click Canvas/Buttons/Gray
wait 0.4
click Canvas/Buttons/Add
wait 0.4
click Canvas/Tabs/Night
wait 0.3
click Canvas/Tabs/Night
wait 0.3
click Canvas/Slider
wait 0.4
click Canvas/Buttons/Open
wait 0.6
click Canvas/PopupLayer/Popup/Close
wait 0.4
click Canvas/Phone
text 138 abc 0013-8000-99
key backspace
frames 20
@SHOT sample_ui_closed.png
key enter
click Canvas/Buttons/Open
wait 1.0
@SHOT sample_ui_popup.png
dump
quit
)";

std::string ClickScript(const std::string& shotDir) {
    std::string out;
    std::string line;
    for (const char* p = kClicks; *p; ++p) {
        if (*p != '\n') {
            line += *p;
            continue;
        }
        if (line.rfind("@SHOT ", 0) == 0) {
            if (!shotDir.empty()) out += "screenshot " + shotDir + "/" + line.substr(6) + "\n";
        } else {
            out += line + "\n";
        }
        line.clear();
    }
    return out;
}

int Check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    return ok ? 0 : 1;
}

struct Outcome {
    sample::SampleUiState state;
    std::string balance;
};

int CheckOutcome(const Outcome& o) {
    const sample::SampleUiState& s = o.state;
    int failures = 0;
    failures += Check(s.coins == 500, "two accepted Add clicks (one inside the tap guard, one while grayed)");
    failures += Check(s.grayed, "Add button grayed");
    failures += Check(s.tab == 1, "Night tab selected once");
    failures += Check(std::abs(s.slider - 0.5f) < 0.02f, "slider at 50% (clicked in its middle)");
    failures += Check(s.opened == 2 && s.closed == 1, "popup opened, closed, opened again");
    failures += Check(o.balance == "500", "balance rolled to 500");
    failures += Check(s.phone == "1380013800", "phone field kept 11 digits, then lost one to backspace");
    return failures;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shotDir;
    bool interactive = false;
    std::vector<std::string> engineArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shots" && i + 1 < argc)
            shotDir = argv[++i];
        else if (a == "--interactive")
            interactive = true;
        else
            engineArgs.push_back(a);
    }
    std::string error;
    std::optional<EngineOptions> options = ParseEngineOptions(engineArgs, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (const std::string& extra : options->extra)
        std::fprintf(stderr, "unknown argument %s\n", extra.c_str());
    const bool ownScript = !interactive && !options->ScriptMode() && options->frames == 0;
    if (ownScript) options->autoScript = ClickScript(shotDir);
    std::error_code ignored;
    if (!shotDir.empty()) std::filesystem::create_directories(shotDir, ignored);

    std::unique_ptr<sample::SampleUiScreen> screen;
    EventSystem events;
    Outcome outcome;
    EngineAppDef def;
    def.title = "Tumbla UI sample";
    def.setup = [&](EngineApp& app) {
        RegisterUiComponents();
        struct PrintedUiSound : UiSound {
            void PlayEffect(const std::string& name) override { std::printf("sound %s\n", name.c_str()); }
        };
        UiSound::Install(std::make_unique<PrintedUiSound>());
        World& world = app.GetWorld();
        screen = std::make_unique<sample::SampleUiScreen>(world);
        // The UI joins the engine's frame: pointer routing as a frame poller,
        // drawing through the scene renderer's UI hook.
        EngineBackend& backend = app.Backend();
        events.Install(
            world, [&backend] { return &backend.GetInput(); },
            [&backend] { return CanvasLayout::Fit(backend.ScreenSize()); });
        SceneRenderer::AddUiContributor([](World& w, RenderFrame& frame, const CanvasLayout& canvas) {
            UiCollector::Collect(w, canvas, frame.ui);
        });
        // "click PATH" aims at the widget's rectangle as the UI lays it out.
        AutomationDriver::SetRectResolver(
            [](World&, GameObject& object, glm::vec2 screenSize) -> std::optional<glm::vec4> {
                if (!object.Rect()) return std::nullopt;
                const CanvasLayout layout = CanvasLayout::Fit(screenSize);
                const CanvasRect r = UiRect(object, layout);
                const glm::vec2 min = CanvasToScreen(r.min, layout);
                const glm::vec2 max = CanvasToScreen(r.Max(), layout);
                return glm::vec4(min, max - min);
            });
        AutomationDriver::AddDumpProvider("sample", [&screen](World& w) {
            const sample::SampleUiState& s = screen->State();
            GameObject* roll = w.Find("Canvas/Balance/Value");
            return nlohmann::json{
                {"coins", s.coins},   {"tab", s.tab},
                {"slider", s.slider}, {"grayed", s.grayed},
                {"opened", s.opened}, {"closed", s.closed},
                {"phone", s.phone},   {"balance", roll ? roll->GetComponent<UiText>()->text : ""}};
        });
    };
    def.teardown = [&](EngineApp& app) {
        outcome.state = screen->State();
        if (GameObject* roll = app.GetWorld().Find("Canvas/Balance/Value"))
            outcome.balance = roll->GetComponent<UiText>()->text;
        AutomationDriver::RemoveDumpProvider("sample");
        AutomationDriver::SetRectResolver({});
        TweenManager::ResetForTests();
        screen.reset();
    };
    int code = 0;
    {
        EngineApp app(def);
        code = app.Run(*options);
    }
    if (ownScript && CheckOutcome(outcome) > 0) code = 1;
    return code;
}
