#pragma once
// Pointer and keyboard callbacks the EventSystem sends to UI components.
//
// A component receives an event by also deriving from the matching handler
// interface. The EventSystem finds the receiver by starting at the top-most
// raycast target under the pointer and walking up to the first object with
// an active and enabled component implementing that interface (so a Text
// inside a Button lets the Button take the click).
//
// All callbacks run on the main thread during EventSystem::Process (a frame
// poller at integration): they may create, destroy or re-parent objects.

#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/core/Handles.h"

namespace tumbla {

class InputState;

// One pointer's state as the handlers see it. Positions are canvas units
// (bottom-left origin, y up). Transient: do not store.
struct PointerEventData {
    std::int64_t pointerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 delta{0.0f};          // movement since the previous frame
    ObjectHandle pointerEnter;      // the top-most raycast target under the pointer
    ObjectHandle pointerPress;      // the object that took the press
    bool dragging = false;
    // Cleared once the pointer drags; a release then gives no click.
    bool eligibleForClick = false;
    // Set by a handler to stop later handlers of the same press (long press
    // that fired swallows the click).
    bool used = false;
    double pressTime = 0.0;  // real seconds when the press began
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
// Sent to the object that took the press, wherever the pointer is released.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// Press and release on the same receiver, without a drag in between.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// Sent once when the pointer has stayed pressed (without dragging) for
// EventSystem::longPressSeconds.
class IPointerLongPressHandler {
public:
    virtual ~IPointerLongPressHandler() = default;
    virtual void OnPointerLongPress(PointerEventData& data) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};
// Keyboard focus: the EventSystem selects the receiver of a press that
// implements ISelectHandler and deselects the previous one.
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() = 0;
    virtual void OnDeselect() = 0;
};
// Sent every frame to the selected object.
class IKeyboardHandler {
public:
    virtual ~IKeyboardHandler() = default;
    virtual void OnKeyboard(const InputState& input) = 0;
};

// Lets a raycast target refuse hits on part of its rectangle (transparent
// pixels). `local` is the hit point as fractions of the target's rectangle
// (0,0 bottom-left .. 1,1 top-right).
class IRaycastFilter {
public:
    virtual ~IRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 local) const = 0;
};

}  // namespace tumbla
