// The toast line, the loading overlay and the tutorial's finger.

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTweens.h"
#include "game/core/TimerManager.h"
#include "game/ui/PanelManager.h"

namespace tumbla {

namespace {
constexpr const char* kToastAtlas = "SpriteAtlas/UIAtlas";
constexpr const char* kToastSprite = "frm26";
constexpr float kCanvasHeight = 1334.0f;
}  // namespace

// Empty text is ignored and leaves the current toast running.
void PanelManager::ShowContent(const std::string& text, int32_t style) {
    if (text.empty()) return;
    GameObject* toast = m_Toast.Get();
    if (!toast) return;
    // A newer toast replaces the one on screen at once.
    Tween::Kill(m_Toast);
    toast->SetActive(true);
    // The previous toast may have been cut off partway through its move or its growth to 1.8, so
    // position and scale start over.
    toast->transform.SetLocalPosition(glm::vec3(0.0f));
    toast->transform.SetLocalScale(glm::vec3(1.0f));
    toastText = text;
    UiText* label = toastTxt ? toastTxt->GetComponent<UiText>() : nullptr;
    if (label) label->text = text;
    if (UiImage* back = toast->GetComponent<UiImage>()) back->SetSprite(kToastAtlas, kToastSprite);
    CanvasGroup* group = toast->GetComponent<CanvasGroup>();
    RectTransform* rect = toast->Rect();
    const ObjectHandle handle = m_Toast;
    auto hide = [handle] {
        if (GameObject* o = handle.Get()) o->SetActive(false);
    };
    if (style == 2) {
        if (rect) rect->sizeDelta = {500.0f, 40.0f};
        if (label) label->fontSize = 36.0f;
        if (group) group->alpha = 0.0f;
        Sequence s = Tweens::NewSequence();
        // Binds the sequence to the toast object, so that the Tween::Kill at the top of the next
        // ShowContent also stops this one.
        s.SetTarget(handle);
        s.Insert(0.0f, Tweens::DOLocalMoveY(toast->transform, 50.0f, 0.66f));
        if (group) s.Insert(0.0f, Tweens::DOFade(*group, 1.0f, 0.66f));
        // The fade below ends at 2.5 + 0.73 = 3.23 seconds, but the scale runs until 2.5 + 3.5 =
        // 6. The toast is therefore transparent for a while before `hide` deactivates it.
        s.Insert(2.5f, Tweens::DOScale(toast->transform, 1.8f, 3.5f));
        if (group) s.Insert(2.5f, Tweens::DOFade(*group, 0.0f, 0.73f));
        s.OnComplete(hide);
        return;
    }
    // Style 1 (any other number reads as 1).
    if (rect) rect->sizeDelta = {550.0f, 70.0f};
    if (label) label->fontSize = 24.0f;
    if (group) group->alpha = 1.0f;
    // No fade in this style: the box stays opaque while it rises for 1.2 seconds and then
    // disappears at once.
    Tweens::DOLocalMoveY(toast->transform, 160.0f, 1.2f).OnComplete(hide);
}

void PanelManager::OpenLoading(int32_t layer, float seconds) {
    GameObject* loading = m_Loading.Get();
    if (!loading) return;
    if (Transform* root = GetLayer(layer)) loading->transform.SetParent(root, ParentMode::KeepLocalPose);
    loading->SetActive(true);
    loading->transform.SetAsLastSibling();
    // The pending hide is a tween bound to the overlay, so killing its
    // tweens cancels it.
    Tween::Kill(m_Loading);
    // Each call starts a new countdown. Opening for 5 seconds and calling again with 5 after 3
    // seconds keeps the overlay up for 8 in total.
    Sequence hide = Tweens::NewSequence();
    hide.SetTarget(m_Loading);
    hide.AppendInterval(seconds);
    hide.AppendCallback([self = ComponentRef<PanelManager>::From(this)] {
        if (PanelManager* m = self.Get()) m->HideLoading();
    });
}

// Also cancels the pending timed hide, so it cannot fire later and cut short a newly opened
// overlay.
void PanelManager::HideLoading() {
    Tween::Kill(m_Loading);
    if (GameObject* loading = m_Loading.Get()) loading->SetActive(false);
}

void PanelManager::FoucsOn(ObjectHandle target, int32_t type) {
    GameObject* hand = finger.Get();
    if (!hand) return;
    Tween::Kill(finger);
    if (type == 2) {
        // Stops a start that is still pending, which would otherwise bring the finger back after
        // it was put away.
        TimerManager::Stop(kFingerTimer);
        // The finger may be parented to a target inside a panel. Moving it back under the root
        // keeps it from being destroyed together with that panel.
        hand->transform.SetParent(&Owner().transform, ParentMode::KeepLocalPose);
        hand->SetActive(false);
        return;
    }
    TimerManager::Start(
        kFingerTimer,
        [fingerHandle = finger, target] {
            // The timer runs later, so the target may have been destroyed by then; both handles
            // are resolved here and the finger stays as it was if either is gone.
            GameObject* f = fingerHandle.Get();
            GameObject* t = target.Get();
            if (!f || !t) return;
            f->transform.SetParent(&t->transform, ParentMode::KeepLocalPose);
            f->transform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            RectTransform* rect = f->Rect();
            if (!rect) return;
            rect->anchoredPosition = {0.0f, 1.0f};
            // Canvas units stand in for screen pixels: the canvas is the screen scaled.
            const float y = UiRect(*t).Center().y;
            float bobTo = 100.0f;
            // Near the top edge there is no room above the target, so the hand is turned 180
            // degrees and placed below. A centre at y 1200 gives 1400, over 1334, and the hand
            // bobs between -200 and -100; at 1000 it gives 1200, and it bobs between 200 and 100.
            if (y + 200.0f > kCanvasHeight) {
                f->transform.SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f)));
                rect->anchoredPosition = {0.0f, -200.0f};
                bobTo = -100.0f;
            } else {
                rect->anchoredPosition = {0.0f, 200.0f};
            }
            // Loops without end; the Tween::Kill at the start of the next FoucsOn call is what
            // stops it.
            Tweens::DOAnchorPosY(f->transform, bobTo, 0.4f).SetLoops(-1, LoopType::Yoyo);
            f->SetActive(true);
        },
        0.001f, 0.2f, 1);
}

}  // namespace tumbla
