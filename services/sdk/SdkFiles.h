#pragma once
// Small file helpers shared by the SDK stand-ins: their files live in the
// data folder, event logs are JSON lines, ids are made once and kept.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tumbla::sdkfiles {

// Paths::DataPath() + name.
std::string DataFile(const std::string& name);

// Appends one compact JSON line to `path` (created when missing). Safe from
// any thread. False, logged, when the file cannot be written.
bool AppendJsonLine(const std::string& path, const nlohmann::json& line);

// The JSON object stored in `path`; nothing when it is missing or unreadable
// (a damaged file is logged).
std::optional<nlohmann::json> ReadJsonObject(const std::string& path);
// Replaces `path` atomically with `value`. False, logged, on failure.
bool WriteJsonObject(const std::string& path, const nlohmann::json& value);

// A random version-4 UUID in its 36-character text form, from the
// operating system's CSPRNG (a clock-seeded generator, logged, if that fails).
std::string NewUuidV4();

// Whole milliseconds since 1970-01-01 UTC.
long long UnixMillis();

}  // namespace tumbla::sdkfiles
