/*
 * Runs the tutorial as a panel that shows one step object at a time, with a mask over the rest of
 * the screen. The guide number in UserData drives it: Awake shows that step, and a tap on the
 * background advances and saves the number, then shows the next step or closes the panel. If a
 * step's target object does not exist yet, Update keeps looking and shows the step again once it
 * does. GlobalData::guideFlag tells the rest of the game that the guide is up.
 */
#include "game/ui/UIGuidePanel.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/board/GuideMask.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

namespace {

constexpr const char* kTag = "UIGuidePanel";

// Guide numbers count from 0 and object names from 1, so step 0 is "step1" and step 5 is "step6".
std::string StepName(int32_t step) { return "step" + std::to_string(step + 1); }

// Steps 5 and 6 run over the live board: no overlay, no dimming.
bool IsOpenStep(int32_t step) { return step == 5 || step == 6; }

}  // namespace

void UIGuideStep::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    // Each field falls back to its current value, so a key left out of the template keeps the
    // member's default.
    mode = f.value("mode", mode);
    target = f.value("target", target);
    isUI = f.value("isUI", isUI);
    size = f.value("size", size);
}

bool UIGuidePanel::ShowsAtLogin() { return UserData::CurGuideID() <= 4; }

bool UIGuidePanel::OpenAtLogin() {
    if (!ShowsAtLogin()) return false;
    PanelManager* panels = PanelManager::Instance();
    if (!panels) {
        Log::E(kTag, "no panel manager: the tutorial stays closed");
        return false;
    }
    return static_cast<bool>(panels->Show(UI::UIGUIDEPANEL));
}

void UIGuidePanel::Awake() {
    // Raised before ShowStep, which lowers it again if the saved step is out of range.
    GlobalData::guideFlag = true;
    GameObject& panel = Owner();
    if (GameObject* bg = FindInPanel(panel, "btnBG")) btnBG = bg->Handle();
    if (GameObject* m = FindInPanel(panel, "mask")) mask = m->Handle();
    if (!mask) Log::E(kTag, "the panel has no mask");
    BindButton(panel, "btnBG", [self = ComponentRef<UIGuidePanel>::From(this)] {
        if (UIGuidePanel* p = self.Get()) p->OnBackground();
    });
    ShowStep(UserData::CurGuideID());
}

void UIGuidePanel::Start() {
    if (!closing) return;
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UIGUIDEPANEL);
}

// Covers the ways out that do not pass through OnBackground, such as another caller closing the
// panel; the flag would otherwise stay raised.
void UIGuidePanel::OnDisable() { GlobalData::guideFlag = false; }

GuideMask* UIGuidePanel::Mask() const {
    GameObject* m = mask.Get();
    return m ? m->GetComponent<GuideMask>() : nullptr;
}

void UIGuidePanel::HideManagerMask() {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return;
    ObjectHandle m = panels->MaskObject();
    // A tween still running on the manager's mask is stopped before the mask is hidden, so it does
    // not go on changing the object.
    Tween::Kill(m);
    if (GameObject* o = m.Get()) o->SetActive(false);
}

void UIGuidePanel::ShowStep(int32_t step) {
    GameObject& panel = Owner();
    // Tested before `shownStep` is assigned, so that field keeps the last valid step.
    if (step < 0 || step >= kStepCount) {
        // Past the tutorial (or a damaged step): nothing to show.
        // At creation the manager does not know the panel yet: Start closes it then.
        Log::W(kTag, "no tutorial step for guide step {0}: closing", step);
        GlobalData::guideFlag = false;
        closing = true;
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UIGUIDEPANEL);
        return;
    }
    shownStep = step;
    UIGuideStep* def = nullptr;
    // Goes through all the steps, not just the wanted one, so that the step shown before is
    // switched off. A missing step object is logged only when it is the one to show.
    for (int32_t i = 0; i < kStepCount; ++i) {
        GameObject* o = FindInPanel(panel, StepName(i));
        if (!o) {
            if (i == step) Log::E(kTag, "the panel has no {0}", StepName(i));
            continue;
        }
        o->SetActive(i == step);
        if (i == step) def = o->GetComponent<UIGuideStep>();
    }

    const bool open = IsOpenStep(step);
    if (open) HideManagerMask();
    if (GameObject* m = mask.Get()) m->SetActive(!open);
    // With the overlay hidden the background itself takes every tap.
    if (GameObject* bg = btnBG.Get())
        if (Graphic* g = bg->GetComponent<Graphic>()) g->raycastTarget = open;
    shownTarget.clear();
    if (open) return;

    // Cleared before the lookup and set again only if that fails, so finding the target ends the
    // retries in Update.
    missingTarget.clear();
    GuideMask* overlay = Mask();
    if (!overlay) return;
    ObjectHandle target;
    if (def && !def->target.empty()) {
        if (GameObject* t = panel.GetWorld().Find(def->target)) {
            target = t->Handle();
            shownTarget = def->target;
        } else {
            // Until it exists (the board may still be loading) the overlay
            // takes every touch; Update looks for it again.
            Log::W(kTag, "{0}: target {1} not found yet", StepName(step), def->target);
            missingTarget = def->target;
        }
    }
    // A step without a UIGuideStep gets mode 1, no UI target and size 0. `target` is still an
    // empty handle when the step names none or it was not found.
    overlay->SetMat(target, def ? def->mode : 1, def && def->isUI, def ? def->size : 0.0f);
}

void UIGuidePanel::Update() {
    if (missingTarget.empty() || closing) return;
    // Searches on each frame while a target is missing. ShowStep then repeats the whole setup for
    // the same step, now with a target to point at.
    if (Owner().GetWorld().Find(missingTarget)) ShowStep(shownStep);
}

void UIGuidePanel::OnBackground() {
    // Without this test a second tap during closing would advance the saved step once more.
    if (closing) return;
    const int32_t step = UserData::CurGuideID() + 1;
    UserData::SetCurGuideID(step);
    // The new number is already stored at this point, so when a part ends, the saved step lies
    // past the one just finished.
    if (step == kFirstPartEnd || step >= kLastStep) {
        // The end of a part is written at once: the throttled save may skip
        // it after a quick run of taps, and a lost step replays the tutorial.
        (void)UserData::SaveNow();
        GlobalData::guideFlag = false;
        closing = true;
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UIGUIDEPANEL);
        return;
    }
    UserData::SaveData();
    ShowStep(step);
}

nlohmann::json UIGuidePanel::Dump() {
    nlohmann::json j;
    j["step"] = UserData::CurGuideID();
    j["showsAtLogin"] = ShowsAtLogin();
    j["guideFlag"] = GlobalData::guideFlag;
    PanelManager* panels = PanelManager::Instance();
    UIGuidePanel* p = panels ? panels->GetPanel<UIGuidePanel>(UI::UIGUIDEPANEL) : nullptr;
    j["open"] = p != nullptr;
    if (!p) return j;
    // "shown" is the object name of the step last displayed and counts from 1, while "step" above
    // is the saved number and counts from 0: saved step 2 on display gives 2 and "step3".
    j["shown"] = StepName(p->shownStep);
    GameObject* m = p->mask.Get();
    GuideMask* overlay = p->Mask();
    // A null "mask" means the overlay is missing or switched off, as it is during steps 5 and 6.
    if (!m || !overlay || !m->ActiveSelf()) {
        j["mask"] = nullptr;
        return j;
    }
    j["mask"] = {{"mode", overlay->Force},
                 {"target", p->shownTarget},
                 {"isUI", overlay->isUI},
                 {"origin", {overlay->v4.x, overlay->v4.y, overlay->v4.z}},
                 {"finger", overlay->FingerShown()},
                 {"fingerSortingOrder", overlay->FingerSortingOrder()}};
    return j;
}

}  // namespace tumbla
