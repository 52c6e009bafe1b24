/*
 * Tests the two folders a program needs and puts the problem found into words. The data folder is
 * tried with a real one-byte write, the asset folder is compared with a list of files.
 */
#include "engine/platform/StartupChecks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tumbla {
namespace fs = std::filesystem;

std::string StartupChecks::DataFolderProblem(const std::string& folder) {
    std::error_code ec;
    // A path like "saves/" counts as missing when saves is a plain file, which would pick the
    // wrong message, so trailing slashes go; a lone "/" stays.
    std::string bare = folder;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    const fs::file_status status = fs::status(bare, ec);
    if (!fs::exists(status)) return "the data folder " + folder + " does not exist and cannot be created";
    if (!fs::is_directory(status)) return "the data folder " + folder + " is a file, not a folder";
    std::string probe = folder;
    if (probe.back() != '/') probe.push_back('/');
    probe += ".write-check-" + std::to_string(::getpid());
    // O_EXCL refuses a file that already exists, so the unlink below removes only what this call
    // created.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        return "the data folder " + folder + " cannot be written (" + std::strerror(err) + ")";
    }
    // Creating a file can succeed on a full disk, so a byte is written as well.
    const bool wrote = ::write(fd, "x", 1) == 1;
    // Saved before close and unlink can overwrite errno.
    const int err = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) return "the data folder " + folder + " cannot be written (" + std::strerror(err) + ")";
    return {};
}

std::string StartupChecks::AssetFolderProblem(const std::string& folder, const std::vector<std::string>& required,
                                              const std::string& searched) {
    if (folder.empty()) return "no built assets were found in " + searched;
    std::string missing;
    int count = 0;
    for (const std::string& file : required) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(folder) / file, ec)) continue;
        // Three names at most are listed: with five missing, the text ends in "and 2 more".
        if (count++ < 3) missing += (missing.empty() ? "" : ", ") + file;
    }
    if (count == 0) return {};
    if (count > 3) missing += " and " + std::to_string(count - 3) + " more";
    return "the asset folder " + folder + " is incomplete (missing " + missing + ")";
}

}  // namespace tumbla
