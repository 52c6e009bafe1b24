/*
 * Forwards preference calls to one shared Preferences object, created when it is first needed.
 * Reads and writes fetch it through Store, which holds a mutex just long enough to find or open
 * the instance; that mutex guards the pointer, not the reads and writes made afterwards.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <memory>
#include <mutex>

#include "engine/base/Paths.h"

namespace tumbla {
namespace {

std::mutex& InstanceMutex() {
    static std::mutex m;
    return m;
}

std::unique_ptr<Preferences>& Instance() {
    static std::unique_ptr<Preferences> instance;
    return instance;
}

}  // namespace

// The reference outlives the lock, so it must not be kept across OpenAt or Reset, which destroy
// the object.
Preferences& PlayerPrefs::Store() {
    std::lock_guard lock(InstanceMutex());
    auto& instance = Instance();
    // Open falls back to a memory store instead of returning null, so the dereference below has an
    // object.
    if (!instance) instance = Preferences::Open(Paths::DataPath() + kFileName);
    return *instance;
}

void PlayerPrefs::OpenAt(const std::string& path) {
    std::lock_guard lock(InstanceMutex());
    // Closes the old store before the new one opens, so the two never overlap, even on the same
    // path.
    Instance().reset();
    Instance() = Preferences::Open(path);
}

void PlayerPrefs::Reset() {
    std::lock_guard lock(InstanceMutex());
    Instance().reset();
}

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Store().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Store().GetString(key, defaultValue);
}
bool PlayerPrefs::SetInt(std::string_view key, std::int32_t value) {
    return Store().SetInt(key, value);
}
bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    return Store().SetFloat(key, value);
}
bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    return Store().SetString(key, value);
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
bool PlayerPrefs::DeleteKey(std::string_view key) {
    return Store().DeleteKey(key);
}
bool PlayerPrefs::DeleteAll() {
    return Store().DeleteAll();
}
void PlayerPrefs::Save() {
    Store().Save();
}

}  // namespace tumbla
