#pragma once
// Tween shortcuts for widgets: fades and colours of graphics, canvas-group
// alpha, image fill amount. Each is a value tween bound to the component it
// changes (Tweens::ToComponent), so it ends silently when the object or the
// component goes, and Tween::Kill(object) stops it. Default ease and
// settings as in engine/tween/Tweens.h.

#include <glm/vec4.hpp>

#include "engine/tween/Tweens.h"

namespace tumbla {

class Graphic;
class UiImage;
class CanvasGroup;

namespace Tweens {

// Alpha of the graphic's colour (the Selectable tint is left alone).
Tween DOFade(Graphic& graphic, float endAlpha, float duration);
Tween DOFade(CanvasGroup& group, float endAlpha, float duration);
Tween DOColor(Graphic& graphic, glm::vec4 endColor, float duration);
Tween DOFillAmount(UiImage& image, float endAmount, float duration);

}  // namespace Tweens

}  // namespace tumbla
