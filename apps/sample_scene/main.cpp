// Scene sample: boots the engine app on assets/samples/scene3d.json (camera,
// light, table, coins sharing one material, a sprite, a particle burst) with
// a UI on top: sliced panel, rich text, radial fill, a masked area, the gray
// and flow-light effects and the round-hole guide overlay.
//
//   sample_scene [engine flags, see EngineApp.h] [--scene RESOURCE] [--time] [--no-instancing]
//
// --time prints, at the end, the median milliseconds per frame spent building
// the RenderFrame from the scene and in GL (Render + glFinish).
// A tap on the board is turned into a world point on the table plane; the
// "sample" dump section reports taps, the last point and the frame counts.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineApp.h"
#include "engine/app/Input.h"
#include "engine/base/EngineLog.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/GraphicsAssets.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/SceneRenderer.h"
#include "engine/graphics/Screen.h"

using namespace tumbla;

namespace {

// Counts primary-pointer presses and where they hit the plane y = planeY.
class TapProbe : public Component {
public:
    float planeY = 0.5f;
    int taps = 0;
    int releases = 0;
    glm::vec3 lastPoint{0.0f};
    bool hit = false;

    void ReadFields(const nlohmann::json& f, const TemplateContext&) override {
        fields::ReadFloat(f, "planeY", planeY, "TapProbe");
    }
    void Update() override {
        if (Input::GetMouseButtonUp(0)) ++releases;
        if (!Input::GetMouseButtonDown(0)) return;
        ++taps;
        SceneCamera* camera = SceneCamera::Main();
        if (!camera) return;
        Ray ray = camera->ScreenPointToRay(glm::vec3(Input::MousePosition(), 0.0f));
        hit = false;
        if (std::abs(ray.direction.y) < 1e-5f) return;
        float t = (planeY - ray.origin.y) / ray.direction.y;
        if (t < 0.0f) return;
        lastPoint = ray.origin + ray.direction * t;
        hit = true;
    }
};

UiDraw SpriteDraw(glm::vec4 rect, const SpritePtr& sprite) {
    UiDraw d;
    d.rect = rect;
    if (sprite) d.sprite = ToSpriteRef(*sprite);
    return d;
}

UiDraw Label(glm::vec4 rect, std::string text, float size, HorizontalAlign align = HorizontalAlign::Center) {
    UiDraw d;
    d.kind = UiDrawKind::Text;
    d.rect = rect;
    d.text = std::move(text);
    d.fontSize = size;
    d.align = align;
    d.verticalAlign = VerticalAlign::Middle;
    return d;
}

// The guide overlay: the board darkened except for a round hole over one coin
// (next to the sparks, so the burst stays bright).
void AddGuideOverlay(World& world, RenderFrame& frame, const CanvasLayout& canvas) {
    SceneCamera* camera = SceneCamera::Main();
    GameObject* coin = world.Find("Coins/Coin33");
    if (!camera || !coin) return;
    const glm::vec3 at = camera->WorldToScreenPoint(coin->transform.Position());
    const glm::vec2 screen = Screen::Size();
    UiDraw overlay = SpriteDraw({0.0f, 0.0f, canvas.size.x, canvas.size.y}, nullptr);
    overlay.color = {1.0f, 1.0f, 1.0f, 0.6f};
    overlay.effect.name = "UI/RoundHole";
    overlay.effect.params = {{"_Origin", glm::vec4(at.x - std::floor(screen.x / 2), at.y - std::floor(screen.y / 2),
                                                   100.0f * canvas.scale, 0.0f)},
                             {"_Color", glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)}};
    frame.ui.push_back(overlay);
}

// The lower strip: a masked window with an image and text cut at its edges,
// the same icon plain and through the gray effect, and a button with the
// flow light sweeping across it.
void AddEffectStrip(RenderFrame& frame) {
    static const SpritePtr frameSprite = GraphicsAssets::FindSprite("SpriteAtlas/UIAtlas", "frm26");
    static const SpritePtr token = GraphicsAssets::FindSprite("SpriteAtlas/UIAtlas", "icn_token");
    static const SpritePtr giftcard = GraphicsAssets::FindSprite("SpriteAtlas/UIAtlas", "icn_giftcard");
    static const SpritePtr button = GraphicsAssets::FindSprite("SpriteAtlas/UIAtlas", "btn_red_162");

    UiDraw box = SpriteDraw({24.0f, 30.0f, 330.0f, 200.0f}, frameSprite);
    box.type = UiImageType::Sliced;
    frame.ui.push_back(box);
    UiDraw mask;
    mask.kind = UiDrawKind::PushMask;
    mask.rect = {40.0f, 46.0f, 298.0f, 168.0f};
    frame.ui.push_back(mask);
    UiDraw big = SpriteDraw({190.0f, 10.0f, 220.0f, 220.0f}, giftcard);
    big.rotation = 12.0f;
    frame.ui.push_back(big);
    UiDraw scroll = Label({50.0f, 50.0f, 520.0f, 160.0f},
                          "Masked: this line runs on past the window's edge. <color=#FFD24A>gold</color> "
                          "<size=20>small</size> <color=#zz>not a colour</color>",
                          28.0f, HorizontalAlign::Left);
    frame.ui.push_back(scroll);
    UiDraw unmask;
    unmask.kind = UiDrawKind::PopMask;
    frame.ui.push_back(unmask);

    frame.ui.push_back(SpriteDraw({380.0f, 120.0f, 100.0f, 100.0f}, token));
    UiDraw gray = SpriteDraw({500.0f, 120.0f, 100.0f, 100.0f}, token);
    gray.effect.name = "Gray";
    frame.ui.push_back(gray);
    frame.ui.push_back(Label({370.0f, 86.0f, 240.0f, 34.0f}, "colour / Gray", 24.0f));

    UiDraw shine = SpriteDraw({380.0f, 24.0f, 340.0f, 62.0f}, button);
    shine.type = UiImageType::Sliced;
    shine.effect.name = "UI/Unlit/Flowlight";
    // One sweep a second, then a second's rest.
    shine.effect.params = {{"_MoveTime", glm::vec4(static_cast<float>(std::fmod(Time::GameTime(), 2.0)))},
                           {"_Power", glm::vec4(1.0f)}};
    frame.ui.push_back(shine);
    frame.ui.push_back(Label({380.0f, 24.0f, 340.0f, 62.0f}, "<color=#FFFFFF>PLAY</color>", 32.0f));
}

// A UI drawn through the scene renderer's UI hook (the widget module plugs
// its canvas collector in the same way): the guide overlay over the board, a
// sliced panel, rich text with the last tap point, an hourglass filling
// radially, and the effect strip.
void AddSampleUi() {
    SceneRenderer::AddUiContributor([](World& world, RenderFrame& frame, const CanvasLayout& canvas) {
        static const SpritePtr panel = GraphicsAssets::FindSprite("SpriteAtlas/UIAtlas", "panel_bg");
        static const SpritePtr hourglass = GraphicsAssets::FindSprite("SpriteAtlas/UIAtlas", "icn_hourglass");
        const float w = canvas.size.x, h = canvas.size.y;
        AddGuideOverlay(world, frame, canvas);
        if (panel) {
            UiDraw d;
            d.rect = {24.0f, h - 190.0f, w - 48.0f, 150.0f};
            d.sprite = ToSpriteRef(*panel);
            d.type = UiImageType::Sliced;
            frame.ui.push_back(d);
        }
        UiDraw title;
        title.kind = UiDrawKind::Text;
        title.rect = {60.0f, h - 180.0f, w - 220.0f, 130.0f};
        title.fontSize = 34.0f;
        title.verticalAlign = VerticalAlign::Middle;
        title.text = "<color=#FFD24A>600 coins</color>, one batch\n<size=24>";
        if (TapProbe* probe = world.FindFirstComponent<TapProbe>(); probe && probe->hit)
            title.text += fmt::format("tap hit the table at <color=#8FE3FF>{:.1f}, {:.1f}</color>", probe->lastPoint.x,
                                      probe->lastPoint.z);
        else
            title.text += "tap the table";
        title.text += "</size>";
        frame.ui.push_back(title);
        if (hourglass) {
            UiDraw d;
            d.rect = {w - 150.0f, h - 165.0f, 100.0f, 100.0f};
            d.sprite = ToSpriteRef(*hourglass);
            d.type = UiImageType::Filled;
            d.fillMethod = FillMethod::Radial360;
            d.fillOrigin = 2;
            d.fillAmount = static_cast<float>(std::fmod(Time::GameTime() / 3.0, 1.0));
            frame.ui.push_back(d);
        }
        AddEffectStrip(frame);
    });
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "samples/scene3d";
    bool time = false;
    bool instancing = true;
    std::vector<char*> engineArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scene" && i + 1 < argc)
            scene = argv[++i];
        else if (a == "--time")
            time = true;
        else if (a == "--no-instancing")
            instancing = false;
        else
            engineArgs.push_back(argv[i]);
    }

    std::vector<double> buildMs, renderMs;
    EngineAppDef def;
    def.title = "Tumbla scene sample";
    def.timeGpu = time;
    def.buildFramesHeadless = true;  // the dump reports the frame counts headless too
    def.setup = [&](EngineApp& app) {
        ComponentRegistry::Register<TapProbe>("TapProbe");
        AddSampleUi();
        if (auto* sdl = dynamic_cast<SdlBackend*>(&app.Backend())) sdl->GetRenderer().SetInstancing(instancing);
        std::string file = Resources::FileFor(scene);
        std::shared_ptr<const SceneTemplate> tmpl = file.empty() ? nullptr : Resources::ReadSceneFile(file, "scene3d");
        if (!tmpl) {
            EngineLog::Write(LogSeverity::Error, "sample_scene: cannot load " + scene);
            app.Host().RequestQuit();
            return;
        }
        app.GetWorld().ActivateScene(tmpl);
        AutomationDriver::AddDumpProvider("sample", [&app](World& world) {
            nlohmann::json j;
            if (TapProbe* probe = world.FindFirstComponent<TapProbe>()) {
                j["taps"] = probe->taps;
                j["releases"] = probe->releases;
                j["hit"] = probe->hit;
                j["lastPoint"] = {probe->lastPoint.x, probe->lastPoint.y, probe->lastPoint.z};
            }
            const SceneRenderStats& s = app.Backend().Scene().Stats();
            j["meshRenderers"] = s.meshRenderers;
            j["batches"] = s.batches;
            j["transparent"] = s.transparent;
            j["sprites"] = s.sprites;
            j["particles"] = s.particles;
            return j;
        });
        if (time) {
            app.GetWorld().AddFramePoller([&app, &buildMs, &renderMs] {
                if (Time::FrameCount() <= 5) return;  // warm-up: uploads
                buildMs.push_back(app.Backend().Timings().buildMs);
                renderMs.push_back(app.Backend().Timings().renderMs);
            });
        }
    };
    def.teardown = [&](EngineApp&) {
        if (time && !buildMs.empty())
            std::printf("frames %zu: scene build median %.3f ms, GL render+finish median %.3f ms\n", buildMs.size(),
                        Median(buildMs), Median(renderMs));
    };
    return EngineApp::Main(def, static_cast<int>(engineArgs.size()), engineArgs.data());
}
