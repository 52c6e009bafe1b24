/*
 * Animates the hourglass from a plain count of seconds. SetCountTime does all the work: the sign
 * of the count and whether the root is active decide between spinning away, spinning in and just
 * updating the text. The three tweens are kept as members so that a new phase or the destruction
 * of the component can stop them.
 */
#include "game/ui/UIMainHourglass.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

UIMainHourglass* UIMainHourglass::Instance = nullptr;
int32_t UIMainHourglass::countTime = 0;

namespace {
ObjectHandle Part(Component& c, std::string_view name) {
    GameObject* o = FindInPanel(c.Owner(), name);
    return o ? o->Handle() : ObjectHandle{};
}
}  // namespace

std::string UIMainHourglass::CountText(int32_t seconds) {
    // The minutes are a fixed "00", so this reads as a clock only for counts below 60: 7 gives 07
    // in the coloured part.
    return fmt::format("00:<color=#00EBFC>{:02}</color>", seconds);
}

void UIMainHourglass::Awake() {
    Instance = this;
    root = Part(*this, "root");
    txtCountTime = Part(*this, "txtCountTime");
    CGCountTime = Part(*this, "CGCountTime");
    // Without a CanvasGroup on the object used here, the alpha changes and the blink are skipped.
    if (!CGCountTime) CGCountTime = txtCountTime;
    if (GameObject* r = root.Get()) r->SetActive(false);
}

void UIMainHourglass::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    KillTweens();
}

void UIMainHourglass::KillTweens() {
    rotate.Kill();
    scale.Kill();
    blink.Kill();
}

void UIMainHourglass::SetTextAlpha(float alpha) {
    GameObject* o = CGCountTime.Get();
    if (!o) return;
    if (auto* g = o->GetComponent<CanvasGroup>()) g->alpha = alpha;
}

void UIMainHourglass::SetCountTime(int32_t seconds) {
    GameObject* r = root.Get();
    if (seconds <= 0) {
        // A blink or spin-in still running would work against the exit. This branch returns before
        // countTime is stored, so countTime keeps the last positive count.
        KillTweens();
        SetTextAlpha(1.0f);
        if (!r) return;
        rotate = Tweens::DOLocalRotate(r->transform, {0.0f, 0.0f, 180.0f}, 0.3f);
        scale = Tweens::DOScale(r->transform, 0.0f, 0.3f).OnComplete([h = root] {
            if (GameObject* o = h.Get()) o->SetActive(false);
        });
        return;
    }
    if (r && !r->ActiveSelf()) {
        KillTweens();
        // The starting pose is set before the root is activated, so it does not appear for a frame
        // at full size.
        r->transform.SetLocalEulerAngles({0.0f, 0.0f, 180.0f});
        r->transform.SetLocalScale(glm::vec3(0.0f));
        rotate = Tweens::DOLocalRotate(r->transform, {0.0f, 0.0f, 0.0f}, 0.3f);
        scale = Tweens::DOScale(r->transform, 1.0f, 0.6f);
        r->SetActive(true);
    }
    if (seconds == 3) {
        blink.Kill();
        SetTextAlpha(1.0f);
        if (GameObject* o = CGCountTime.Get())
            if (auto* g = o->GetComponent<CanvasGroup>())
                blink = Tweens::DOFade(*g, 0.0f, 0.5f).SetLoops(6, LoopType::Yoyo);
    }
    if (GameObject* o = txtCountTime.Get())
        if (auto* t = o->GetComponent<UiText>()) t->text = CountText(seconds);
    countTime = seconds;
}

}  // namespace tumbla
