#pragma once
// The tutorial: seven steps over the board, one per value of the player's
// guide step (`UserData::CurGuideID`, 0..6 -> objects "step1".."step7"
// under Content). A tap on the background ("btnBG") moves one step on and
// saves; the panel closes when the step becomes 5 (end of the first part,
// opened after login) or 7 (end of the second part, opened by the day state
// at the first collection stage while the step is exactly 5).
//
// Layout (UIPanel/UIGuidePanel):
//   Content/btnBG             full-screen button; its own image takes the
//                             touch only while the overlay is hidden
//   Content/btnBG/mask        the GuideMask overlay (btn, finger below it)
//   Content/step1 .. step7    the texts, each with a UIGuideStep saying
//                             what the overlay does at that step
// Nothing but btnBG and the overlay takes the pointer, so where the overlay
// lets a touch through it reaches the board or the main screen.
//
// While open the panel sets GlobalData::guideFlag (the panel manager's mask
// rules read it); it clears it when the tutorial part ends and whenever the
// panel is deactivated.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

class GuideMask;

// What the overlay does at one step. Template fields: "mode" (GuideMask
// mode, 1), "target" (object path: a UI path from "UIRoot/..." or a board
// object; "" = no hole), "isUI" (false), "size" (hole size, 200).
class UIGuideStep : public Component {
public:
    int32_t mode = 1;
    std::string target;
    bool isUI = false;
    float size = 200.0f;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

class UIGuidePanel : public Component {
public:
    static constexpr int32_t kFirstPartEnd = 5;
    static constexpr int32_t kLastStep = 7;
    static constexpr int32_t kStepCount = 7;

    // The one rule for the start of a run: the tutorial opens after login
    // while the guide step is 4 or less.
    static bool ShowsAtLogin();
    // Opens "UIGuidePanel" when ShowsAtLogin(); true when it did.
    static bool OpenAtLogin();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // Shows the step object for `step` and sets the overlay for it.
    void ShowStep(int32_t step);
    // The background tap: one step on, saved; closes at 5 and 7.
    void OnBackground();

    int32_t ShownStep() const { return shownStep; }
    GuideMask* Mask() const;
    // The "guide" dump section: step, panel, overlay mode and target.
    static nlohmann::json Dump();

private:
    void HideManagerMask();

    ObjectHandle btnBG, mask;
    int32_t shownStep = -1;
    std::string shownTarget;
    std::string missingTarget;
    bool closing = false;
};

}  // namespace tumbla
