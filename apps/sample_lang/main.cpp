// Language sample: a panel of the game's texts, filled by LanguageHelper
// from the language table, to look at the glyphs of each language.
//
//   sample_lang [engine flags, see EngineApp.h] [--lang English|Chinese]
//
// Chinese (the file chosen for Japan) is the default. The "lang" dump
// section lists the language, the file and the keys the table lacked.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineApp.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/SceneRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiLayout.h"
#include "game/core/AppConst.h"
#include "game/presentation/LanguageHelper.h"
#include "game/presentation/LocalizationManager.h"

using namespace tumbla;

namespace {

constexpr const char* kAtlas = "SpriteAtlas/UIAtlas";

GameObject& Node(World& w, GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                 glm::vec2 size) {
    GameObject& o = w.CreateObject(name, &parent.transform);
    RectTransform& rt = o.AddRect();
    // Both anchors and the pivot share one point, so pos is the offset from that point of the
    // parent to the same point of the node, and size is the node's real size. With anchor {0.5, 1}
    // and pos {0, -72}, the top centre lies 72 units below the parent's top centre.
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

void Image(GameObject& o, const std::string& sprite, glm::vec4 color = glm::vec4(1.0f)) {
    UiImage& img = o.AddComponent<UiImage>();
    img.SetSprite(kAtlas, sprite);
    SpritePtr s = img.GetSprite();
    // The sprite is set first because the choice depends on it: a sliced sprite is drawn sliced,
    // while a plain or absent one falls back to Simple.
    img.type = s && s->IsSliced() ? UiImageType::Sliced : UiImageType::Simple;
    img.color = color;
}

// A text widget whose text comes from `key`.
void Label(World& w, GameObject& parent, int key, glm::vec2 pos, glm::vec2 size, float fontSize,
           glm::vec4 color = glm::vec4(1.0f)) {
    GameObject& o = Node(w, parent, "Text" + std::to_string(key), {0.5f, 1.0f}, pos, size);
    UiText& t = o.AddComponent<UiText>();
    t.fontSize = fontSize;
    t.color = color;
    t.align = HorizontalAlign::Center;
    t.verticalAlign = VerticalAlign::Middle;
    // The label takes no pointer hits, so it doesn't cover the button it lies on.
    t.raycastTarget = false;
    LanguageHelper& helper = o.AddComponent<LanguageHelper>();
    helper.key = key;  // set after creation: fill the text now
    helper.Apply();
}

// Label fills its text at once through Apply, so the language table has to be loaded before this
// runs.
void Build(World& w) {
    GameObject& root = w.CreateObject("Canvas");
    root.AddRect();
    root.AddComponent<Canvas>();
    GameObject& bg = Node(w, root, "Background", {0.5f, 0.5f}, {0, 0}, {540, 960});
    Image(bg, "white", {0.10f, 0.13f, 0.24f, 1.0f});
    GameObject& panel = Node(w, root, "UIInfoPanel", {0.5f, 0.5f}, {0, 0}, {500, 800});
    Image(panel, "panel_bg");
    GameObject& bar = Node(w, panel, "Title", {0.5f, 1.0f}, {0, 10}, {360, 64});
    Image(bar, "panel_title");
    Label(w, bar, 1062, {0, -4}, {340, 56}, 30);
    const std::vector<int> keys = {1061, 1049, 1053, 2001, 4015, 4021, 4050, 4056, 4057, 1059, 3091, 3906, 5000};
    // Thirteen rows of height 50, 49 apart, start at -72. The last starts at -660 and ends at
    // -710, just above btnOK, whose top is at -720 in the 800-high panel. A fourteenth row would
    // run into the button.
    float y = -72;
    for (int key : keys) {
        Label(w, panel, key, {0, y}, {470, 50}, 19, {1.0f, 0.95f, 0.8f, 1.0f});
        y -= 49;
    }
    GameObject& ok = Node(w, panel, "btnOK", {0.5f, 0.0f}, {0, 20}, {170, 60});
    Image(ok, "btn_red_162");
    Label(w, ok, 3000, {0, -2}, {160, 54}, 26);
}

}  // namespace

int main(int argc, char** argv) {
    std::string language = LocalizationManager::kJapanese;
    std::vector<std::string> engineArgs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A --lang without a value after it falls through to the engine arguments and is left to
        // ParseEngineOptions.
        if (a == "--lang" && i + 1 < argc)
            language = argv[++i];
        else
            engineArgs.push_back(a);
    }
    std::string error;
    std::optional<EngineOptions> options = ParseEngineOptions(engineArgs, &error);
    if (!options) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    EngineAppDef def;
    def.title = "Tumbla language sample";
    // Capturing by reference works because language lives in main until app.Run returns.
    def.setup = [&](EngineApp& app) {
        RegisterUiComponents();
        RegisterLanguageComponents();
        // LoadFile takes no argument, so the language must be set before it, and Build must come
        // last because its labels read the loaded table.
        AppConst::sysLanguage = language;
        LocalizationManager::Instance().LoadFile();
        Build(app.GetWorld());
        SceneRenderer::AddUiContributor([](World& w, RenderFrame& frame, const CanvasLayout& canvas) {
            UiCollector::Collect(w, canvas, frame.ui);
        });
        AutomationDriver::AddDumpProvider("lang", [](World&) { return LocalizationManager::Instance().Dump(); });
    };
    def.teardown = [](EngineApp&) { AutomationDriver::RemoveDumpProvider("lang"); };
    EngineApp app(def);
    return app.Run(*options);
}
