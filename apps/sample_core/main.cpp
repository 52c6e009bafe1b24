// Headless walk through the engine core: loads a JSON scene, instantiates a
// prefab several times, runs routines and the frame loop for 300 frames, then
// checks what happened and exits 0 on success.

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"
#include "engine/core/AppHost.h"
#include "engine/core/Template.h"

namespace tumbla {
namespace {

// Check raises this count, and Main turns it into the exit code after host.Run() returns. A check
// that runs later than that can't change the result.
int failures = 0;

void Check(bool ok, const std::string& what) {
    EngineLog::Write(ok ? LogSeverity::Info : LogSeverity::Error, std::string(ok ? "[ok] " : "[FAILED] ") + what);
    if (!ok) ++failures;
}

class Spinner : public Component {
public:
    float degreesPerSecond = 0.0f;
    void ReadFields(const nlohmann::json& f, const TemplateContext&) override {
        degreesPerSecond = f.value("degreesPerSecond", 0.0f);
    }
    void Update() override {
        // Multiplying the step on the right turns the object about its own Y axis, whatever its
        // current rotation is.
        OwnerTransform().SetLocalRotation(OwnerTransform().LocalRotation() *
                                          glm::angleAxis(glm::radians(degreesPerSecond * Time::DeltaTime()),
                                                         glm::vec3(0, 1, 0)));
        // The total is kept in degrees without wrapping, because the rotation itself can't tell 10
        // degrees from 370. OnApplicationQuit reads it from the lamp's spinner.
        turned += degreesPerSecond * Time::DeltaTime();
    }
    float turned = 0.0f;
};

class SampleDriver : public Component {
public:
    void ReadFields(const nlohmann::json& f, const TemplateContext& ctx) override {
        prefab = f.value("orbiterPrefab", std::string());
        orbiters = f.value("orbiters", 0);
        lamp = ctx.FindHandle(f.value("lamp", std::string()));
    }
    void Start() override {
        auto tmpl = Resources::LoadTemplate(prefab);
        Check(tmpl != nullptr, "prefab " + prefab + " loads");
        // A failed load skips the loop, so spawned stays empty and the checks at quit fail too.
        // Orbiters stand 3 units apart along X: 0, 3, 6 and so on.
        for (int i = 0; i < orbiters && tmpl; ++i) {
            GameObject* o = Owner().GetWorld().Instantiate(tmpl, &OwnerTransform());
            o->transform.SetLocalPosition({static_cast<float>(i) * 3.0f, 0, 0});
            // Handles are stored instead of pointers because Retire destroys the first orbiter,
            // and the quit check relies on its handle then giving null.
            spawned.push_back(o->Handle());
        }
        StartRoutine(Blink(lamp));
        StartRoutine(Retire());
    }
    void OnApplicationQuit() override {
        Check(spawned.size() == static_cast<size_t>(orbiters), "orbiters spawned");
        Check(!spawned.empty() && spawned.front().Get() == nullptr, "first orbiter destroyed by the routine");
        int alive = 0;
        for (ObjectHandle h : spawned) alive += h.Get() ? 1 : 0;
        Check(alive == orbiters - 1, "the other orbiters are alive");
        // 300 frames of 1/60 s make 5 s, or ten half seconds. The check expects nine blinks, so
        // the tenth wait must not have ended when the run stops.
        Check(blinks == 9, "lamp blinked every half second of game time (" + std::to_string(blinks) + ")");
        Check(Time::FrameCount() == 300, "300 frames ran");
        Spinner* s = Owner().GetWorld().Find("Lamp")->GetComponent<Spinner>();
        // Over 5 s the window accepts speeds between 40 and 50 degrees per second; 45 gives 225.
        Check(s && s->turned > 200.0f && s->turned < 250.0f, "lamp spinner turned about 5 s worth");
        GameObject* panel = Owner().GetWorld().Find("Canvas/Panel");
        Check(panel && !panel->ActiveSelf() && panel->Rect(), "inactive UI panel with a rect");
    }

private:
    // Toggles the lamp bulb every half second; parameters by value.
    Routine Blink(ObjectHandle bulb) {
        for (;;) {
            co_await WaitSeconds{0.5};
            // The handle is looked up again after each wait, since the lamp may be destroyed while
            // the routine is suspended. In that case the routine ends.
            GameObject* b = bulb.Get();
            if (!b) co_return;
            b->SetActive(!b->ActiveSelf());
            ++blinks;
        }
    }
    // Destroys the first orbiter after 100 frames.
    Routine Retire() {
        co_await WaitUntil{[] { return Time::FrameCount() >= 100; }};
        if (GameObject* o = spawned.front().Get()) Owner().GetWorld().Destroy(*o);
    }

    std::string prefab;
    int orbiters = 0;
    ObjectHandle lamp;
    std::vector<ObjectHandle> spawned;
    int blinks = 0;
};

int Main() {
    // Both types are registered up front, so their names are known by the time the scene is parsed
    // and activated.
    ComponentRegistry::Register<Spinner>("Spinner");
    ComponentRegistry::Register<SampleDriver>("SampleDriver");

    AppHostDef def;
    def.fixedFrameTime = 1.0 / 60.0;  // deterministic: 300 frames are 5 s of game time
    def.maxFrames = 300;
    AppHost host(def);

    std::optional<std::string> text = Resources::LoadText("samples/sample_scene.json");
    if (!text) {
        std::fprintf(stderr, "sample scene not found under %s\n", Paths::AssetPath().c_str());
        return 1;
    }
    // With exceptions turned off, malformed text yields a discarded JSON value instead of a throw;
    // a null scene then ends the program with 1.
    auto scene = ParseSceneTemplate(nlohmann::json::parse(*text, nullptr, false), "samples/sample_scene");
    if (!scene) return 1;
    host.GetWorld().ActivateScene(scene);
    host.Run();
    EngineLog::Write(LogSeverity::Info, "[sample_core] " + std::to_string(host.GetWorld().ObjectCount()) +
                                            " objects at exit, " + std::to_string(failures) + " failed checks");
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace tumbla

int main() { return tumbla::Main(); }
