/*
 * Applies sprites and forwards clip requests for the board's parts. A null renderer is ignored and
 * a missing sprite leaves the old one showing, so callers need no checks.
 */
#include "game/board/BoardVisuals.h"

#include "engine/graphics/GraphicsAssets.h"
#include "engine/graphics/SpriteRenderer.h"
#include "game/board/BoardDoors.h"

namespace tumbla::board_visuals {

void SetSprite(SpriteRenderer* renderer, const std::string& atlas, const std::string& name) {
    if (!renderer) return;
    if (SpritePtr sprite = GraphicsAssets::FindSprite(atlas, name)) renderer->SetSprite(*sprite);
}

void PlayEffect(const std::string& path) {
    BoardSoundDoor::Get().PlayEffect(path);
}

}  // namespace tumbla::board_visuals
