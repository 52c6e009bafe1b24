/*
 * Turns a target into a hole position, a hit rectangle, a finger position and shader parameters,
 * then answers touch queries from them. SetMat is the entry point: it stores mode and target
 * first, because the measuring, finger and material steps all read those members. Positions pass
 * through two spaces, screen pixels for the shader and canvas units for the rectangles. Touch
 * queries measure the target again instead of trusting what SetMat stored.
 */
#include "game/board/GuideMask.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/Screen.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/foundation/Log.h"

namespace tumbla {

namespace {

constexpr const char* kTag = "GuideMask";

// Logs and returns an empty handle when the child is missing; callers then skip the part that
// needs it.
ObjectHandle ChildNamed(GameObject& owner, const char* name) {
    Transform* t = owner.transform.FindChild(name);
    if (!t) {
        Log::E(kTag, "{0} has no child {1}", owner.name, name);
        return {};
    }
    return t->Owner().Handle();
}

void SetEffectParam(Graphic& g, const char* name, glm::vec4 value) {
    for (EffectParam& p : g.materialParams) {
        if (p.name == name) {
            // Overwritten in place, so calling SetMat for step after step does not grow the list.
            p.value = value;
            return;
        }
    }
    g.materialParams.push_back(EffectParam{name, value});
}

}  // namespace

void GuideMask::Awake() {
    // The panel above may have configured the overlay already (its Awake runs first).
    if (configured) return;
    FindParts();
    if (GameObject* f = finger.Get()) f->SetActive(false);
    ApplyMaterial();
}

// Looks up only handles that are still empty, so Awake and SetMat can both call it in either
// order.
void GuideMask::FindParts() {
    if (!btn) btn = ChildNamed(Owner(), "btn");
    if (!finger) finger = ChildNamed(Owner(), "finger");
}

// The finger's tween loops without end, so it has to be stopped before the transform it moves goes
// away.
void GuideMask::OnDestroy() { fingerTween.Kill(); }

CanvasLayout GuideMask::Layout() const { return CanvasLayout::Fit(Screen::Size(), uisize); }

glm::vec2 GuideMask::GetScreenPos_Center(glm::vec2 screenPoint) {
    const glm::vec2 screen = Screen::Size();
    // On a 1125 x 2001 screen the halves are 562 and 1000, so the exact middle (562.5, 1000.5)
    // becomes (0.5, 0.5).
    return {screenPoint.x - std::floor(screen.x / 2.0f), screenPoint.y - std::floor(screen.y / 2.0f)};
}

// Without a live target or a main camera this falls back to the middle of the screen, so callers
// get a usable point.
glm::vec2 GuideMask::TargetScreenPoint() const {
    GameObject* t = target.Get();
    if (!t) return Screen::Size() * 0.5f;
    if (isUI) return CanvasToScreen(UiRect(*t, Layout()).Center(), Layout());
    SceneCamera* camera = SceneCamera::Main();
    if (!camera) return Screen::Size() * 0.5f;
    const glm::vec3 at = camera->WorldToScreenPoint(t->transform.Position());
    return {at.x, at.y};
}

glm::vec2 GuideMask::GetAnchoredPos() const {
    if (!target.Get()) return {0.0f, 0.0f};
    const glm::vec2 s = TargetScreenPoint();
    const glm::vec2 screen = Screen::Size();
    // The canvas covers the whole screen, so a screen fraction is a canvas fraction.
    const glm::vec2 canvas = Layout().size;
    // For a canvas 750 wide on a screen 1500 wide, a target at x = 1125 gives 750 * (1125 - 750) /
    // 1500 = 187.5.
    return {canvas.x * (s.x - screen.x / 2.0f) / screen.x, canvas.y * (s.y - screen.y / 2.0f) / screen.y};
}

void GuideMask::SetMat(ObjectHandle _target, int32_t type, bool _isUI, float size) {
    FindParts();
    configured = true;
    Force = type;
    target = _target;
    isUI = _isUI;
    holeSize = size;
    if (target.Get()) {
        v4 = glm::vec4(GetScreenPos_Center(TargetScreenPoint()), size, 0.0f);
        if (GameObject* b = btn.Get(); b && b->Rect()) {
            // The hit square is half of size on each side: size 200 gives 100 x 100 canvas units.
            b->Rect()->sizeDelta = {size * 0.5f, size * 0.5f};
            b->Rect()->anchoredPosition = GetAnchoredPos();
        }
    } else {
        // No target: no hole.
        v4 = glm::vec4(0.0f);
    }
    // Both calls read Force, target and, for the material, v4, so they come after everything above
    // is set.
    PlaceFinger();
    ApplyMaterial();
}

void GuideMask::PlaceFinger() {
    // The previous step's endless bob must stop first, or it would keep pulling the hand towards
    // the old hole.
    fingerTween.Kill();
    GameObject* f = finger.Get();
    if (!f) return;
    if (!ShowsFinger(Force)) {
        f->SetActive(false);
        return;
    }
    fingerSortingOrder = isUI ? kFingerSortingUi : 0;
    if (Canvas* c = f->GetComponent<Canvas>()) c->sortingOrder = fingerSortingOrder;
    // The hand's art points up: turned over, it points down at the hole.
    f->transform.SetLocalRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 0.0f, 1.0f)));
    if (RectTransform* r = f->Rect()) {
        const glm::vec2 hole = GetAnchoredPos();
        r->anchoredPosition = {hole.x, hole.y + kFingerRise};
        // Starts 200 above the hole, moves to 100 above it and back, 0.4 seconds each way.
        fingerTween = Tweens::DOAnchorPosY(f->transform, hole.y + kFingerRise - kFingerBob, kFingerBobSeconds);
        fingerTween.SetLoops(-1, LoopType::Yoyo);
    }
    f->SetActive(true);
}

void GuideMask::ApplyMaterial() {
    Graphic* g = Owner().GetComponent<Graphic>();
    if (!g) {
        Log::E(kTag, "{0} has no image to tint", Owner().name);
        return;
    }
    g->material = kEffect;
    // The hole's shader takes a radius in pixels: the circle drawn is the one
    // that fits the hit square (size / 2 across), so every touch that looks
    // inside the hole is inside the hit area.
    const float radius = v4.z * 0.25f * Layout().scale;
    // With size 200 the radius is 50 canvas units times the layout scale. A target that is not
    // live forces the radius to 0, which also covers Awake, when v4 still holds its default ones.
    SetEffectParam(*g, "_Origin", glm::vec4(v4.x, v4.y, target.Get() ? radius : 0.0f, v4.w));
    SetEffectParam(*g, "_Color", IsBlack(Force) ? black : white);
}

bool GuideMask::FingerShown() const {
    GameObject* f = finger.Get();
    return f && f->ActiveSelf();
}

bool GuideMask::IsRaycastLocationValid(glm::vec2 local) const {
    // The modes that ignore the target are settled first; the rest depend on where the hole is.
    if (Force == 1 || Force == 3) return true;
    if (Force == 4 || Force == 5) return false;
    GameObject* t = target.Get();
    if (!t) return true;
    const CanvasLayout layout = Layout();
    const CanvasRect own = UiRect(Owner(), layout);
    // Turns the fraction into canvas units, the space both hit rectangles use: 0.5, 0.5 is the
    // centre of the overlay.
    const glm::vec2 p = own.min + local * own.size;
    if (isUI) {
        rect = UiRect(*t, layout);
    } else {
        GameObject* b = btn.Get();
        if (!b || !b->Rect()) return true;
        // The board target may have moved since SetMat: measure it again.
        b->Rect()->anchoredPosition = GetAnchoredPos();
        rect = UiRect(*b, layout);
    }
    // Inverted on purpose: a point inside the hole returns false, so the touch goes through.
    return !rect.Contains(p);
}

}  // namespace tumbla
