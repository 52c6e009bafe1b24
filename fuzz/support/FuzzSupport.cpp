/*
 * Gives a fuzz process one temporary folder and the file operations the targets need. Init stores
 * the folder's path in a function-local string that DataDir, ClearDataDir and the exit handler
 * read, so it has to run before them. A folder that cannot be made, or a file that cannot be
 * written or read, aborts the process.
 */
#include "support/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/base/EngineLog.h"
#include "game/foundation/Log.h"

namespace tumbla::fuzz {
namespace fs = std::filesystem;

namespace {

// Empty until Init has made the folder, which is how Init and RemoveDir tell whether there is one.
std::string& Dir() {
    static std::string dir;
    return dir;
}

void RemoveDir() {
    std::error_code ec;
    if (!Dir().empty()) fs::remove_all(Dir(), ec);
}

}  // namespace

void Init() {
    if (!Dir().empty()) return;
    // Memory-backed when the machine has it: the store targets write a file per input.
    std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    std::string pattern = base + "/tumbla-fuzz-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and `pattern` holds the
    // real name afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("tumbla fuzz: mkdtemp");
        std::abort();
    }
    Dir() = pattern + "/";
    setenv("TUMBLA_DATA_DIR", Dir().c_str(), 1);
    // Registered after Dir()'s string was constructed, so at exit the handler runs before that
    // string is destroyed.
    std::atexit(RemoveDir);
    EngineLog::SetSink([](LogSeverity, std::string_view) {});
    Log::logVeskStack = true;  // straight to the engine log, no log file
}

const std::string& DataDir() {
    return Dir();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tumbla fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

std::string ReadSourceFile(const std::string& relativePath) {
    std::ifstream in(std::string(TUMBLA_FUZZ_SOURCE_DIR) + relativePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tumbla fuzz: cannot read %s\n", relativePath.c_str());
        std::abort();
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ClearDataDir() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Dir(), ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace tumbla::fuzz
