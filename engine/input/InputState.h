#pragma once
// Pointer and keyboard state for one frame, fed by the window's event pump,
// the automation driver or a test. Knows nothing of SDL.
//
// Frame protocol: the feeder calls BeginFrame() once, then the On* calls for
// everything that happened since the previous frame; game code then reads
// the queries. "Down/Up this frame" flags live exactly one frame.
//
// Coordinates are screen pixels with the origin at the bottom-left corner
// and y up (the same convention as the camera's screen points).

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace tumbla {

// Pointer ids: the mouse is kMousePointerId; touch fingers get their own ids
// from the feeder. The primary pointer (button 0) is the mouse or the first
// finger that went down while no other pointer was held.
inline constexpr std::int64_t kMousePointerId = -1;

enum class Key { Back, Enter, Backspace, Delete, Left, Right, Home, End, Tab };

struct PointerInfo {
    std::int64_t id = kMousePointerId;
    glm::vec2 position{0.0f};
    glm::vec2 pressPosition{0.0f};  // where it went down
    bool held = false;
    bool downThisFrame = false;
    bool upThisFrame = false;
};

class InputState {
public:
    // Starts a new frame: clears the one-frame flags, forgets released pointers
    // and the text typed during the previous frame.
    void BeginFrame();

    void OnPointerDown(std::int64_t id, glm::vec2 position);
    void OnPointerMove(std::int64_t id, glm::vec2 position);
    void OnPointerUp(std::int64_t id, glm::vec2 position);
    // The window lost the pointer (focus loss): every held pointer is released
    // at its last position so nothing stays stuck down.
    void ReleaseAll();

    void OnKeyDown(Key key);
    // UTF-8 text typed this frame (text entry for input fields).
    void OnText(const std::string& utf8);

    // Primary pointer ("mouse button 0") queries.
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    glm::vec2 MousePosition() const { return primaryPosition; }

    // Every pointer known this frame, including ones released this frame.
    const std::vector<PointerInfo>& Pointers() const { return pointers; }
    const PointerInfo* FindPointer(std::int64_t id) const;

    bool KeyDown(Key key) const;
    bool BackPressed() const { return KeyDown(Key::Back); }
    const std::string& TextThisFrame() const { return text; }

private:
    PointerInfo* Find(std::int64_t id);

    std::vector<PointerInfo> pointers;
    std::int64_t primaryId = 0;
    bool hasPrimary = false;
    glm::vec2 primaryPosition{0.0f};
    // Primary flags kept apart from the pointer list so that a press and a
    // release within one frame still read as down and up.
    bool primaryHeld = false;
    bool primaryDown = false;
    bool primaryUp = false;
    std::vector<Key> keys;
    std::string text;
};

}  // namespace tumbla
