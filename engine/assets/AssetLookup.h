#pragma once
// Finding built assets by resource path.
//
// A resource path names an asset relative to the built asset folder
// (Paths::AssetPath()) without its extension: "sounds/getscore",
// "TextAssets/terms", "SpriteAtlas/UIAtlas". Callers say which extensions
// the kind of asset may have; the first file that exists wins.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tumbla {

class AssetLookup {
public:
    // True for a relative path of plain segments: not empty, no leading '/',
    // no "." or ".." segment, no backslash or control character. Anything
    // else is refused so data cannot point lookups outside the asset folder.
    static bool IsSafeResourcePath(std::string_view resourcePath);

    // Full path of the first "<assets>/<resourcePath><ext>" that is a regular
    // file, trying `extensions` in order ("" means the path as given).
    // Nothing for an unsafe path, a missing asset folder or no match.
    static std::optional<std::string> Resolve(std::string_view resourcePath,
                                              std::span<const std::string_view> extensions);

    // Full path of "<assets>/<resourcePath>" when it is a folder.
    static std::optional<std::string> ResolveFolder(std::string_view resourcePath);
};

}  // namespace tumbla
