// Effects sample: plays the pooled firework effects over a table so their
// look and their recycling can be checked by eye and by dump.
//
//   sample_effects [engine flags, see EngineApp.h]
//
// Frame 1 plays "firework_big" in the middle and "firework_small" left and
// right; every 1.5 s after that one more small firework goes off in a group of
// at most 2 at one spot, so the third restarts the first. On the canvas a
// banner carries a flow-light sweep (a sweep per second, then a 1 s pause),
// and at 0.5 s a click flash plays in the middle of the screen (0.1 s). The
// "effects" dump section reports the effects playing and the pool sizes.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/app/EngineApp.h"
#include "engine/base/EngineLog.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/graphics/SceneRenderer.h"
#include "engine/ui/UiCollector.h"
#include "engine/ui/UiComponents.h"
#include "game/core/VFX.h"
#include "game/effects/EffectComponents.h"
#include "game/effects/TNEffectSystem.h"

using namespace tumbla;

namespace {

class EffectsDemo : public Component {
public:
    void Start() override { StartRoutine(Show()); }

private:
    // A pooled click flash placed on the canvas (pooled objects wait under
    // the pool root; the UI only draws what is under a canvas).
    static void ShowClick(glm::vec2 anchored) {
        World* world = World::Current();
        GameObject* taps = world ? world->Find("Canvas/Taps") : nullptr;
        GameObject* fx = ObjectPoolManager::CreateObj("effect/click_fx", "click_fx");
        if (!taps || !fx || !fx->Rect()) return;
        fx->transform.SetParent(&taps->transform, ParentMode::KeepLocalPose);
        fx->Rect()->anchoredPosition = anchored;
    }
    Routine Show() {
        auto* system = GetComponent<TNEffectSystem>();
        if (!system) co_return;
        system->PlayEffect(VFX::SLOTS_BIG, {0.0f, 12.0f, 0.0f});
        system->PlayEffect(VFX::SLOTS_SMALL, {-13.0f, 6.0f, 12.0f});
        system->PlayEffect(VFX::SLOTS_SMALL, {13.0f, 6.0f, 12.0f});
        co_await WaitSeconds{0.5};
        ShowClick({0.0f, -120.0f});
        for (;;) {
            co_await WaitSeconds{1.5};
            system->PlayEffectInGroup(VFX::SLOTS_SMALL, {0.0f, 4.0f, 20.0f}, 2);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    EngineAppDef def;
    def.title = "Tumbla effects sample";
    def.buildFramesHeadless = true;
    def.setup = [](EngineApp& app) {
        RegisterUiComponents();
        RegisterEffectComponents();
        SceneRenderer::AddUiContributor([](World& world, RenderFrame& frame, const CanvasLayout& canvas) {
            UiCollector::Collect(world, canvas, frame.ui);
        });
        ComponentRegistry::Register<EffectsDemo>("EffectsDemo");
        std::string file = Resources::FileFor("samples/effects");
        std::shared_ptr<const SceneTemplate> tmpl = file.empty() ? nullptr : Resources::ReadSceneFile(file, "effects");
        if (!tmpl) {
            EngineLog::Write(LogSeverity::Error, "sample_effects: cannot load samples/effects");
            app.Host().RequestQuit();
            return;
        }
        app.GetWorld().ActivateScene(tmpl);
        AutomationDriver::AddDumpProvider("effects", [](World& world) {
            nlohmann::json j;
            GameObject* effects = world.Find("Effects");
            j["playing"] = effects ? effects->transform.ChildCount() : 0;
            j["parkedSmall"] = ObjectPoolManager::Instance().AvailableCount(VFX::SLOTS_SMALL);
            j["parkedBig"] = ObjectPoolManager::Instance().AvailableCount(VFX::SLOTS_BIG);
            return j;
        });
    };
    return EngineApp::Main(def, argc, argv);
}
