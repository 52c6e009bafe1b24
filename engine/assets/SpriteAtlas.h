#pragma once
// An atlas built by tools/atlaspacker: "<assets>/<name>.atlas.json" and its
// PNG pages. Loading decodes every page once; the sprites share them.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Sprite.h"

namespace tumbla {

class SpriteAtlas {
public:
    // Loads the atlas named by resource path ("SpriteAtlas/LightAtlas").
    // Nothing, with `error` set (not logged: the caller decides), when the
    // index is missing or malformed or a page cannot be decoded.
    static std::shared_ptr<SpriteAtlas> Load(std::string_view atlasName, std::string* error = nullptr);

    // The sprite called `name`, or nothing when the atlas has none.
    SpritePtr GetSprite(std::string_view name) const;

    const std::string& Name() const { return name; }
    std::vector<std::string> SpriteNames() const;
    const std::vector<ImagePtr>& Pages() const { return pages; }

private:
    std::string name;
    std::vector<ImagePtr> pages;
    std::map<std::string, SpritePtr, std::less<>> sprites;
};

}  // namespace tumbla
