#pragma once
// The tutorial's overlay: a full-screen tint with a round hole around one
// target, an optional bobbing finger above the hole, and the decision for
// every touch whether the overlay takes it or lets it through to what lies
// below (the board, or a widget of the main screen).
//
// Sits on a full-screen Image drawn with the "UI/RoundHole" effect (its
// colour white: the tint comes from "_Color"). Children found by name when
// it wakes: "btn" (an invisible rectangle moved onto the target, centre
// anchors; its size is the hit area) and "finger" (the pointing hand,
// centre anchors). The guide panel calls SetMat for every step.
//
// Modes (`Force`):
//   1  black, no finger, every touch taken
//   2  clear, finger,    touches pass only inside the hole
//   3  clear, no finger, every touch taken
//   4  clear, finger,    every touch passes
//   5  clear, no finger, every touch passes
//   6  black, finger,    touches pass only inside the hole
//   0, 7+ clear, no finger, touches pass only inside the hole
// With no target, the "inside the hole" modes take every touch.
//
// Units: `v4` is the hole in screen pixels from the screen centre (x, y)
// with the integer halves of the screen size, the hole size in .z; hit
// rectangles and anchored positions are canvas units from the canvas
// centre. A board target is projected with the main camera again on every
// touch (it may move); a UI target is hit-tested against its own rectangle.

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UiLayout.h"

namespace tumbla {

class GuideMask : public Component, public IRaycastFilter {
public:
    static constexpr const char* kEffect = "UI/RoundHole";
    static constexpr float kFingerRise = 200.0f;  // canvas units above the hole
    static constexpr float kFingerBob = 100.0f;   // down by this and back
    static constexpr float kFingerBobSeconds = 0.4f;
    static constexpr int kFingerSortingUi = 50;

    ObjectHandle target;
    ObjectHandle btn;
    ObjectHandle finger;
    mutable CanvasRect rect;  // the hit rectangle last used
    glm::vec2 uisize{750.0f, 1334.0f};
    glm::vec4 v4{1.0f, 1.0f, 1.0f, 1.0f};
    bool isUI = false;
    int32_t Force = 0;
    glm::vec4 black{0.0f, 0.0f, 0.0f, 0.7f};
    glm::vec4 white{0.0f, 0.0f, 0.0f, 0.0f};

    void Awake() override;
    void OnDestroy() override;

    // Configures mode, target and hole size (canvas units; the hit area is
    // half of it each way). A null target means no hole.
    void SetMat(ObjectHandle _target, int32_t type, bool _isUI, float size);

    // True when the overlay takes a touch at `local` (fractions of its own
    // rectangle); false lets it through.
    bool IsRaycastLocationValid(glm::vec2 local) const override;

    // The target's position in canvas units from the canvas centre, measured
    // now (UI targets by their rectangle, board targets through the main
    // camera); (0, 0) without a live target.
    glm::vec2 GetAnchoredPos() const;
    // Screen pixels from the screen centre (integer halves), as the hole's shader reads them.
    static glm::vec2 GetScreenPos_Center(glm::vec2 screenPoint);

    // What the modes mean, for the panel, the dump and the tests.
    static bool ShowsFinger(int32_t mode) { return mode == 2 || mode == 4 || mode == 6; }
    static bool IsBlack(int32_t mode) { return mode == 1 || mode == 6; }
    float HoleSize() const { return holeSize; }
    bool FingerShown() const;
    int32_t FingerSortingOrder() const { return fingerSortingOrder; }

private:
    CanvasLayout Layout() const;
    glm::vec2 TargetScreenPoint() const;
    void ApplyMaterial();
    void PlaceFinger();
    void FindParts();

    float holeSize = 0.0f;
    bool configured = false;
    int32_t fingerSortingOrder = 0;
    Tween fingerTween;
};

}  // namespace tumbla
