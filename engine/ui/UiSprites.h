#pragma once
// Where UI images get their sprites: by atlas resource path and sprite name
// ("SpriteAtlas/UIAtlas", "btn_red_162"). The default resolver loads atlases
// from the asset folder once and keeps them; the game can route lookups
// through its own atlas manager with SetResolver. Main thread only.

#include <functional>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class UiSprites {
public:
    using Resolver = std::function<SpritePtr(const std::string& atlas, const std::string& name)>;

    // The sprite, or nothing (logged once per atlas/name) when missing.
    static SpritePtr Get(const std::string& atlas, const std::string& name);
    // Replaces the lookup; an empty function restores the default.
    static void SetResolver(Resolver resolver);
    // Drops cached atlases and the resolver (tests).
    static void ResetForTests();

    // The renderer's view of a sprite (page, rectangle, nine-slice border).
    static SpriteRef ToRef(const Sprite& sprite);
};

}  // namespace tumbla
