/*
 * Loads and saves attribute dictionaries through one AttributeFile per path, kept in a static map.
 * The overloads without a path take url() and join the path overloads, which get their file object
 * from GetBinaryFormatter. A load also leaves its status in the map entry, where LastLoadStatus
 * finds it.
 */
#include "game/state/ConfigSystem.h"

#include "engine/base/Paths.h"

namespace tumbla {
namespace {

struct FileEntry {
    std::unique_ptr<AttributeFile> file;
    StoreLoadStatus lastStatus = StoreLoadStatus::NewStore;
};

std::map<std::string, FileEntry>& Bfs() {
    static std::map<std::string, FileEntry> bfs;
    return bfs;
}

}  // namespace

std::string ConfigSystem::url() {
    return Paths::DataPath() + "config";
}

void ConfigSystem::Init() {
    (void)Paths::DataPath();
}

AttributeFile& ConfigSystem::GetBinaryFormatter(const std::string& path) {
    auto& entry = Bfs()[path];
    // Created once and reused, because the object remembers between calls whether the file on disk
    // is known to be good, which a later save needs for its backup step.
    if (!entry.file) entry.file = std::make_unique<AttributeFile>(path);
    return *entry.file;
}

IoResult ConfigSystem::SerializeObject(const ConfigData& obj) {
    return SerializeObject(url(), obj);
}

std::unique_ptr<ConfigData> ConfigSystem::DeserializeObject() {
    return DeserializeObject(url());
}

IoResult ConfigSystem::SerializeObject(const std::string& path, const ConfigData& obj) {
    return GetBinaryFormatter(path).Save(obj.attrDic);
}

std::unique_ptr<ConfigData> ConfigSystem::DeserializeObject(const std::string& path) {
    StoreLoadResult r = GetBinaryFormatter(path).Load();
    Bfs()[path].lastStatus = r.status;
    if (r.status == StoreLoadStatus::NewStore || r.status == StoreLoadStatus::RecoveredEmpty) return nullptr;
    auto data = std::make_unique<ConfigData>();
    data->attrDic = std::move(r.dic);
    return data;
}

StoreLoadStatus ConfigSystem::LastLoadStatus(const std::string& path) {
    auto it = Bfs().find(path);
    // A path that was never loaded, or only saved, answers NewStore.
    return it == Bfs().end() ? StoreLoadStatus::NewStore : it->second.lastStatus;
}

void ConfigSystem::ResetForTests() {
    Bfs().clear();
}

}  // namespace tumbla
