#pragma once
// What every fuzz target shares: a private data folder, a silent log and
// small file helpers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tumbla::fuzz {

// Once per process, from LLVMFuzzerInitialize: points TUMBLA_DATA_DIR at a
// fresh folder (removed at exit) and sends every log line to a sink that
// drops it. Log lines are still formatted, so formatting of hostile text
// is exercised too.
void Init();

// The process's data folder, ending in '/'.
const std::string& DataDir();

// Writes `bytes` to `path` (replacing it); aborts when that fails, since a
// target that cannot set up its input tests nothing.
void WriteFile(const std::string& path, std::string_view bytes);

// A file of the source tree ("assets/settings/default.json"); aborts when missing.
std::string ReadSourceFile(const std::string& relativePath);

// Removes everything in the data folder (what a previous input left).
void ClearDataDir();

inline std::string_view AsView(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace tumbla::fuzz
