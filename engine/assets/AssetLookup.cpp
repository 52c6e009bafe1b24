/*
 * Turns a resource path into a path on disk by checking its text first and only then probing the
 * file system under the asset root.
 */
#include "engine/assets/AssetLookup.h"

#include <filesystem>
#include <system_error>

#include "engine/base/Paths.h"

namespace tumbla {

bool AssetLookup::IsSafeResourcePath(std::string_view resourcePath) {
    if (resourcePath.empty() || resourcePath.front() == '/') return false;
    for (char c : resourcePath)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    size_t start = 0;
    // The `<=` catches a trailing slash: for "a/" the second round starts at 2, equal to the size,
    // and finds an empty segment.
    while (start <= resourcePath.size()) {
        size_t end = resourcePath.find('/', start);
        if (end == std::string_view::npos) end = resourcePath.size();
        std::string_view segment = resourcePath.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::string> AssetLookup::Resolve(std::string_view resourcePath,
                                                std::span<const std::string_view> extensions) {
    if (!IsSafeResourcePath(resourcePath)) return std::nullopt;
    std::string root = Paths::AssetPath();
    // With an empty root the candidate would be looked up relative to the working directory.
    if (root.empty()) return std::nullopt;
    for (std::string_view ext : extensions) {
        std::string candidate = root;
        // Joined without a separator, so the root must already end in one.
        candidate.append(resourcePath);
        candidate.append(ext);
        std::error_code ec;
        // The error_code form does not throw; a failed check counts as no match and the next
        // extension is tried.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> AssetLookup::ResolveFolder(std::string_view resourcePath) {
    if (!IsSafeResourcePath(resourcePath)) return std::nullopt;
    std::string root = Paths::AssetPath();
    if (root.empty()) return std::nullopt;
    std::string candidate = root + std::string(resourcePath);
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
    return std::nullopt;
}

}  // namespace tumbla
