/*
 * Finds what lies under the pointer each frame and turns mouse state into hover, press, drag,
 * click, long-press and keyboard calls on UI components. Process gathers the raycast targets in
 * drawing-tree order, hit-tests them from the last one back, then updates hover, the press and
 * finally the focused object. The press record, its receivers, the hover chain and the selection
 * live on between frames as handles, because handlers may destroy the objects behind them.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/InputState.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiTree.h"

namespace tumbla {
namespace {

EventSystem*& CurrentSlot() {
    static EventSystem* current = nullptr;
    return current;
}

// Calls `fn` on every active, enabled component of `object` implementing I.
// Pointers are gathered first: a handler may add components.
template <class I, class Fn>
void Send(GameObject* object, Fn&& fn) {
    // Callers pass the result of a handle lookup straight in, so null simply means nobody to tell.
    if (!object) return;
    std::vector<ComponentRef<Component>> refs;
    for (const auto& c : object->Components()) {
        if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) refs.push_back(ComponentRef<Component>::From(c.get()));
    }
    for (const auto& r : refs) {
        Component* c = r.Get();
        // Checked again before each call, since an earlier handler may have destroyed or disabled
        // this component.
        if (c && c->IsActiveAndEnabled()) fn(*dynamic_cast<I*>(c));
    }
}

ObjectHandle HandleOf(GameObject* o) { return o ? o->Handle() : ObjectHandle{}; }

}  // namespace

// One hit-testable object as found by a single walk, with the rectangle and clip it had then.
struct EventSystem::Target {
    ObjectHandle object;
    CanvasRect rect;
    bool clipped = false;
    CanvasRect clip;
    const IRaycastFilter* filter = nullptr;  // valid until the tree changes
};

// Systems nest: the newest is current and remembers the one before it. Destroy them in reverse
// order so that `previous` is still alive when it is put back.
EventSystem::EventSystem(EventSystemDef d) : def(d), previous(CurrentSlot()) { CurrentSlot() = this; }

EventSystem::~EventSystem() {
    if (CurrentSlot() == this) CurrentSlot() = previous;
}

EventSystem* EventSystem::Current() { return CurrentSlot(); }

// Appends targets in walk order, which TopMost relies on: later entries lie on top of earlier
// ones.
void EventSystem::CollectTargets(World& world, const CanvasLayout& layout, std::vector<Target>& out) const {
    class HitVisitor final : public UiVisitor {
    public:
        explicit HitVisitor(std::vector<Target>& targets) : out(targets) {}
        void Visit(const UiNode& node) override {
            if (!node.blocksRaycasts) return;
            bool target = false;
            const IRaycastFilter* filter = nullptr;
            // The graphic and the filter may be different components of one object. A filter alone
            // does not make a target, and with several filters the last one counts.
            for (const auto& c : node.object->Components()) {
                if (!c->Enabled() || c->IsDestroyRequested()) continue;
                if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) target = true;
                if (auto* f = dynamic_cast<const IRaycastFilter*>(c.get())) filter = f;
            }
            if (!target) return;
            out.push_back(Target{node.object->Handle(), node.rect, node.clipped, node.clip, filter});
        }
        std::vector<Target>& out;
    } visitor(out);
    WalkUi(world, layout, visitor);
}

GameObject* EventSystem::TopMost(const std::vector<Target>& targets, glm::vec2 p) {
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (!it->rect.Contains(p)) continue;
        if (it->clipped && !it->clip.Contains(p)) continue;
        // The filter gets fractions of the rectangle: with min (100, 50) and size (200, 100), the
        // point (150, 100) becomes (0.25, 0.5). The size test avoids dividing by zero; an empty
        // side skips the filter.
        if (it->filter && it->rect.size.x > 0 && it->rect.size.y > 0 &&
            !it->filter->IsRaycastLocationValid((p - it->rect.min) / it->rect.size))
            continue;
        // If the object has gone since the walk, the search goes on to the target below it.
        if (GameObject* o = it->object.Get()) return o;
    }
    return nullptr;
}

// Walks the whole UI tree anew on each call and leaves hover and press state alone.
GameObject* EventSystem::Raycast(World& world, glm::vec2 canvasPoint, const CanvasLayout& layout) const {
    std::vector<Target> targets;
    CollectTargets(world, layout, targets);
    return TopMost(targets, canvasPoint);
}

// Answers from the list built by the latest Process, so nothing is over the UI before the first
// one.
bool EventSystem::IsPointerOverUI(std::int64_t pointerId) const {
    return std::find(overUi.begin(), overUi.end(), pointerId) != overUi.end();
}

void EventSystem::SetSelected(ObjectHandle object) {
    if (object == selected) return;
    ObjectHandle old = selected;
    // Changed before either callback, so both see the new selection; the old object hears first.
    selected = object;
    Send<ISelectHandler>(old.Get(), [](ISelectHandler& h) { h.OnDeselect(); });
    Send<ISelectHandler>(object.Get(), [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::Process(World& world, const InputState& input, const CanvasLayout& layout) {
    UiScreen::SetLayout(layout);
    std::vector<Target> targets;
    CollectTargets(world, layout, targets);

    // Rebuilt before any handler runs, so IsPointerOverUI answers for the current frame inside
    // them.
    overUi.clear();
    for (const PointerInfo& p : input.Pointers()) {
        if (TopMost(targets, ScreenToCanvas(p.position, layout))) overUi.push_back(p.id);
    }
    const glm::vec2 p = ScreenToCanvas(input.MousePosition(), layout);
    GameObject* hit = TopMost(targets, p);
    if (hit) {
        // The mouse is listed under both ids, so a query with either one works; the checks avoid
        // duplicates when a pointer already used that id.
        if (!IsPointerOverUI(kMousePointerId)) overUi.push_back(kMousePointerId);
        if (!IsPointerOverUI(0)) overUi.push_back(0);
    }

    // Hover goes before the press. Entering and pressing in one frame lets ButtonHover enlarge
    // before ButtonEffect records its rest scale, and leaving and releasing in one frame cancels a
    // long press before the release arrives.
    UpdateHover(hit);
    ProcessPress(input, p, TopMost(targets, p), world.time.realtimeSinceStartup);

    // Runs after the press, so an object focused by this frame's click gets this frame's keys. One
    // that became inactive loses the focus instead.
    if (GameObject* focus = selected.Get()) {
        if (!focus->ActiveInHierarchy()) {
            SetSelected({});
        } else {
            Send<IKeyboardHandler>(focus, [&](IKeyboardHandler& h) { h.OnKeyboard(input); });
        }
    }
}

// Treats the hit object and all its ancestors as hovered and notifies only the differences. Moving
// from a Text to an Icon inside one Button exits the Text and enters the Icon; the Button hears
// nothing.
void EventSystem::UpdateHover(GameObject* hit) {
    std::vector<ObjectHandle> chain;
    for (Transform* t = hit ? &hit->transform : nullptr; t; t = t->Parent()) chain.push_back(t->Owner().Handle());
    auto contains = [](const std::vector<ObjectHandle>& v, ObjectHandle h) {
        return std::find(v.begin(), v.end(), h) != v.end();
    };
    // A copy, so what hover handlers change in it does not reach the press in progress.
    PointerEventData data = press;
    data.pointerEnter = HandleOf(hit);
    const std::vector<ObjectHandle> old = std::move(hoverChain);
    hoverChain = chain;
    for (ObjectHandle h : old) {
        if (!contains(chain, h)) Send<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& e) { e.OnPointerExit(data); });
    }
    // Enters run from the root inwards, after all exits, which run from the inside out.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!contains(old, *it)) Send<IPointerEnterHandler>(it->Get(), [&](IPointerEnterHandler& e) { e.OnPointerEnter(data); });
    }
}

void EventSystem::ProcessPress(const InputState& input, glm::vec2 p, GameObject* hit, double now) {
    press.position = p;
    press.pointerEnter = HandleOf(hit);
    press.delta = pressing ? p - lastPosition : glm::vec2(0.0f);
    lastPosition = p;

    if (input.GetMouseButtonDown(0)) {
        // Starts from a clean record, so `used` and `dragging` from the last press cannot leak in
        // and the first frame's delta is zero.
        press = PointerEventData{};
        press.pointerId = 0;
        press.position = p;
        press.pressPosition = p;
        press.pointerEnter = HandleOf(hit);
        press.eligibleForClick = true;
        press.pressTime = now;
        pressing = true;
        longPressFired = false;
        GameObject* downTarget = FindEventHandler<IPointerDownHandler>(hit);
        GameObject* click = FindEventHandler<IPointerClickHandler>(hit);
        // Without a pointer-down handler the click receiver takes the press, so it still gets the
        // release.
        press.pointerPress = HandleOf(downTarget ? downTarget : click);
        clickTarget = HandleOf(click);
        // Each event finds its own receiver: a drag handler further up can take the drag while a
        // button inside it takes the press.
        dragTarget = HandleOf(FindEventHandler<IDragHandler>(hit));
        longPressTarget = HandleOf(FindEventHandler<IPointerLongPressHandler>(hit));
        // A press that finds no ISelectHandler clears the focus.
        SetSelected(HandleOf(FindEventHandler<ISelectHandler>(hit)));
        Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(press); });
    }

    if (pressing && input.GetMouseButton(0)) {
        // Measured from the press position, not per frame, so a slow drag counts too. With no drag
        // target the pointer may wander and still click on release.
        if (!press.dragging && dragTarget && glm::length(p - press.pressPosition) >= def.dragThreshold) {
            press.dragging = true;
            press.eligibleForClick = false;
            Send<IBeginDragHandler>(dragTarget.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(press); });
        }
        if (press.dragging && press.delta != glm::vec2(0.0f)) {
            Send<IDragHandler>(dragTarget.Get(), [&](IDragHandler& h) { h.OnDrag(press); });
        }
        // Once per press, and not after a drag has begun. It does not cancel the click by itself;
        // a handler does that by setting `used`.
        if (!press.dragging && !longPressFired && longPressTarget && now - press.pressTime >= def.longPressSeconds) {
            longPressFired = true;
            Send<IPointerLongPressHandler>(longPressTarget.Get(),
                                           [&](IPointerLongPressHandler& h) { h.OnPointerLongPress(press); });
        }
    }

    // Also ends the press when the button is merely no longer held, in case the release event was
    // missed. Press and release within one frame both get handled in the same call.
    if (pressing && (input.GetMouseButtonUp(0) || !input.GetMouseButton(0))) {
        pressing = false;
        GameObject* pressed = press.pointerPress.Get();
        Send<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(press); });
        GameObject* releaseClick = FindEventHandler<IPointerClickHandler>(hit);
        // Compares receivers rather than hit objects: pressing on a Button's Text and releasing on
        // its Icon is a click. Release handlers ran first, so their `used` counts here.
        if (press.eligibleForClick && !press.used && releaseClick && HandleOf(releaseClick) == clickTarget) {
            Send<IPointerClickHandler>(releaseClick, [&](IPointerClickHandler& h) { h.OnPointerClick(press); });
        }
        if (press.dragging) Send<IEndDragHandler>(dragTarget.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(press); });
        press.pointerPress = {};
        press.dragging = false;
        clickTarget = dragTarget = longPressTarget = {};
    }
}

// The hook keeps a plain pointer to this system, which must stay alive while the hook is
// installed. A frame without input state is skipped entirely; without a layout function a default
// CanvasLayout is used.
World::HookId EventSystem::Install(World& world, std::function<const InputState*()> input,
                                   std::function<CanvasLayout()> layout) {
    World* w = &world;
    return world.AddFramePoller([this, w, input = std::move(input), layout = std::move(layout)] {
        const InputState* state = input ? input() : nullptr;
        if (!state) return;
        Process(*w, *state, layout ? layout() : CanvasLayout{});
    });
}

}  // namespace tumbla
