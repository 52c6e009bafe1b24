// Scene sample: boots the engine app on assets/samples/scene3d.json (camera,
// light, table, coins sharing one material, a sprite, a particle burst).
//
//   sample_scene [engine flags, see EngineApp.h] [--scene RESOURCE] [--time]
//
// --time prints, at the end, the median milliseconds per frame spent building
// the RenderFrame from the scene and in GL (Render + glFinish).
// A tap on the board is turned into a world point on the table plane; the
// "sample" dump section reports taps, the last point and the frame counts.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineApp.h"
#include "engine/app/Input.h"
#include "engine/base/EngineLog.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/SceneCamera.h"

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

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::string scene = "samples/scene3d";
    bool time = false;
    std::vector<char*> engineArgs{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--scene" && i + 1 < argc)
            scene = argv[++i];
        else if (a == "--time")
            time = true;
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
