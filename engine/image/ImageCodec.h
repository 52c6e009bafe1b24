#pragma once
// PNG/JPEG decoding and PNG encoding of `Image`s. The only module that
// touches the image library.

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/AtomicFile.h"
#include "engine/base/Image.h"

namespace tumbla {

class ImageCodec {
public:
    // Decodes PNG, JPEG, BMP or TGA bytes into RGBA8. Nothing (and `error`
    // set) for bytes that are not a picture.
    static ImagePtr Decode(std::string_view bytes, std::string* error = nullptr);

    // Reads and decodes a picture file.
    static ImagePtr Load(const std::string& path, std::string* error = nullptr);

    // Encodes as PNG bytes; empty on failure.
    static std::string EncodePng(const Image& image);

    // Encodes as PNG and writes it atomically.
    [[nodiscard]] static IoResult SavePng(const Image& image, const std::string& path);
};

}  // namespace tumbla
