/*
 * Converts between encoded picture bytes and four-channel pixels through stb, keeping no state
 * between calls. Load and SavePng wrap file access around Decode and EncodePng, which do the
 * checking and conversion. Failure shows as a null image, an empty string or a failed IoResult.
 */
#include "engine/image/ImageCodec.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <limits>

namespace tumbla {

ImagePtr ImageCodec::Decode(std::string_view bytes, std::string* error) {
    // stb takes the length as an int, so a larger size would be mangled by the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        if (error) *error = "no image data";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        if (error) *error = std::string("cannot decode image: ") + stbi_failure_reason();
        return nullptr;
    }
    auto image = std::make_shared<Image>();
    image->width = w;
    image->height = h;
    // The cast makes the product size_t before it can overflow int; the pixels are copied because
    // stb's buffer is freed next.
    image->rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return image;
}

ImagePtr ImageCodec::Load(const std::string& path, std::string* error) {
    std::string readError;
    auto bytes = AtomicFile::Read(path, &readError);
    if (!bytes) {
        if (error) *error = readError.empty() ? "no such file: " + path : readError;
        return nullptr;
    }
    return Decode(*bytes, error);
}

std::string ImageCodec::EncodePng(const Image& image) {
    // stb trusts the dimensions and reads that many bytes, so a 2 by 3 image must hold exactly 24.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        return {};
    }
    std::string out;
    auto append = [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        return {};
    }
    return out;
}

IoResult ImageCodec::SavePng(const Image& image, const std::string& path) {
    std::string png = EncodePng(image);
    // A real PNG starts with a signature, so empty can only mean failure; returning here leaves
    // the target file untouched.
    if (png.empty()) return IoResult::Fail("cannot encode PNG for " + path);
    return AtomicFile::Write(path, png);
}

}  // namespace tumbla
