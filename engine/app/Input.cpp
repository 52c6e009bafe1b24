/*
 * Forwards the game's input queries to the InputState last registered with SetSource, keeping only
 * a bare pointer, so a state must be unregistered before it is destroyed.
 */
#include "engine/app/Input.h"

#include <algorithm>

namespace tumbla {

namespace {

InputState* source = nullptr;

const InputState& Current() {
    // Static because Pointers and TextThisFrame return references, which must stay valid after the
    // call even with no source.
    static const InputState empty;
    return source ? *source : empty;
}

}  // namespace

void Input::SetSource(InputState* state) {
    source = state;
}
InputState* Input::Source() {
    return source;
}
bool Input::GetMouseButton(int button) {
    return Current().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    return Current().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return Current().GetMouseButtonUp(button);
}
glm::vec2 Input::MousePosition() {
    return Current().MousePosition();
}
const std::vector<PointerInfo>& Input::Pointers() {
    return Current().Pointers();
}
int Input::TouchCount() {
    const auto& p = Current().Pointers();
    // The list may include pointers that are not held, so its size would be too high: three known
    // with two held give 2.
    return static_cast<int>(std::count_if(p.begin(), p.end(), [](const PointerInfo& i) { return i.held; }));
}
bool Input::BackPressed() {
    return Current().BackPressed();
}
bool Input::KeyDown(Key key) {
    return Current().KeyDown(key);
}
const std::string& Input::TextThisFrame() {
    return Current().TextThisFrame();
}

}  // namespace tumbla
