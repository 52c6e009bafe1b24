#pragma once
// Util members for sound.

namespace tumbla::Util {

// Plays the background track for the board's current mode: the balloon
// track while the balloon boost runs, else the night track at night, else
// the day track. Nothing without a sound manager.
void PlayCorrectSound();

}  // namespace tumbla::Util
