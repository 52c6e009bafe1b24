/*
 * Works out folder locations from environment variables, the home folder and the running
 * executable. The data, state and config paths are rebuilt from the environment on each call, and
 * only the data path creates its folder. The asset path honours its variable on each call too, but
 * the search behind it runs once and its result is kept.
 */
#include "engine/base/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace fs = std::filesystem;

namespace {

std::string WithSlash(std::string p) {
    if (p.empty() || p.back() != '/') p.push_back('/');
    return p;
}

void EnsureFolder(const std::string& path) {
    std::error_code ec;
    // An existing folder keeps the permissions it has; the owner-only mode is set only after
    // creation here, and only on the last folder of the path.
    if (fs::is_directory(path, ec)) return;
    fs::create_directories(path, ec);
    if (ec) {
        EngineLog::Write(LogSeverity::Error, "[Paths] cannot create data folder " + path + ": " + ec.message());
        return;
    }
    ::chmod(path.c_str(), 0700);
}

}  // namespace

std::string Paths::DataPath() {
    std::string path;
    // Variables that are set but empty count as unset, here and in the other lookups.
    if (const char* dir = std::getenv("TUMBLA_DATA_DIR"); dir && *dir) {
        path = WithSlash(dir);
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        path = WithSlash(xdg) + "tumbla2/";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        path = WithSlash(home) + ".local/share/tumbla2/";
    } else {
        path = "./tumbla2/";
    }
    EnsureFolder(path);
    return path;
}

namespace {

std::string XdgFolder(const char* variable, const char* fallbackUnderHome) {
    // A relative value in the variable is ignored and the home folder is tried next.
    if (const char* dir = std::getenv(variable); dir && *dir && dir[0] == '/') return WithSlash(dir) + "tumbla2/";
    if (const char* home = std::getenv("HOME"); home && *home) return WithSlash(home) + fallbackUnderHome + "tumbla2/";
    return "./tumbla2/";
}

}  // namespace

std::string Paths::StatePath() {
    return XdgFolder("XDG_STATE_HOME", ".local/state/");
}

std::string Paths::ConfigPath() {
    return XdgFolder("XDG_CONFIG_HOME", ".config/");
}

std::string Paths::AssetSearchDescription() {
    if (const char* dir = std::getenv("TUMBLA_ASSET_DIR"); dir && *dir) return WithSlash(dir) + " (TUMBLA_ASSET_DIR)";
    const std::string exe = ExecutableDir();
    // Folds the ".." away for the message: "/opt/game/bin/../share/tumbla" reads
    // "/opt/game/share/tumbla".
    const std::string installed = (fs::path(exe) / ".." / "share" / "tumbla").lexically_normal().string();
    return exe + "assets/ and up to three folders above, and " + WithSlash(installed);
}

std::string Paths::ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current folder stands in for the executable's.
    if (ec) return "./";
    return WithSlash(exe.parent_path().string());
}

std::string Paths::AssetPath() {
    if (const char* dir = std::getenv("TUMBLA_ASSET_DIR"); dir && *dir) return WithSlash(dir);
    // Initialised on the first call that gets past the variable, and thread-safe as a local
    // static. A failed search is kept as well, so assets added later are not noticed, but setting
    // TUMBLA_ASSET_DIR still works.
    static const std::string found = [] {
        fs::path base = ExecutableDir();
        for (int up = 0; up <= 3; ++up) {
            std::error_code ec;
            fs::path candidate = base / "assets";
            // The settings defaults mark a real asset folder (a test binary's
            // own folder may also be called "assets").
            if (fs::is_regular_file(candidate / "settings" / "default.json", ec)) return WithSlash(fs::weakly_canonical(candidate, ec).string());
            base = base.parent_path();
            if (base.has_relative_path() && base.filename().empty()) base = base.parent_path();
        }
        std::error_code ec;
        fs::path installed = fs::path(ExecutableDir()) / ".." / "share" / "tumbla";
        if (fs::is_regular_file(installed / "settings" / "default.json", ec))
            return WithSlash(fs::weakly_canonical(installed, ec).string());
        EngineLog::Write(LogSeverity::Error, "[Paths] no assets folder found in " + AssetSearchDescription() +
                                                 "; set TUMBLA_ASSET_DIR");
        return std::string();
    }();
    return found;
}

}  // namespace tumbla
