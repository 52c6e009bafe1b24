#pragma once
// The one way UI widgets ask for a sound effect ("sounds/beat" when a long
// press fires, the click sound of bound buttons). It is a door: the game's
// sound manager installs its implementation when it comes up
// (UiSound::Install); until then requests are dropped, so headless tools and
// tests run silent without any setup. Main thread only.

#include <string>

#include "engine/base/Door.h"

namespace tumbla {

class UiSound : public Door<UiSound> {
public:
    // Widgets call it when a long press fires or a bound button is clicked.
    virtual void PlayEffect(const std::string& /*name*/) {}

    // Plays the effect `name` through the installed door (nothing without one).
    static void Play(const std::string& name);
};

}  // namespace tumbla
