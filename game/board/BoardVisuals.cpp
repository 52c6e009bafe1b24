#include "game/board/BoardVisuals.h"

#include "engine/graphics/GraphicsAssets.h"
#include "engine/graphics/SpriteRenderer.h"
#include "game/board/BoardHooks.h"

namespace tumbla::board_visuals {

void SetSprite(SpriteRenderer* renderer, const std::string& atlas, const std::string& name) {
    if (!renderer) return;
    if (SpritePtr sprite = GraphicsAssets::FindSprite(atlas, name)) renderer->SetSprite(*sprite);
}

void PlayEffect(const std::string& path) {
    BoardHooks& hooks = BoardHooks::Current();
    if (hooks.playEffect) hooks.playEffect(path);
}

}  // namespace tumbla::board_visuals
