#pragma once
// The process-wide preferences facade the game uses, over one `Preferences`
// instance. The store opens on first use at Paths::DataPath() +
// "prefs.sqlite3". Tests point it elsewhere with OpenAt() and drop it with
// Reset() (the next call then reopens the default file).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/Preferences.h"

namespace tumbla {

class PlayerPrefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool SetInt(std::string_view key, std::int32_t value);
    static bool SetFloat(std::string_view key, float value);
    static bool SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();
    static void Save();

    // The instance behind the facade (opened on demand).
    static Preferences& Store();
    // Replaces the instance with a store at `path`.
    static void OpenAt(const std::string& path);
    // Closes the instance; the next call opens the default file again.
    static void Reset();
};

}  // namespace tumbla
