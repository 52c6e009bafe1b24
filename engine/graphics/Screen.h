#pragma once
// The size of the screen the scene is drawn on, in pixels. The platform
// backend sets it every frame from the drawable (or from its configured size
// when headless); cameras and the automation driver read it.

#include <glm/vec2.hpp>

namespace tumbla {

class Screen {
public:
    static constexpr glm::vec2 kDefaultSize{540.0f, 960.0f};  // portrait window

    static glm::vec2 Size();
    static float Width() { return Size().x; }
    static float Height() { return Size().y; }
    // Sizes below one pixel are refused (the old size stays).
    static void SetSize(glm::vec2 pixels);
    static void ResetForTests();
};

}  // namespace tumbla
