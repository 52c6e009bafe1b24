/*
 * Serves pictures from two independent caches, one for atlas sprites and one for loose texture
 * folders. A sprite request checks the sprite cache, then the atlas cache, and only then calls the
 * loader. Unloading an atlas leaves the sprite cache alone, so sprites requested earlier are still
 * served without loading the atlas again. Atlas paths are matched exactly, while folder names are
 * lower-cased first.
 */
#include "game/presentation/TPAtlasManager.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/TextureFolder.h"
#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

// These lines go straight to the engine console with the manager's own
// prefix. TODO: route through the game's Log facade once it exists.
void AtlasLog(LogSeverity severity, const std::string& line) {
    EngineLog::Write(severity, line);
}

std::string Lower(std::string text) {
    // std::tolower is undefined for negative values, so each character passes through unsigned
    // char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

TPAtlasManager::TPAtlasManager()
    : TPAtlasManager(
          [](const std::string& path, std::string* error) { return SpriteAtlas::Load(path, error); }) {}

TPAtlasManager::TPAtlasManager(AtlasLoader atlasLoader) : loader(std::move(atlasLoader)) {}

SpritePtr TPAtlasManager::GetSprite(const std::string& path, const std::string& sprName) {
    const std::string key = path + sprName;
    // A hit can be a remembered miss, which returns nothing without logging again.
    if (auto it = mSptMap.find(key); it != mSptMap.end()) return it->second;
    std::shared_ptr<SpriteAtlas> atlas = LoadAtlas(path);
    // A failed atlas produces two log lines: the loader's reason as a warning from LoadAtlas, then
    // this error naming the sprite.
    if (!atlas) {
        AtlasLog(LogSeverity::Error, "[TPAtlasManager] GetSprteError:" + path + ", " + sprName);
        return nullptr;
    }
    SpritePtr sprite = atlas->GetSprite(sprName);
    if (!sprite)
        AtlasLog(LogSeverity::Error,
                 "[TPAtlasManager] GetSprteError:" + path + ", " + sprName + " (no such sprite)");
    mSptMap.emplace(key, sprite);
    return sprite;
}

std::shared_ptr<SpriteAtlas> TPAtlasManager::LoadAtlas(const std::string& path) {
    if (auto it = mAtlasMap.find(path); it != mAtlasMap.end()) return it->second;
    std::string error;
    std::shared_ptr<SpriteAtlas> atlas = loader(path, &error);
    if (!atlas) {
        AtlasLog(LogSeverity::Warning, "[TPAtlasManager] LoadAtlas " + path + ": " + error);
        return nullptr;
    }
    mAtlasMap.emplace(path, atlas);
    return atlas;
}

void TPAtlasManager::UnloadAtlas(const std::string& path) {
    // Drops only the manager's reference; an atlas someone else still holds stays alive.
    if (mAtlasMap.erase(path) == 0) AtlasLog(LogSeverity::Warning, "can not find " + path + " to be unload");
}

void TPAtlasManager::UnloadAllAtlas() {
    mAtlasMap.clear();
}

ImagePtr TPAtlasManager::GetTexture(const std::string& abname, const std::string& texName) {
    const std::string folder = Lower(abname);
    auto it = mPureTexMap.find(folder);
    if (it == mPureTexMap.end()) {
        if (!LoadTexture(abname)) return nullptr;
        // LoadTexture lower-cases the name the same way, so after it succeeds this second search
        // finds the folder. The texture name itself must match exactly, and a missing one is not
        // logged.
        it = mPureTexMap.find(folder);
    }
    auto tex = it->second.find(texName);
    return tex == it->second.end() ? nullptr : tex->second;
}

bool TPAtlasManager::LoadTexture(const std::string& abname) {
    const std::string folder = Lower(abname);
    if (mPureTexMap.count(folder)) return true;
    auto textures = TextureFolder::Load(folder);
    // An empty result is not cached, so the folder is read and the warning logged again on the
    // next request.
    if (textures.empty()) {
        AtlasLog(LogSeverity::Warning, "can't load find atlas " + abname);
        return false;
    }
    auto& byName = mPureTexMap[folder];
    for (auto& [name, image] : textures) byName.emplace(name, std::move(image));  // first one wins
    return true;
}

void TPAtlasManager::UnloadTexture(const std::string& path) {
    mPureTexMap.erase(Lower(path));
}

void TPAtlasManager::UnloadAllTexture() {
    mPureTexMap.clear();
}

}  // namespace tumbla
