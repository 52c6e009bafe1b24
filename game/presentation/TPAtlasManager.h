#pragma once
// Hands out sprites by atlas path and sprite name, and loose textures by
// folder, caching both for the life of the manager.
//
//   tpMgr.GetSprite("SpriteAtlas/UIAtlas", "btn_red_162")
//
// Sprite keys are atlas path + sprite name with no separator. A sprite the
// atlas lacks is remembered as a miss so the lookup is not repeated; an atlas
// that cannot be loaded is not remembered and is tried again next time.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/base/Image.h"

namespace tumbla {

class TPAtlasManager {
public:
    // Loads an atlas by path; nothing (and `error` set) when it cannot.
    using AtlasLoader =
        std::function<std::shared_ptr<SpriteAtlas>(const std::string& path, std::string* error)>;

    // The default loader reads the atlases built into the asset folder.
    TPAtlasManager();
    explicit TPAtlasManager(AtlasLoader loader);

    // The sprite, or nothing (logged) when the atlas or the sprite is missing.
    SpritePtr GetSprite(const std::string& path, const std::string& sprName);

    // Loads the atlas unless already loaded; nothing when it cannot be loaded.
    std::shared_ptr<SpriteAtlas> LoadAtlas(const std::string& path);
    // Forgets a loaded atlas; sprites already handed out (and cached) stay valid.
    void UnloadAtlas(const std::string& path);
    void UnloadAllAtlas();

    // A loose texture of resource folder `abname` (case-insensitive): every
    // picture in the folder is loaded on first use.
    ImagePtr GetTexture(const std::string& abname, const std::string& texName);
    // Loads every picture of the folder; false (logged) when it has none.
    bool LoadTexture(const std::string& abname);
    void UnloadTexture(const std::string& path);
    void UnloadAllTexture();

    bool IsAtlasLoaded(const std::string& path) const { return mAtlasMap.count(path) > 0; }

private:
    AtlasLoader loader;
    std::map<std::string, std::shared_ptr<SpriteAtlas>> mAtlasMap;
    std::map<std::string, SpritePtr> mSptMap;
    std::map<std::string, std::map<std::string, ImagePtr>> mPureTexMap;
};

}  // namespace tumbla
