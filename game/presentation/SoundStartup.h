#pragma once
// Brings the sound manager up on a world and plugs it into everything that
// asks for sounds: the board's sound hooks, the UI click sounds, the player
// state's gain sound, and the "sound" dump section. The board hooks must be
// installed before (Install fills in their sound members).

namespace tumbla {

class SoundManager;
class World;

class SoundStartup {
public:
    // Creates the "SoundManager" object (kept across scene loads) when none
    // exists and installs its doors. Returns the manager.
    static SoundManager* Install(World& world);
    // Removes the doors (the object goes with its World).
    static void ResetForTests();
};

}  // namespace tumbla
