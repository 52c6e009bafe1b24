#pragma once
// A frame-by-frame click flash on a UI image (registered as "TNImageEffect").
// Playing it shows "click_fx_01", "click_fx_02", ... up to `imgNum` from atlas
// "SpriteAtlas/click_fx", one every 0.01 s (so one per frame at 60 Hz), and
// then returns the object to object pool `poolName`. It plays each time its
// object becomes active (taken from the pool), and again on Play().
//
// Fields: "img" (path of the image object inside the template; default this
// object), "imgNum" (frames, default 6), "poolName" (default: the object's
// name when played).

#include <string>

#include "engine/core/Component.h"

namespace tumbla {

class UiImage;

class TNImageEffect : public Component {
public:
    static constexpr const char* kAtlas = "SpriteAtlas/click_fx";
    static constexpr double kFrameSeconds = 0.01;

    TNImageEffect() = default;
    // Copies the settings; the copy finds its own image at creation.
    TNImageEffect(const TNImageEffect& other) : Component(other), imgNum(other.imgNum), poolName(other.poolName) {}

    ComponentRef<UiImage> img;
    int imgNum = 6;
    std::string poolName;

    // "click_fx_" + n as two digits ("click_fx_07").
    static std::string FrameName(int n);

    // Starts (or restarts) the flash from its first frame.
    void Play();
    void Awake() override;
    void OnEnable() override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

private:
    Routine Flash();
    RoutineHandle running;
};

}  // namespace tumbla
