#pragma once
// Small presentation helpers of the board: atlas sprites on sprite
// renderers, particles, and the sounds played through the board's sound door.

#include <string>

namespace tumbla {

class SpriteRenderer;

namespace board_visuals {

constexpr const char* kLightAtlas = "SpriteAtlas/LightAtlas";

// Sets sprite `name` of atlas `atlas` (a missing sprite is logged by the lookup).
void SetSprite(SpriteRenderer* renderer, const std::string& atlas, const std::string& name);
void PlayEffect(const std::string& path);

}  // namespace board_visuals
}  // namespace tumbla
