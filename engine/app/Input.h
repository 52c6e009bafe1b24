#pragma once
// Static input queries for game code, reading the InputState of the running
// platform backend (the window's, or the headless one the automation driver
// and tests feed). With no backend every query answers "nothing pressed".
//
// Positions are screen pixels, origin bottom-left, y up (as the camera's
// screen points), so Input::MousePosition() can go straight into
// SceneCamera::ScreenToWorldPoint.

#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputState.h"

namespace tumbla {

class Input {
public:
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();
    // Every pointer (mouse and touches) known this frame.
    static const std::vector<PointerInfo>& Pointers();
    static int TouchCount();
    static bool BackPressed();
    static bool KeyDown(Key key);
    static const std::string& TextThisFrame();

    // The state the queries read; backends set it while they live.
    // nullptr: nothing is pressed. Not owned.
    static void SetSource(InputState* state);
    static InputState* Source();
    static void ResetForTests() { SetSource(nullptr); }
};

}  // namespace tumbla
