/*
 * Loads a sprite atlas from a JSON index and the page images beside it, then hands out its sprites
 * by name. Load works in stages: find and parse the index, decode the pages, then build each
 * sprite against the decoded pages, whose sizes its rectangle is checked with. Loading is all or
 * nothing: the first bad page or sprite gives a null atlas and a message saying what was wrong.
 */
#include "engine/assets/SpriteAtlas.h"

#include <array>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetLookup.h"
#include "engine/base/AtomicFile.h"
#include "engine/image/ImageCodec.h"

namespace tumbla {
namespace {

bool Fail(std::string* error, std::string message) {
    // A null `error` means the caller does not want the message.
    if (error) *error = std::move(message);
    return false;
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(std::string_view atlasName, std::string* error) {
    static constexpr std::array<std::string_view, 1> kIndex{".atlas.json"};
    // "SpriteAtlas/UIAtlas" is looked up as SpriteAtlas/UIAtlas.atlas.json under the asset folder;
    // an unsafe name ends in the same "no atlas" message as a missing one.
    std::optional<std::string> indexPath = AssetLookup::Resolve(atlasName, kIndex);
    if (!indexPath) {
        Fail(error, "no atlas " + std::string(atlasName));
        return nullptr;
    }
    std::string readError;
    std::optional<std::string> text = AtomicFile::Read(*indexPath, &readError);
    if (!text) {
        Fail(error, "cannot read " + *indexPath + ": " + readError);
        return nullptr;
    }
    // The final false turns parse exceptions off, so malformed text yields a discarded value,
    // which the next check has to test for.
    nlohmann::json index = nlohmann::json::parse(*text, nullptr, false);
    if (index.is_discarded() || !index.is_object() || !index.contains("pages") ||
        !index["pages"].is_array() || !index.contains("sprites") || !index["sprites"].is_object()) {
        Fail(error, *indexPath + " is not an atlas index");
        return nullptr;
    }

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name = std::string(atlasName);
    std::filesystem::path folder = std::filesystem::path(*indexPath).parent_path();
    for (const auto& page : index["pages"]) {
        // Page names are plain file names beside the index; anything with a
        // folder part is refused rather than followed.
        if (!page.is_string() || !AssetLookup::IsSafeResourcePath(page.get<std::string>()) ||
            page.get<std::string>().find('/') != std::string::npos) {
            Fail(error, *indexPath + ": bad page name");
            return nullptr;
        }
        std::string decodeError;
        ImagePtr image = ImageCodec::Load((folder / page.get<std::string>()).string(), &decodeError);
        if (!image) {
            Fail(error, *indexPath + ": page " + page.get<std::string>() + ": " + decodeError);
            return nullptr;
        }
        // Sprites refer to pages by position, so the order must match the index and no page may be
        // skipped.
        atlas->pages.push_back(std::move(image));
    }

    for (const auto& [spriteName, entry] : index["sprites"].items()) {
        // Missing keys and wrong types make the JSON accessors throw; the range checks throw too,
        // so one handler can name the sprite at fault.
        try {
            auto sprite = std::make_shared<Sprite>();
            sprite->atlasName = atlas->name;
            sprite->name = spriteName;
            size_t page = entry.at("page").get<size_t>();
            const auto& rect = entry.at("rect");
            sprite->rect = {rect.at(0).get<int>(), rect.at(1).get<int>(), rect.at(2).get<int>(),
                            rect.at(3).get<int>()};
            // Also stops a negative page number, which turns into a huge size_t. It must precede
            // the lookup below.
            if (page >= atlas->pages.size()) throw std::out_of_range("page out of range");
            const Image& image = *atlas->pages[page];
            const PixelRect& r = sprite->rect;
            // A rectangle may touch the page's edge but not cross it: on a page 100 wide, x 90
            // with width 10 passes and width 11 is refused.
            if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > image.width ||
                r.y + r.height > image.height)
                throw std::out_of_range("rect outside its page");
            sprite->texture = atlas->pages[page];
            // Pivot and border are optional; without them the sprite keeps its defaults, a centred
            // pivot and no slicing.
            if (entry.contains("pivot"))
                sprite->pivot = {entry["pivot"].at(0).get<float>(), entry["pivot"].at(1).get<float>()};
            if (entry.contains("border"))
                sprite->border = {entry["border"].at(0).get<float>(), entry["border"].at(1).get<float>(),
                                  entry["border"].at(2).get<float>(), entry["border"].at(3).get<float>()};
            atlas->sprites.emplace(spriteName, std::move(sprite));
        } catch (const std::exception& e) {
            Fail(error, *indexPath + ": sprite " + spriteName + ": " + e.what());
            return nullptr;
        }
    }
    return atlas;
}

SpritePtr SpriteAtlas::GetSprite(std::string_view spriteName) const {
    // An unknown name gives null. A found sprite is returned as a shared pointer, so it stays
    // valid after the atlas is gone.
    auto it = sprites.find(spriteName);
    return it == sprites.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::SpriteNames() const {
    std::vector<std::string> names;
    names.reserve(sprites.size());
    for (const auto& [n, s] : sprites) names.push_back(n);
    return names;
}

}  // namespace tumbla
