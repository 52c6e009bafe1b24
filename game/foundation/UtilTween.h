#pragma once
// Util members for panel animations and fades (engine/tween underneath).
// Every tween is bound to the object it animates and ends silently with it.

#include "engine/tween/Tween.h"

namespace tumbla {

class GameObject;
class Transform;

namespace Util {

// Panel opening: with a CanvasGroup on the panel, puts it at local position
// (0, -100, 0) with alpha 0.4, then in parallel tweens alpha to 1 in 0.2 s
// (InQuad) and local y to 0 in 0.3 s (OutQuad). A null sequence without a
// CanvasGroup.
Sequence UITweenAni(Transform& tf);
// Panel closing: in parallel alpha to 0 in 0.2 s and local y to -100 in
// 0.3 s (OutQuad); the first child of the panel's parent is deactivated at
// once. A null sequence without a CanvasGroup.
Sequence UICloseTweenAni(Transform& tf);
// Tweens the alpha of the UI graphic of `obj` (its Image or Text) after
// `delay`. A null tween (logged) when it has none.
Tween DOFade(GameObject& obj, float endValue, float duration, float delay = 0.0f);
// Tweens the alpha of the material colour of the mesh renderer of `obj`, or
// of the first one below it, after `delay`. A null tween (logged) when there
// is none.
Tween DO3DFade(GameObject& obj, float endValue, float duration, float delay = 0.0f);

}  // namespace Util

}  // namespace tumbla
