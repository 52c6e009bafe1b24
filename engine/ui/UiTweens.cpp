/*
 * Builds each shortcut from a component reference, a getter, a setter and an end value passed to
 * ToComponent. The lambdas receive the component as an argument and capture nothing, so no raw
 * reference outlives the call through them.
 */
#include "engine/ui/UiTweens.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace tumbla::Tweens {

Tween DOFade(Graphic& graphic, float endAlpha, float duration) {
    return ToComponent(
        ComponentRef<Graphic>::From(&graphic), [](Graphic& g) { return g.color.a; },
        [](Graphic& g, float a) { g.color.a = a; }, endAlpha, duration);
}

Tween DOFade(CanvasGroup& group, float endAlpha, float duration) {
    return ToComponent(
        ComponentRef<CanvasGroup>::From(&group), [](CanvasGroup& c) { return c.alpha; },
        [](CanvasGroup& c, float a) { c.alpha = a; }, endAlpha, duration);
}

// Writes all four channels, so it competes with a DOFade on the same graphic over alpha.
Tween DOColor(Graphic& graphic, glm::vec4 endColor, float duration) {
    return ToComponent(
        ComponentRef<Graphic>::From(&graphic), [](Graphic& g) { return g.color; },
        [](Graphic& g, glm::vec4 c) { g.color = c; }, endColor, duration);
}

// The end value is clamped too: a linear run from 0 to 1.5 would otherwise reach 1 after two
// thirds of the duration and then stand still.
Tween DOFillAmount(UiImage& image, float endAmount, float duration) {
    // Eases that overshoot (back, elastic) would push the fill outside 0-1.
    return ToComponent(
        ComponentRef<UiImage>::From(&image), [](UiImage& i) { return i.fillAmount; },
        [](UiImage& i, float v) { i.fillAmount = std::clamp(v, 0.0f, 1.0f); }, std::clamp(endAmount, 0.0f, 1.0f),
        duration);
}

}  // namespace tumbla::Tweens
