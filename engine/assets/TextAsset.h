#pragma once
// Packaged text assets ("TextAssets/terms", "TextAssets/drift_bottle_letter").

#include <optional>
#include <string>
#include <string_view>

namespace tumbla {

class TextAsset {
public:
    // The whole file as UTF-8 bytes (a leading byte-order mark removed).
    // Tries the path as given, then ".txt", ".bytes", ".json". Nothing, with
    // a warning logged, when no such asset exists or it cannot be read.
    static std::optional<std::string> Load(std::string_view resourcePath);
};

}  // namespace tumbla
