#pragma once
// Reads and writes attribute stores as save files in the data folder. The
// player's store is "config"; any other store (the local server's
// "serverConfig") passes its own path to the path overloads.
//
// Main thread only. Writes are synchronous (see AttributeFile for the
// crash-safety and recovery rules).

#include <map>
#include <memory>
#include <string>

#include "engine/base/AtomicFile.h"
#include "game/state/AttrValue.h"
#include "game/state/AttributeFile.h"

namespace tumbla {

// One persisted attribute store.
struct ConfigData {
    AttrDic attrDic;
};

class ConfigSystem {
public:
    // Path of the player file: the data folder + "config".
    static std::string url();

    // Creates the data folder when missing (the file itself appears at the first save).
    static void Init();

    [[nodiscard]] static IoResult SerializeObject(const ConfigData& obj);
    // The stored ConfigData; nullptr when there is none yet (no file, an empty
    // file, or a damaged file with no usable backup - the last case is logged).
    static std::unique_ptr<ConfigData> DeserializeObject();

    [[nodiscard]] static IoResult SerializeObject(const std::string& path, const ConfigData& obj);
    static std::unique_ptr<ConfigData> DeserializeObject(const std::string& path);

    // How the last DeserializeObject of `path` went.
    static StoreLoadStatus LastLoadStatus(const std::string& path);

    // Forgets the per-path file objects (tests).
    static void ResetForTests();

private:
    static AttributeFile& GetBinaryFormatter(const std::string& path);
};

}  // namespace tumbla
