#pragma once
// Routes the pointer to UI widgets and keeps keyboard focus.
//
// Each frame, after the input for the frame is fed (a frame poller at
// integration, see Install), Process(world, input, layout):
//   1. rebuilds layout and collects the raycast targets: active, enabled
//      Graphics with raycastTarget, outside any CanvasGroup that has
//      blocksRaycasts off, clipped by the masks above them, passing their
//      IRaycastFilter (if any); the last drawn is the top-most;
//   2. records which pointers are over a target (IsPointerOverUI);
//   3. sends the primary pointer's enter/exit, down, up, click, long press
//      and drag events (EventInterfaces.h) to the first handler at or above
//      the top-most target;
//   4. moves keyboard focus on a press (ISelectHandler) and sends the
//      frame's keys and text to the focused object (IKeyboardHandler).
// Handlers run after the walk, so they may change the tree. Canvas-group
// `interactable` does not stop events: widgets check it (Selectable).
//
// There is one current event system (Current()), the newest live one.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Handles.h"
#include "engine/core/World.h"
#include "engine/render/RenderFrame.h"
#include "engine/ui/EventInterfaces.h"

namespace tumbla {

class InputState;
class GameObject;

struct EventSystemDef {
    float dragThreshold = 10.0f;    // canvas units the pointer must move before a drag starts
    float longPressSeconds = 0.5f;  // real seconds held for IPointerLongPressHandler
};

class EventSystem {
public:
    explicit EventSystem(EventSystemDef def = {});
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The newest live event system, or nullptr.
    static EventSystem* Current();

    // One frame of pointer and keyboard routing (see the file comment).
    void Process(World& world, const InputState& input, const CanvasLayout& layout);

    // Runs Process every frame as a frame poller of `world`, reading the
    // input and layout through the given functions (input may return null:
    // the frame is skipped). Returns the hook id (World::RemoveHook). The
    // event system must outlive the hook.
    World::HookId Install(World& world, std::function<const InputState*()> input,
                          std::function<CanvasLayout()> layout);

    // Whether pointer `pointerId` was over a raycast target at the last
    // Process. Touch ids are the input's pointer ids; the mouse
    // (kMousePointerId) is also answered for id 0, so "any of pointers 0-4"
    // covers a desktop mouse as well.
    bool IsPointerOverUI(std::int64_t pointerId) const;

    // The top-most raycast target at a canvas point right now, or nullptr.
    // Walks the UI; for tools and tests.
    GameObject* Raycast(World& world, glm::vec2 canvasPoint, const CanvasLayout& layout) const;

    ObjectHandle Selected() const { return selected; }
    // Moves keyboard focus (OnDeselect/OnSelect); a null handle clears it.
    void SetSelected(ObjectHandle object);
    // The object that took the current press, if a press is in progress.
    ObjectHandle PressTarget() const { return press.pointerPress; }

    const EventSystemDef& Def() const { return def; }

private:
    struct Target;
    void CollectTargets(World& world, const CanvasLayout& layout, std::vector<Target>& out) const;
    static GameObject* TopMost(const std::vector<Target>& targets, glm::vec2 p);
    void UpdateHover(GameObject* hit);
    void ProcessPress(const InputState& input, glm::vec2 p, GameObject* hit, double now);

    EventSystemDef def;
    EventSystem* previous = nullptr;
    std::vector<std::int64_t> overUi;
    std::vector<ObjectHandle> hoverChain;
    ObjectHandle selected;
    PointerEventData press;
    bool pressing = false;
    bool longPressFired = false;
    ObjectHandle clickTarget, dragTarget, longPressTarget;
    glm::vec2 lastPosition{0.0f};
};

// The first object at or above `start` with an active, enabled component
// implementing I; nullptr when none.
template <class I>
GameObject* FindEventHandler(GameObject* start);

}  // namespace tumbla

#include "engine/core/GameObject.h"

namespace tumbla {

template <class I>
GameObject* FindEventHandler(GameObject* start) {
    for (Transform* t = start ? &start->transform : nullptr; t; t = t->Parent()) {
        for (const auto& c : t->Owner().Components()) {
            if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return &t->Owner();
        }
    }
    return nullptr;
}

}  // namespace tumbla
