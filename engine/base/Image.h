#pragma once
// A picture in memory: 8-bit RGBA, rows top to bottom. Shared between the
// asset loader (which fills it) and the renderer (which uploads it once per
// `version` and keys its GPU copy by `id`).

#include <cstdint>
#include <memory>
#include <vector>

namespace tumbla {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
    std::uint64_t id = NextId();     // unique per Image for the life of the process
    std::uint64_t version = 1;       // bump after changing pixels so the GPU copy is refreshed

    static std::uint64_t NextId();
};

using ImagePtr = std::shared_ptr<Image>;

}  // namespace tumbla
