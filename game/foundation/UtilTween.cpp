/*
 * Builds the panel opening and closing sequences and the delayed fades, and returns them to the
 * caller. The panel pair needs a CanvasGroup and gives up before changing anything when there is
 * none; the two fades look up what they fade and log a warning when it is missing.
 */
#include "game/foundation/UtilTween.h"

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTweens.h"

namespace tumbla {

namespace {
constexpr float kPanelDrop = -100.0f;
}  // namespace

Sequence Util::UITweenAni(Transform& tf) {
    CanvasGroup* group = tf.Owner().GetComponent<CanvasGroup>();
    if (!group) return {};
    // Sets x and z to 0 as well, so a panel loses any offset it had there; the move below animates
    // y alone.
    tf.SetLocalPosition(glm::vec3(0.0f, kPanelDrop, 0.0f));
    group->alpha = 0.4f;
    Sequence s = Tweens::NewSequence();
    s.SetTarget(tf.Owner().Handle());
    s.Append(Tweens::DOFade(*group, 1.0f, 0.2f).SetEase(Ease::InQuad));
    // Joined to the fade, so both start together and the sequence lasts 0.3 s, the longer of the
    // two.
    s.Join(Tweens::DOLocalMoveY(tf, 0.0f, 0.3f).SetEase(Ease::OutQuad));
    return s;
}

Sequence Util::UICloseTweenAni(Transform& tf) {
    CanvasGroup* group = tf.Owner().GetComponent<CanvasGroup>();
    if (!group) return {};
    Sequence s = Tweens::NewSequence();
    s.SetTarget(tf.Owner().Handle());
    s.Append(Tweens::DOFade(*group, 0.0f, 0.2f));
    s.Join(Tweens::DOLocalMoveY(tf, kPanelDrop, 0.3f).SetEase(Ease::OutQuad));
    // Takes effect at the call, not when the sequence ends. The child is picked by position alone,
    // so the order of the parent's children matters.
    if (Transform* parent = tf.Parent(); parent && !parent->Children().empty()) {
        parent->Children().front()->Owner().SetActive(false);
    }
    return s;
}

Tween Util::DOFade(GameObject& obj, float endValue, float duration, float delay) {
    Graphic* g = obj.GetComponent<Graphic>();
    if (!g) {
        EngineLog::Write(LogSeverity::Warning, "Util: DOFade: " + obj.name + " has no UI graphic");
        return {};
    }
    return Tweens::DOFade(*g, endValue, duration).SetDelay(delay);
}

Tween Util::DO3DFade(GameObject& obj, float endValue, float duration, float delay) {
    MeshRenderer* r = obj.GetComponentInChildren<MeshRenderer>(IncludeInactive::Yes);
    if (!r) {
        EngineLog::Write(LogSeverity::Warning, "Util: DO3DFade: " + obj.name + " has no mesh renderer");
        return {};
    }
    return Tweens::DOMaterialFade(*r, endValue, duration).SetDelay(delay);
}

}  // namespace tumbla
