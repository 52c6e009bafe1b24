// The dimming mask: one full-screen image that sits directly below the
// top masked panel, in that panel's layer.

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"

namespace tumbla {

void PanelManager::ShowMask(GameObject& target) {
    // At guide step 5 the tutorial panel does its own dimming.
    if (GlobalData::guideFlag && UserData::CurGuideID() == 5) return;
    MaskAni(true);
    GameObject* mask = m_Mask.Get();
    GameObject* canvas = m_Canvas.Get();
    Transform* layer = target.transform.Parent();
    if (!mask || !canvas || !layer) return;
    mask->transform.SetParent(&canvas->transform, ParentMode::KeepLocalPose);
    mask->transform.SetParent(layer, ParentMode::KeepLocalPose);
    mask->transform.SetSiblingIndex(target.transform.GetSiblingIndex());
}

void PanelManager::ShowMaskByLayer(int32_t layer) {
    MaskAni(true);
    GameObject* mask = m_Mask.Get();
    Transform* root = GetLayer(layer);
    if (!mask || !root) return;
    mask->transform.SetParent(root, ParentMode::KeepLocalPose);
    mask->transform.SetAsLastSibling();
}

void PanelManager::MaskAni(bool active) {
    maskTween.Kill();
    GameObject* mask = m_Mask.Get();
    UiImage* image = mask ? mask->GetComponent<UiImage>() : nullptr;
    if (!image) return;
    if (active) {
        mask->SetActive(true);
        // These two keep the mask's touch barrier without dimming.
        const bool clear = uiName == UI::UIDETAILINFOPANEL || uiName == UI::UIMAINPANEL;
        maskTween = Tweens::DOFade(*image, clear ? 0.0f : kMaskAlpha, kMaskFadeIn);
        maskTween.SetDelay(kMaskDelay);
    } else {
        maskTween = Tweens::DOFade(*image, 0.0f, kMaskFadeOut);
        maskTween.OnComplete([h = m_Mask] {
            if (GameObject* o = h.Get()) o->SetActive(false);
        });
    }
}

}  // namespace tumbla
