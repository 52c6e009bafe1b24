/*
 * Collects pointer, key and text events into a per-frame snapshot. BeginFrame clears what belonged
 * to the last frame, the On* calls then build up the new one, and the queries only read it. Each
 * pointer has its own entry, while one of them also drives the separate primary state behind the
 * mouse queries.
 */
#include "engine/input/InputState.h"

#include <algorithm>

namespace tumbla {

void InputState::BeginFrame() {
    // Released pointers are dropped here, not in OnPointerUp, so that readers can see upThisFrame
    // for the frame of the release.
    pointers.erase(
        std::remove_if(pointers.begin(), pointers.end(), [](const PointerInfo& p) { return !p.held; }),
        pointers.end());
    for (PointerInfo& p : pointers) {
        p.downThisFrame = false;
        p.upThisFrame = false;
    }
    primaryDown = false;
    primaryUp = false;
    // The primary's identity lasts until the frame after its release, so later moves in the
    // release frame still update primaryPosition.
    if (!primaryHeld) hasPrimary = false;
    keys.clear();
    text.clear();
}

PointerInfo* InputState::Find(std::int64_t id) {
    for (PointerInfo& p : pointers)
        if (p.id == id) return &p;
    return nullptr;
}

const PointerInfo* InputState::FindPointer(std::int64_t id) const {
    for (const PointerInfo& p : pointers)
        if (p.id == id) return &p;
    return nullptr;
}

void InputState::OnPointerDown(std::int64_t id, glm::vec2 position) {
    PointerInfo* p = Find(id);
    if (!p) {
        pointers.push_back(PointerInfo{id, position, position, false, false, false});
        // Taken after push_back, which may reallocate and invalidate earlier pointers into the
        // list.
        p = &pointers.back();
    }
    if (p->held) {  // a repeated down without an up: treat as a move
        p->position = position;
    } else {
        p->held = true;
        p->downThisFrame = true;
        p->position = position;
        p->pressPosition = position;
    }
    // A second finger pressed while the primary is held gets its own entry but leaves the primary
    // state alone.
    if (!primaryHeld) {
        primaryId = id;
        hasPrimary = true;
        primaryHeld = true;
        primaryDown = true;
        primaryPosition = position;
    } else if (hasPrimary && primaryId == id) {
        primaryPosition = position;
    }
}

void InputState::OnPointerMove(std::int64_t id, glm::vec2 position) {
    if (PointerInfo* p = Find(id)) p->position = position;
    // The mouse reports a position even when no button is held.
    if ((hasPrimary && primaryId == id) || (!primaryHeld && id == kMousePointerId))
        primaryPosition = position;
}

void InputState::OnPointerUp(std::int64_t id, glm::vec2 position) {
    PointerInfo* p = Find(id);
    // This also ignores a repeated up, which would otherwise overwrite the release position.
    if (!p || !p->held) return;  // an up without a down (press began outside the window)
    p->held = false;
    p->upThisFrame = true;
    p->position = position;
    if (hasPrimary && primaryId == id && primaryHeld) {
        primaryHeld = false;
        primaryUp = true;
        primaryPosition = position;
    }
}

void InputState::ReleaseAll() {
    for (PointerInfo& p : pointers) {
        // Going through OnPointerUp raises the same up flags as a real release; it never resizes
        // the list, so the loop stays valid.
        if (p.held) OnPointerUp(p.id, p.position);
    }
}

void InputState::OnKeyDown(Key key) {
    keys.push_back(key);
}

void InputState::OnText(const std::string& utf8) {
    text += utf8;
}

bool InputState::GetMouseButton(int button) const {
    return button == 0 && primaryHeld;
}
bool InputState::GetMouseButtonDown(int button) const {
    return button == 0 && primaryDown;
}
bool InputState::GetMouseButtonUp(int button) const {
    return button == 0 && primaryUp;
}

bool InputState::KeyDown(Key key) const {
    // The list holds this frame's key events, not held keys: without a new event the answer is
    // false next frame.
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace tumbla
