#pragma once
// Pictures the scene components draw with: atlases by resource name and
// loose textures by resource path, each loaded once and cached until
// ResetForTests/UnloadAll. A missing asset is logged once per name and
// answers nullptr (the component then draws untextured). Main thread only.

#include <memory>
#include <string_view>

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/base/Image.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class GraphicsAssets {
public:
    // "SpriteAtlas/UIAtlas" -> the atlas, or nullptr.
    static std::shared_ptr<SpriteAtlas> Atlas(std::string_view atlasName);
    // The sprite `name` of atlas `atlasName`, or nullptr.
    static SpritePtr FindSprite(std::string_view atlasName, std::string_view name);
    // "textures/wood" -> <assets>/textures/wood.png (or .jpg), or nullptr.
    static ImagePtr Texture(std::string_view resourcePath);
    static void UnloadAll();
    static void ResetForTests() { UnloadAll(); }
};

// The renderer's view of an atlas sprite (a rect of the shared page).
SpriteRef ToSpriteRef(const Sprite& sprite);

}  // namespace tumbla
