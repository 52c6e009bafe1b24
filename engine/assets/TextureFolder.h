#pragma once
// Loose pictures kept in an asset folder (not packed into an atlas).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Image.h"

namespace tumbla {

class TextureFolder {
public:
    // Every .png/.jpg/.jpeg directly in "<assets>/<folder>", decoded, as
    // (file name without extension, picture) sorted by file name. Empty for
    // a missing folder; files that fail to decode are logged and skipped.
    static std::vector<std::pair<std::string, ImagePtr>> Load(std::string_view folder);
};

}  // namespace tumbla
