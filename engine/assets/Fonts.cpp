/*
 * Maps a font face to a file on this machine by trying a fixed list of candidates, first by file
 * name in an override folder and then at their full system paths.
 */
#include "engine/assets/Fonts.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

struct FontSource {
    std::vector<std::string> files;  // absolute Debian paths, most specific first
    const char* package;
};

FontSource SourceOf(FontFace face) {
    switch (face) {
        case FontFace::Regular:
            return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}, "fonts-dejavu-core"};
        case FontFace::Bold:
            return {{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}, "fonts-dejavu-core"};
        case FontFace::Japanese:
            // Order matters here: the first of these that exists is used.
            return {{"/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
                     "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                     "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf"},
                    "fonts-ipafont-gothic"};
    }
    return {{}, "?"};
}

bool IsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

FontLookup Fonts::Find(FontFace face) {
    FontSource source = SourceOf(face);
    // An unset or empty variable skips the override. Only the file name is carried over, so with
    // /opt/f the regular face is sought as /opt/f/DejaVuSans.ttf. A folder without the font is no
    // error; the search moves on to the system paths.
    if (const char* dir = std::getenv("TUMBLA_FONT_DIR"); dir && *dir) {
        for (const std::string& file : source.files) {
            std::string candidate =
                (std::filesystem::path(dir) / std::filesystem::path(file).filename()).string();
            if (IsFile(candidate)) return {candidate, {}};
        }
    }
    for (const std::string& file : source.files)
        if (IsFile(file)) return {file, {}};
    FontLookup miss;
    // Names only the preferred file, although a later candidate would also have satisfied the
    // search.
    miss.error = "[Fonts] missing font " + source.files.front() + ": install the Debian package " +
                 source.package + " (or put the file in $TUMBLA_FONT_DIR)";
    EngineLog::Write(LogSeverity::Error, miss.error);
    return miss;
}

}  // namespace tumbla
