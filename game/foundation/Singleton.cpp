#include "game/foundation/Singleton.h"

namespace tumbla {

std::vector<SingletonRegistry::Reset>& SingletonRegistry::Resets() {
    static std::vector<Reset> resets;
    return resets;
}

void SingletonRegistry::Register(Reset reset) {
    Resets().push_back(reset);
}

void SingletonRegistry::ResetAllForTests() {
    // A copy: a destructor run by a reset may create (and register) another singleton.
    const std::vector<Reset> resets = Resets();
    for (auto it = resets.rbegin(); it != resets.rend(); ++it) (*it)();
}

}  // namespace tumbla
