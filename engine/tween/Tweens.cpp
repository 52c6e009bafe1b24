/*
 * Builds ready-made tweens from target values, offset paths or plain callbacks. Getter and setter
 * pairs go into a ValueDriver, punches and shakes into an OffsetDriver, and
 * TweenManager::CreateTween turns the driver into the handle given to the caller. The drivers read
 * their start value only when the manager captures it, then write a new value on every step. The
 * factories that take a Transform hold the owner's handle, not a pointer, and bind the tween to
 * it, so the manager drops the tween once the object is gone. The value, virtual and delayed-call
 * factories bind nothing.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace tumbla::Tweens {
namespace {

// `end` is the final value, or the amount to add when the tween is relative. The start isn't
// passed, because the driver reads it through `get` when the tween begins, after any delay.
template <class T>
Tween Make(std::function<T()> get, std::function<void(T)> set, T end, float duration) {
    return TweenManager::Instance().CreateTween(
        std::make_unique<ValueDriver<T>>(std::move(get), std::move(set), end), duration);
}

Tween Bound(Tween t, ObjectHandle h) {
    t.SetTarget(h);
    return t;
}

// Reads/writes one Transform channel through the object's handle: the
// handle is resolved on every call, so a stale one reads zero and writes nothing.
template <class Read, class Write>
Tween TransformTween(Transform& tf, glm::vec3 end, float duration, Read read, Write write) {
    ObjectHandle h = tf.Owner().Handle();
    return Bound(Make<glm::vec3>(
                     [h, read]() -> glm::vec3 {
                         GameObject* o = h.Get();
                         return o ? read(o->transform) : glm::vec3(0.0f);
                     },
                     [h, write](glm::vec3 v) {
                         if (GameObject* o = h.Get()) write(o->transform, v);
                     },
                     end, duration),
                 h);
}

template <class Read, class Write>
Tween TransformAxisTween(Transform& tf, float end, float duration, Read read, Write write) {
    ObjectHandle h = tf.Owner().Handle();
    return Bound(Make<float>(
                     [h, read]() -> float {
                         GameObject* o = h.Get();
                         return o ? read(o->transform) : 0.0f;
                     },
                     [h, write](float v) {
                         if (GameObject* o = h.Get()) write(o->transform, v);
                     },
                     end, duration),
                 h);
}

glm::vec3 WithAxis(glm::vec3 v, int axis, float value) {
    v[axis] = value;
    return v;
}

// Each write reads the current position again and replaces one component, so tweens on different
// axes can run at the same time without overwriting each other.
Tween MoveAxis(Transform& tf, int axis, float to, float duration) {
    return TransformAxisTween(
        tf, to, duration, [axis](Transform& t) { return t.Position()[axis]; },
        [axis](Transform& t, float v) { t.SetPosition(WithAxis(t.Position(), axis, v)); });
}

Tween LocalMoveAxis(Transform& tf, int axis, float to, float duration) {
    return TransformAxisTween(
        tf, to, duration, [axis](Transform& t) { return t.LocalPosition()[axis]; },
        [axis](Transform& t, float v) { t.SetLocalPosition(WithAxis(t.LocalPosition(), axis, v)); });
}

Tween ScaleAxis(Transform& tf, int axis, float to, float duration) {
    return TransformAxisTween(
        tf, to, duration, [axis](Transform& t) { return t.LocalScale()[axis]; },
        [axis](Transform& t, float v) { t.SetLocalScale(WithAxis(t.LocalScale(), axis, v)); });
}

// Euler tween; Fast mode turns the end so every axis moves at most 180 degrees.
class EulerDriver final : public ValueDriver<glm::vec3> {
public:
    EulerDriver(std::function<glm::vec3()> g, std::function<void(glm::vec3)> s, glm::vec3 end, RotateMode m)
        : ValueDriver<glm::vec3>(std::move(g), std::move(s), end), mode(m) {}
    // `relative` must be set before the base call, because the base Capture runs Adjust, which
    // reads it.
    void Capture(ValueMode m) override {
        relative = m == ValueMode::Relative;
        ValueDriver<glm::vec3>::Capture(m);
    }

private:
    // Fast mode replaces the end by the nearest equivalent angle: 350 to 10 gives -340, then +20,
    // so the end becomes 370. A turn from 0 to 360 becomes no movement at all. Relative turns are
    // left alone, so adding 720 still spins twice.
    void Adjust() override {
        if (mode != RotateMode::Fast || relative) return;
        for (int a = 0; a < 3; ++a) {
            float diff = std::fmod(end[a] - start[a], 360.0f);
            if (diff > 180.0f) diff -= 360.0f;
            if (diff < -180.0f) diff += 360.0f;
            end[a] = start[a] + diff;
        }
    }
    RotateMode mode;
    bool relative = false;
};

enum class Channel { LocalPosition, LocalScale, LocalRotation };

// Punches and shakes: start + offset(progress) on one local channel.
class OffsetDriver final : public TweenDriver {
public:
    OffsetDriver(ObjectHandle h, Channel c, std::function<glm::vec3(float)> path)
        : handle(h), channel(c), offsetAt(std::move(path)) {}
    void Capture(ValueMode) override {
        GameObject* o = handle.Get();
        if (!o) return;
        startVec = channel == Channel::LocalPosition ? o->transform.LocalPosition() : o->transform.LocalScale();
        startRot = o->transform.LocalRotation();
    }
    void CaptureFrom(ValueMode mode) override { Capture(mode); }
    // Offsets are added to the captured start, not to the current value, so steps don't pile up;
    // anything else written to the same channel meanwhile is overwritten. The loop count is
    // ignored, so incremental loops don't drift.
    void Apply(float progress, int) override {
        GameObject* o = handle.Get();
        if (!o) return;
        glm::vec3 off = offsetAt(progress);
        switch (channel) {
            case Channel::LocalPosition: o->transform.SetLocalPosition(startVec + off); break;
            case Channel::LocalScale: o->transform.SetLocalScale(startVec + off); break;
            // The offset is in degrees and multiplied on the right, so it turns about the object's
            // own starting axes.
            case Channel::LocalRotation: o->transform.SetLocalRotation(startRot * glm::quat(glm::radians(off))); break;
        }
    }
    // A speed-based punch or shake gets a duration of 0 from this in Begin, which makes it
    // instant.
    float Distance() const override { return 0.0f; }

private:
    ObjectHandle handle;
    Channel channel;
    std::function<glm::vec3(float)> offsetAt;
    glm::vec3 startVec{0.0f};
    glm::quat startRot{1.0f, 0.0f, 0.0f, 0.0f};
};

Tween Punch(Transform& tf, Channel channel, glm::vec3 punch, float duration, PunchOptions o) {
    const float swings = static_cast<float>(std::max(1, o.vibrato));
    const float elasticity = std::clamp(o.elasticity, 0.0f, 1.0f);
    auto path = [punch, swings, elasticity](float p) {
        // An overshooting ease can go past 1, where the fading factor would turn negative and
        // start a new swing.
        p = std::clamp(p, 0.0f, 1.0f);
        float wave = std::sin(2.0f * std::numbers::pi_v<float> * swings * p);
        // Elasticity scales only the swing away from the punch direction. With one swing and
        // elasticity 0.5, p = 0.25 gives 0.75 of the punch and p = 0.75 gives -0.125; at p = 1 the
        // factor 1 - p brings it to rest.
        if (wave < 0.0f) wave *= elasticity;
        return punch * (wave * (1.0f - p));
    };
    ObjectHandle h = tf.Owner().Handle();
    return Bound(TweenManager::Instance().CreateTween(std::make_unique<OffsetDriver>(h, channel, path), duration), h);
}

Tween Shake(Transform& tf, Channel channel, float duration, glm::vec3 strength, ShakeOptions o) {
    TweenManager& m = TweenManager::Instance();
    // `vibrato` counts segments per second here: 10 over 0.5 s gives 5. Two is the least that
    // leaves an inner point to move, because the first and last points stay zero so that the shake
    // starts and ends at rest.
    const int segments = std::max(2, static_cast<int>(std::lround(static_cast<float>(std::max(1, o.vibrato)) * duration)));
    const float spread = std::clamp(o.randomness, 0.0f, 180.0f) / 180.0f;
    std::vector<glm::vec3> points(static_cast<size_t>(segments) + 1, glm::vec3(0.0f));
    glm::vec3 sign;
    // The path is drawn from the manager's random source now, not when the tween starts, so loops
    // replay the same shake, and SeedRandom must come before this call to make it repeatable.
    for (int a = 0; a < 3; ++a) sign[a] = m.RandomUnit() < 0.5f ? -1.0f : 1.0f;
    for (int i = 1; i < segments; ++i) {
        float fade = o.fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
        for (int a = 0; a < 3; ++a) {
            // Randomness only shrinks the swing: 90 gives a spread of 0.5 and sizes above 0.5 up
            // to 1, while 0 keeps full strength. Flipping the sign each time puts neighbouring
            // points on opposite sides.
            float size = 1.0f - spread * m.RandomUnit();
            points[static_cast<size_t>(i)][a] = strength[a] * fade * size * sign[a];
            sign[a] = -sign[a];
        }
    }
    auto path = [points](float p) {
        float s = std::clamp(p, 0.0f, 1.0f) * static_cast<float>(points.size() - 1);
        // At p = 1 with 6 points s is 5, and the cap keeps k at 4, so points[k + 1] stays in range
        // and u = 1 lands on the last point. Halfway, s = 2.5 blends points 2 and 3 equally.
        size_t k = std::min(points.size() - 2, static_cast<size_t>(s));
        float u = s - static_cast<float>(k);
        return points[k] + (points[k + 1] - points[k]) * u;
    };
    ObjectHandle h = tf.Owner().Handle();
    return Bound(m.CreateTween(std::make_unique<OffsetDriver>(h, channel, path), duration), h);
}

Tween RectTween(Transform& tf, glm::vec2 end, float duration, bool size, int axis) {
    GameObject& obj = tf.Owner();
    // Checked once here, at creation: without a RectTransform the caller gets a default Tween and
    // nothing is registered.
    if (!obj.Rect()) {
        EngineLog::Write(LogSeverity::Warning, "[Tween] " + tf.HierarchyPath() + " has no RectTransform; no tween");
        return Tween();
    }
    ObjectHandle h = obj.Handle();
    // The explicit reference return type lets one lambda both read and write the field; without it
    // a copy would be returned and writes would be lost.
    auto field = [size](RectTransform& r) -> glm::vec2& { return size ? r.sizeDelta : r.anchoredPosition; };
    if (axis < 0) {
        return Bound(Make<glm::vec2>(
                         [h, field]() -> glm::vec2 {
                             GameObject* o = h.Get();
                             return o && o->Rect() ? field(*o->Rect()) : glm::vec2(0.0f);
                         },
                         [h, field](glm::vec2 v) {
                             if (GameObject* o = h.Get(); o && o->Rect()) field(*o->Rect()) = v;
                         },
                         end, duration),
                     h);
    }
    return Bound(Make<float>(
                     [h, field, axis]() -> float {
                         GameObject* o = h.Get();
                         return o && o->Rect() ? field(*o->Rect())[axis] : 0.0f;
                     },
                     [h, field, axis](float v) {
                         if (GameObject* o = h.Get(); o && o->Rect()) field(*o->Rect())[axis] = v;
                     },
                     end[axis], duration),
                 h);
}

Tween Rotate(Transform& tf, glm::vec3 euler, float duration, RotateMode mode, bool world) {
    ObjectHandle h = tf.Owner().Handle();
    auto get = [h, world]() -> glm::vec3 {
        GameObject* o = h.Get();
        if (!o) return glm::vec3(0.0f);
        // World angles are derived from the quaternion, so they may differ from the numbers last
        // set while describing the same rotation. The driver then interpolates each axis
        // separately in degrees, not along the shortest arc.
        return world ? glm::degrees(glm::eulerAngles(o->transform.Rotation())) : o->transform.LocalEulerAngles();
    };
    auto set = [h, world](glm::vec3 e) {
        GameObject* o = h.Get();
        if (!o) return;
        if (world) o->transform.SetRotation(glm::quat(glm::radians(e)));
        else o->transform.SetLocalEulerAngles(e);
    };
    auto driver = std::make_unique<EulerDriver>(get, set, euler, mode);
    return Bound(TweenManager::Instance().CreateTween(std::move(driver), duration), h);
}

}  // namespace

// Nothing binds these tweens to an object, so whatever `get` and `set` refer to must outlive the
// tween, unless the caller sets a target or kills it first.
Tween MakeValueTween(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return Make<float>(std::move(get), std::move(set), end, duration);
}
Tween MakeValueTween(std::function<int()> get, std::function<void(int)> set, int end, float duration) {
    return Make<int>(std::move(get), std::move(set), end, duration);
}
Tween MakeValueTween(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 end, float duration) {
    return Make<glm::vec2>(std::move(get), std::move(set), end, duration);
}
Tween MakeValueTween(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 end, float duration) {
    return Make<glm::vec3>(std::move(get), std::move(set), end, duration);
}
Tween MakeValueTween(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 end, float duration) {
    return Make<glm::vec4>(std::move(get), std::move(set), end, duration);
}

// The value lives in a shared float, because getter and setter are separate copyable functions
// that must see the same number. `onValue` first runs when the tween is stepped, not here.
Tween Virtual(float from, float to, float duration, std::function<void(float)> onValue) {
    auto value = std::make_shared<float>(from);
    return Make<float>([value] { return *value; },
                       [value, fn = std::move(onValue)](float v) {
                           *value = v;
                           if (fn) fn(v);
                       },
                       to, duration);
}

// No driver is needed: the delay is used as the duration, Begin and ApplyAt skip the missing
// driver, and Finish fires `fn`. A delay of 0 still waits for the first step.
Tween DelayedCall(float delay, TweenCallback fn) {
    Tween t = TweenManager::Instance().CreateTween(nullptr, delay);
    t.SetEase(Ease::Linear).OnComplete(std::move(fn));
    return t;
}

Sequence NewSequence() { return TweenManager::Instance().CreateSequence(); }

Tween DOMove(Transform& tf, glm::vec3 to, float duration) {
    return TransformTween(
        tf, to, duration, [](Transform& t) { return t.Position(); }, [](Transform& t, glm::vec3 v) { t.SetPosition(v); });
}
Tween DOMoveX(Transform& tf, float to, float duration) { return MoveAxis(tf, 0, to, duration); }
Tween DOMoveY(Transform& tf, float to, float duration) { return MoveAxis(tf, 1, to, duration); }
Tween DOMoveZ(Transform& tf, float to, float duration) { return MoveAxis(tf, 2, to, duration); }

Tween DOLocalMove(Transform& tf, glm::vec3 to, float duration) {
    return TransformTween(
        tf, to, duration, [](Transform& t) { return t.LocalPosition(); },
        [](Transform& t, glm::vec3 v) { t.SetLocalPosition(v); });
}
Tween DOLocalMoveX(Transform& tf, float to, float duration) { return LocalMoveAxis(tf, 0, to, duration); }
Tween DOLocalMoveY(Transform& tf, float to, float duration) { return LocalMoveAxis(tf, 1, to, duration); }
Tween DOLocalMoveZ(Transform& tf, float to, float duration) { return LocalMoveAxis(tf, 2, to, duration); }

Tween DOScale(Transform& tf, glm::vec3 to, float duration) {
    return TransformTween(
        tf, to, duration, [](Transform& t) { return t.LocalScale(); }, [](Transform& t, glm::vec3 v) { t.SetLocalScale(v); });
}
Tween DOScale(Transform& tf, float to, float duration) { return DOScale(tf, glm::vec3(to), duration); }
Tween DOScaleX(Transform& tf, float to, float duration) { return ScaleAxis(tf, 0, to, duration); }
Tween DOScaleY(Transform& tf, float to, float duration) { return ScaleAxis(tf, 1, to, duration); }
Tween DOScaleZ(Transform& tf, float to, float duration) { return ScaleAxis(tf, 2, to, duration); }

Tween DORotate(Transform& tf, glm::vec3 euler, float duration, RotateMode mode) { return Rotate(tf, euler, duration, mode, true); }
Tween DOLocalRotate(Transform& tf, glm::vec3 euler, float duration, RotateMode mode) {
    return Rotate(tf, euler, duration, mode, false);
}

Tween DOAnchorPos(Transform& tf, glm::vec2 to, float duration) { return RectTween(tf, to, duration, false, -1); }
// The zero is a filler: only end[axis] is read for a single axis, so y keeps its value.
Tween DOAnchorPosX(Transform& tf, float to, float duration) { return RectTween(tf, glm::vec2(to, 0.0f), duration, false, 0); }
Tween DOAnchorPosY(Transform& tf, float to, float duration) { return RectTween(tf, glm::vec2(0.0f, to), duration, false, 1); }
Tween DOSizeDelta(Transform& tf, glm::vec2 to, float duration) { return RectTween(tf, to, duration, true, -1); }

Tween DOPunchPosition(Transform& tf, glm::vec3 punch, float duration, PunchOptions options) {
    return Punch(tf, Channel::LocalPosition, punch, duration, options);
}
// The punch is added to the scale, not multiplied: 0.2 on a scale of 1 peaks below 1.2.
Tween DOPunchScale(Transform& tf, glm::vec3 punch, float duration, PunchOptions options) {
    return Punch(tf, Channel::LocalScale, punch, duration, options);
}
Tween DOPunchRotation(Transform& tf, glm::vec3 punch, float duration, PunchOptions options) {
    return Punch(tf, Channel::LocalRotation, punch, duration, options);
}

Tween DOShakePosition(Transform& tf, float duration, glm::vec3 strength, ShakeOptions options) {
    return Shake(tf, Channel::LocalPosition, duration, strength, options);
}
// Each axis gets the same strength but draws its own side and sizes, so the shake isn't confined
// to a diagonal.
Tween DOShakePosition(Transform& tf, float duration, float strength, ShakeOptions options) {
    return Shake(tf, Channel::LocalPosition, duration, glm::vec3(strength), options);
}
Tween DOShakeRotation(Transform& tf, float duration, glm::vec3 strength, ShakeOptions options) {
    return Shake(tf, Channel::LocalRotation, duration, strength, options);
}
Tween DOShakeRotation(Transform& tf, float duration, float strength, ShakeOptions options) {
    return Shake(tf, Channel::LocalRotation, duration, glm::vec3(strength), options);
}
Tween DOShakeScale(Transform& tf, float duration, glm::vec3 strength, ShakeOptions options) {
    return Shake(tf, Channel::LocalScale, duration, strength, options);
}
Tween DOShakeScale(Transform& tf, float duration, float strength, ShakeOptions options) {
    return Shake(tf, Channel::LocalScale, duration, glm::vec3(strength), options);
}

}  // namespace tumbla::Tweens
