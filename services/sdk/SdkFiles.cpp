/*
 * Reads and replaces whole JSON objects, appends log lines, and makes ids and timestamps for the
 * other SDK classes. File failures come back as false or an empty optional, not as exceptions, so
 * callers can carry on without the file.
 */
#include "services/sdk/SdkFiles.h"

#include <chrono>
#include <cstdio>
#include <mutex>


#include "engine/base/AtomicFile.h"
#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"
#include "engine/base/Random.h"
#include "engine/crypto/Crypto.h"
#include "engine/settings/Settings.h"

namespace tumbla::sdkfiles {

std::string DataFile(const std::string& name) {
    return Paths::DataPath() + name;
}

bool AppendJsonLine(const std::string& path, const nlohmann::json& line) {
    static std::mutex mutex;
    // Invalid UTF-8 is replaced instead of throwing, and a compact dump escapes line breaks inside
    // strings, so one entry stays one line.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // One lock serves every path, which keeps lines from different threads whole.
    std::lock_guard lock(mutex);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) {
        EngineLog::Write(LogSeverity::Warning, "[SdkFiles] cannot append to " + path);
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closing flushes the buffer, so a write error may show only here. It comes first in the
    // expression so the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

std::optional<nlohmann::json> ReadJsonObject(const std::string& path) {
    std::string error;
    std::optional<std::string> text = AtomicFile::Read(path, &error);
    if (!text) {
        if (!error.empty()) EngineLog::Write(LogSeverity::Warning, "[SdkFiles] cannot read " + path + ": " + error);
        return std::nullopt;
    }
    std::optional<nlohmann::json> json = ParseJsonLimited(*text, &error, 16);
    // Valid JSON that is an array or a number is turned away too, so callers can look up keys.
    if (!json || !json->is_object()) {
        EngineLog::Write(LogSeverity::Warning, "[SdkFiles] " + path + " is not a JSON object; ignored");
        return std::nullopt;
    }
    return json;
}

bool WriteJsonObject(const std::string& path, const nlohmann::json& value) {
    IoResult r = AtomicFile::Write(path, value.dump(2));
    if (!r) EngineLog::Write(LogSeverity::Warning, "[SdkFiles] cannot write " + path + ": " + r.error);
    return r.ok;
}

std::string NewUuidV4() {
    std::optional<std::string> bytes = Crypto::RandomBytes(16);
    if (!bytes || bytes->size() != 16) {
        EngineLog::Write(LogSeverity::Error, "[SdkFiles] the system random source failed; id made from the clock");
        // Static, so ids made in the same clock tick continue one sequence instead of starting
        // from the same seed.
        static SeededRandom fallback;
        std::string b(16, '\0');
        for (char& c : b) c = static_cast<char>(fallback.Next(256));
        bytes = std::move(b);
    }
    std::string& b = *bytes;
    // Only the high bits change: byte 6 of 0xAB becomes 0x4B, and byte 8 of 0xFF becomes 0xBF.
    b[6] = static_cast<char>((static_cast<unsigned char>(b[6]) & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<char>((static_cast<unsigned char>(b[8]) & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string hex = Crypto::ToHex(b);
    // The 32 digits are cut 8-4-4-4-12; four dashes make 36 characters.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20, 12);
}

long long UnixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tumbla::sdkfiles
