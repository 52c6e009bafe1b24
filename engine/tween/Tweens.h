#pragma once
// Making tweens: generic value tweens, Transform/RectTransform shortcuts,
// punches and shakes, sequences. Every factory returns a playing tween that
// takes its first step in the next manager update (Tween.h for settings).
//
// Durations are seconds; angles degrees; positions world or local units as
// named; anchored positions canvas pixels. The default ease is
// TweenManager::defaultEase (OutQuad), including punches and shakes.
//
// Fades and colours of widgets or materials are value tweens bound to the
// component that holds the value (see ToComponent below):
//
//     auto group = ComponentRef<CanvasGroup>::From(cg);
//     Tweens::ToComponent(group, [](CanvasGroup& c) { return c.alpha; },
//                         [](CanvasGroup& c, float a) { c.alpha = a; }, 1.0f, 0.2f)
//         .SetEase(Ease::InQuad);
//
// The tween ends silently when the object or that component goes, and
// Tween::Kill(object) stops it.

#include <functional>
#include <glm/glm.hpp>
#include <type_traits>

#include "engine/core/Handles.h"
#include "engine/tween/Tween.h"

namespace tumbla {

class Transform;

enum class RotateMode {
    Fast,           // each Euler angle takes the shorter way (at most 180 degrees)
    FastBeyond360,  // the Euler values are tweened as given: 720 turns twice
};

struct PunchOptions {
    int vibrato = 10;         // oscillations over the duration
    float elasticity = 1.0f;  // 0..1: how far swings go back past the start (0: never)
};

struct ShakeOptions {
    int vibrato = 10;           // swings per second
    float randomness = 90.0f;   // 0..180: 0 keeps every swing at full size, 180 lets it shrink to 0
    bool fadeOut = true;        // swings shrink linearly to 0 by the end
};

namespace Tweens {

// ---- values -----------------------------------------------------------
// Supported value types: float, int (rounded), glm::vec2, glm::vec3,
// glm::vec4 (colours). The getter is read once, when the tween starts.
Tween MakeValueTween(std::function<float()> get, std::function<void(float)> set, float end, float duration);
Tween MakeValueTween(std::function<int()> get, std::function<void(int)> set, int end, float duration);
Tween MakeValueTween(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end, float duration);
Tween MakeValueTween(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration);
Tween MakeValueTween(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end, float duration);

// The value type is the type of `end`: To(get, set, 1.0f, 0.5f) tweens a float.
template <class T, class Getter, class Setter>
Tween To(Getter&& get, Setter&& set, T end, float duration) {
    return MakeValueTween(std::function<T()>(std::forward<Getter>(get)),
                          std::function<void(T)>(std::forward<Setter>(set)), end, duration);
}

// A value tween on a component: get(C&) -> T, set(C&, T); bound to the
// component's lifetime.
template <class C, class T, class Getter, class Setter>
Tween ToComponent(ComponentRef<C> ref, Getter get, Setter set, T end, float duration) {
    Tween t = MakeValueTween(
        std::function<T()>([ref, get]() -> T {
            C* c = ref.Get();
            return c ? static_cast<T>(get(*c)) : T{};
        }),
        std::function<void(T)>([ref, set](T v) {
            if (C* c = ref.Get()) set(*c, v);
        }),
        end, duration);
    t.SetTarget(ref.Owner(), ref.Id());
    return t;
}

// ---- materials -----------------------------------------------------------
// Alpha or colour of a renderer's material: any component with a
// `material.color` (glm::vec4), such as MeshRenderer. Bound to that
// component. A renderer drawn see-through only while alpha < 1 turns
// transparent as the fade begins and opaque again when it ends at 1.
template <class R>
Tween DOMaterialFade(R& renderer, float endAlpha, float duration) {
    return ToComponent(
        ComponentRef<R>::From(&renderer), [](R& r) { return r.material.color.a; },
        [](R& r, float a) { r.material.color.a = a; }, endAlpha, duration);
}
template <class R>
Tween DOMaterialColor(R& renderer, glm::vec4 endColor, float duration) {
    return ToComponent(
        ComponentRef<R>::From(&renderer), [](R& r) { return r.material.color; },
        [](R& r, glm::vec4 c) { r.material.color = c; }, endColor, duration);
}

// Calls onValue with a float running from -> to (no target).
Tween Virtual(float from, float to, float duration, std::function<void(float)> onValue);
// Runs fn once after `delay` seconds (a tween of that length with OnComplete).
Tween DelayedCall(float delay, TweenCallback fn);

Sequence NewSequence();

// ---- Transform ----------------------------------------------------------
Tween DOMove(Transform& tf, glm::vec3 to, float duration);  // world position
Tween DOMoveX(Transform& tf, float to, float duration);
Tween DOMoveY(Transform& tf, float to, float duration);
Tween DOMoveZ(Transform& tf, float to, float duration);
Tween DOLocalMove(Transform& tf, glm::vec3 to, float duration);
Tween DOLocalMoveX(Transform& tf, float to, float duration);
Tween DOLocalMoveY(Transform& tf, float to, float duration);
Tween DOLocalMoveZ(Transform& tf, float to, float duration);

Tween DOScale(Transform& tf, glm::vec3 to, float duration);  // local scale
Tween DOScale(Transform& tf, float to, float duration);      // all three axes
Tween DOScaleX(Transform& tf, float to, float duration);
Tween DOScaleY(Transform& tf, float to, float duration);
Tween DOScaleZ(Transform& tf, float to, float duration);

// Euler degrees; with SetRelative() the angles are added to the current ones
// (beyond 360 whatever the mode).
Tween DORotate(Transform& tf, glm::vec3 euler, float duration, RotateMode mode = RotateMode::Fast);       // world
Tween DOLocalRotate(Transform& tf, glm::vec3 euler, float duration, RotateMode mode = RotateMode::Fast);  // local

// ---- RectTransform (anchored position, size) ------------------------------
// A null tween (logged) when the object has no RectTransform.
Tween DOAnchorPos(Transform& tf, glm::vec2 to, float duration);
Tween DOAnchorPosX(Transform& tf, float to, float duration);
Tween DOAnchorPosY(Transform& tf, float to, float duration);
Tween DOSizeDelta(Transform& tf, glm::vec2 to, float duration);

// ---- punches and shakes (end where they started) --------------------------
// A punch swings from the start towards start + punch and back, dying out.
Tween DOPunchPosition(Transform& tf, glm::vec3 punch, float duration, PunchOptions options = {});  // local
Tween DOPunchScale(Transform& tf, glm::vec3 punch, float duration, PunchOptions options = {});
Tween DOPunchRotation(Transform& tf, glm::vec3 punch, float duration, PunchOptions options = {});  // local, degrees
// A shake visits random offsets up to `strength` per axis (a float strength
// applies to all three axes), vibrato times a second. The path is drawn from
// the manager's seeded random source when the tween is made.
Tween DOShakePosition(Transform& tf, float duration, glm::vec3 strength, ShakeOptions options = {});  // local
Tween DOShakePosition(Transform& tf, float duration, float strength, ShakeOptions options = {});
Tween DOShakeRotation(Transform& tf, float duration, glm::vec3 strength, ShakeOptions options = {});  // local
Tween DOShakeRotation(Transform& tf, float duration, float strength, ShakeOptions options = {});
Tween DOShakeScale(Transform& tf, float duration, glm::vec3 strength, ShakeOptions options = {});
Tween DOShakeScale(Transform& tf, float duration, float strength, ShakeOptions options = {});

}  // namespace Tweens

}  // namespace tumbla
