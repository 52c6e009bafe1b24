#pragma once
// Replaying the particles of a reused effect object. The engine's particle
// systems start once, at creation; a pooled or re-shown effect has to start
// them again itself.

namespace tumbla {

class GameObject;

// Clears and replays every active particle system on `root` and below that
// plays on its own (playOnAwake); the others are left to whoever drives them.
void RestartParticles(GameObject& root);

}  // namespace tumbla
