#pragma once
// A light band sweeping across a UI image (registered as "UIFlowLightInSA"),
// drawn by the "UI/Unlit/Flowlight" effect shader. An image still on the
// default material gets that shader; an image that already has a material
// keeps it and only receives the inputs.
//
// Timeline, with T = |1 / speed| seconds and the shared offsets below:
//   1. "_MoveTime" runs from the shared moveTime to T (over T - moveTime s,
//      eased by `easeType`), then waits delayTime - delayMoveTime;
//   2. then for ever: 0 to T over T s, wait delayTime.
// Every sweep on screen starts from the same shared offsets, so they move in
// step. The board controller sets them (SetSharedOffsets) from its scene
// values at creation. A speed of 0 never sweeps.
//
// The sprite's rectangle inside its atlas page ("_XOffset", "_YOffset",
// "_WidthRate", "_HeightRate") is filled by the renderer from the image's
// current sprite, so sweeps stay on the sprite when it changes.
//
// Fields: "color" (light colour, default white), "speed" (1), "length"
// (0.15, clamped to 0-0.5), "delayTime" (1 s), "easeType" (ease name,
// default "Linear").

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"

namespace tumbla {

class UiImage;

class UIFlowLightInSA : public Component {
public:
    static constexpr const char* kShader = "UI/Unlit/Flowlight";
    static constexpr float kPower = 0.8f;
    static constexpr float kLargeWidth = 0.015f;
    static constexpr float kLittleWidth = -0.06f;
    static constexpr float kSkewRadio = -0.72f;

    glm::vec4 color{1.0f};
    float speed = 1.0f;
    float length = 0.15f;
    float delayTime = 1.0f;
    Ease easeType = Ease::Linear;

    // Start offsets shared by every sweep: where the first sweep begins
    // (seconds into a sweep) and how much of the first wait is already over.
    static void SetSharedOffsets(float moveTime, float delayMoveTime);
    static float SharedMoveTime();
    static float SharedDelayMoveTime();
    static void ResetForTests();

    // "_MoveTime" as last set.
    float MoveTime() const { return moveTimeValue; }

    void Start() override;
    void Update() override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

private:
    enum class Phase { FirstSweep, FirstWait, Sweep, Wait, Still };
    void SetInput(const char* name, glm::vec4 value);
    void Apply(float value);

    Phase phase = Phase::Still;
    float elapsed = 0.0f;
    float moveTimeValue = 0.0f;
};

}  // namespace tumbla
