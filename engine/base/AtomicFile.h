#pragma once
// Replacing a file so that a crash at any moment leaves either the old or the
// new content, never a torn or mixed file: write a temporary file beside the
// target, flush and fsync it, rename it over the target, fsync the folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tumbla {

struct IoResult {
    bool ok = true;
    std::string error;  // what failed and why (errno text), empty when ok

    explicit operator bool() const { return ok; }
    static IoResult Ok() { return {}; }
    static IoResult Fail(std::string why) { return {false, std::move(why)}; }
};

class AtomicFile {
public:
    // Writes `bytes` to `path` atomically. The caller must look at the result.
    [[nodiscard]] static IoResult Write(const std::string& path, std::string_view bytes);

    // Removes the temporary files that writers of `path` killed mid-write
    // left beside it (only those whose process no longer runs); returns how
    // many. Write does this on its first call for a path in each process.
    static int RemoveStaleTemps(const std::string& path);

    // Reads a whole file; nothing when it does not exist or cannot be read
    // (`error` then says why, empty for a missing file).
    static std::optional<std::string> Read(const std::string& path, std::string* error = nullptr);
};

}  // namespace tumbla
