/*
 * Holds one process-wide size in a file-local variable; SetSize also ignores NaN, for which its
 * comparisons fail.
 */
#include "engine/graphics/Screen.h"

namespace tumbla {

namespace {
glm::vec2 screenSize = Screen::kDefaultSize;
}

glm::vec2 Screen::Size() {
    return screenSize;
}

void Screen::SetSize(glm::vec2 pixels) {
    if (pixels.x >= 1.0f && pixels.y >= 1.0f) screenSize = pixels;
}

void Screen::ResetForTests() {
    screenSize = kDefaultSize;
}

}  // namespace tumbla
