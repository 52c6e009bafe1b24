#pragma once
// The one way UI widgets ask for a sound effect ("sounds/beat" when a long
// press fires, the click sound of bound buttons). The game's sound manager
// installs the player when it comes up; until then requests are dropped, so
// headless tools and tests run silent without any setup. Main thread only.

#include <functional>
#include <string>

namespace tumbla {

class UiSound {
public:
    using Player = std::function<void(const std::string& name)>;

    // Plays the effect `name` through the installed player (nothing without one).
    static void Play(const std::string& name);
    // Replaces the player; an empty function makes UI sounds silent again.
    static void SetPlayer(Player player);
    static void ResetForTests();
};

}  // namespace tumbla
