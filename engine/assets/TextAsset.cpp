/*
 * Turns a resource path into the text of a packaged file in two steps, a lookup that picks the
 * file and then a read of its bytes. Each step that fails logs its own warning, so the log tells a
 * missing asset from an unreadable one.
 */
#include "engine/assets/TextAsset.h"

#include <array>

#include "engine/assets/AssetLookup.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/EngineLog.h"

namespace tumbla {

std::optional<std::string> TextAsset::Load(std::string_view resourcePath) {
    static constexpr std::array<std::string_view, 4> kExtensions{"", ".txt", ".bytes", ".json"};
    std::optional<std::string> file = AssetLookup::Resolve(resourcePath, kExtensions);
    if (!file) {
        EngineLog::Write(LogSeverity::Warning, "[Assets] no text asset " + std::string(resourcePath));
        return std::nullopt;
    }
    std::string error;
    std::optional<std::string> read = AtomicFile::Read(*file, &error);
    if (!read) {
        EngineLog::Write(LogSeverity::Warning, "[Assets] cannot read " + *file + ": " + error);
        return std::nullopt;
    }
    std::string text = std::move(*read);
    // Files shorter than three bytes skip the comparison, and at most one mark is removed.
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

}  // namespace tumbla
