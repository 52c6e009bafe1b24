/*
 * Loads atlases and loose textures on first request and answers later requests from one
 * process-wide cache. Failed loads are cached as null pointers, so a missing asset does not cost a
 * file search on every call. Warnings go through ReportOnce, which remembers the names already
 * logged; UnloadAll forgets all of this together.
 */
#include "engine/graphics/GraphicsAssets.h"

#include <map>
#include <set>
#include <string>

#include "engine/assets/AssetLookup.h"
#include "engine/base/EngineLog.h"
#include "engine/image/ImageCodec.h"

namespace tumbla {

namespace {

// The std::less<> comparators allow lookups by string_view without building a std::string.
struct Cache {
    std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
    std::map<std::string, ImagePtr, std::less<>> textures;
    std::set<std::string, std::less<>> reported;  // names already logged as missing
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

// The set's insert reports whether the name is new, and only then is the line logged.
void ReportOnce(std::string_view name, const std::string& line) {
    Cache& c = TheCache();
    if (c.reported.insert(std::string(name)).second) EngineLog::Write(LogSeverity::Warning, "[graphics] " + line);
}

}  // namespace

std::shared_ptr<SpriteAtlas> GraphicsAssets::Atlas(std::string_view atlasName) {
    Cache& c = TheCache();
    if (auto it = c.atlases.find(atlasName); it != c.atlases.end()) return it->second;
    std::string error;
    std::shared_ptr<SpriteAtlas> atlas = SpriteAtlas::Load(atlasName, &error);
    if (!atlas) ReportOnce(atlasName, "atlas " + std::string(atlasName) + " not loaded: " + error);
    c.atlases.emplace(std::string(atlasName), atlas);  // a miss is cached too
    return atlas;
}

SpritePtr GraphicsAssets::FindSprite(std::string_view atlasName, std::string_view name) {
    std::shared_ptr<SpriteAtlas> atlas = Atlas(atlasName);
    if (!atlas) return nullptr;
    SpritePtr sprite = atlas->GetSprite(name);
    if (!sprite) {
        // The atlas name is part of the key, so the same sprite name missing from two atlases is
        // logged for both. Sprite misses are not cached here; the atlas is asked each time.
        std::string key = std::string(atlasName) + ":" + std::string(name);
        ReportOnce(key, "atlas " + std::string(atlasName) + " has no sprite " + std::string(name));
    }
    return sprite;
}

ImagePtr GraphicsAssets::Texture(std::string_view resourcePath) {
    Cache& c = TheCache();
    if (auto it = c.textures.find(resourcePath); it != c.textures.end()) return it->second;
    static constexpr std::string_view kExtensions[] = {".png", ".jpg", ".jpeg", ""};
    ImagePtr image;
    std::optional<std::string> file = AssetLookup::Resolve(resourcePath, kExtensions);
    if (!file) {
        ReportOnce(resourcePath, "texture " + std::string(resourcePath) + " not found");
    } else {
        std::string error;
        image = ImageCodec::Load(*file, &error);
        if (!image) ReportOnce(resourcePath, "texture " + std::string(resourcePath) + " not decoded: " + error);
    }
    // A null image is stored too, so a file added later is not seen until UnloadAll.
    c.textures.emplace(std::string(resourcePath), image);
    return image;
}

// Drops only the cache's own references: an atlas that someone still holds stays alive. Assets
// still missing will be logged again.
void GraphicsAssets::UnloadAll() {
    Cache& c = TheCache();
    c.atlases.clear();
    c.textures.clear();
    c.reported.clear();
}

// The rect stays in pixels of the shared page; MeshRenderer, by contrast, divides it by the page
// size.
SpriteRef ToSpriteRef(const Sprite& sprite) {
    SpriteRef ref;
    ref.image = sprite.texture;
    ref.rect = {static_cast<float>(sprite.rect.x), static_cast<float>(sprite.rect.y),
                static_cast<float>(sprite.rect.width), static_cast<float>(sprite.rect.height)};
    ref.border = sprite.border;
    return ref;
}

}  // namespace tumbla
