/*
 * Lists a folder, keeps the paths that look like pictures, sorts them and decodes them one by one.
 * A picture that fails costs only its own entry in the result.
 */
#include "engine/assets/TextureFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/assets/AssetLookup.h"
#include "engine/base/EngineLog.h"
#include "engine/image/ImageCodec.h"

namespace tumbla {

std::vector<std::pair<std::string, ImagePtr>> TextureFolder::Load(std::string_view folder) {
    std::vector<std::pair<std::string, ImagePtr>> result;
    std::optional<std::string> dir = AssetLookup::ResolveFolder(folder);
    if (!dir) return result;
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened yields an iterator already at its end,
    // so the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(*dir, ec)) {
        std::string ext = entry.path().extension().string();
        // Lower-casing lets "A.PNG" match; tolower needs the unsigned value for bytes above 127.
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file(ec) && (ext == ".png" || ext == ".jpg" || ext == ".jpeg"))
            files.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting is what makes the result repeatable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        ImagePtr image = ImageCodec::Load(file.string(), &error);
        if (!image) {
            EngineLog::Write(LogSeverity::Warning, "[Assets] cannot decode " + file.string() + ": " + error);
            continue;
        }
        result.emplace_back(file.stem().string(), std::move(image));
    }
    return result;
}

}  // namespace tumbla
