#pragma once
// How a stand-in hands a callback to the game's main thread (the engine's
// main-thread queue, drained once a frame). Empty: the callback is dropped.

#include <functional>

namespace tumbla {

using MainThreadPost = std::function<void(std::function<void()>)>;

}  // namespace tumbla
