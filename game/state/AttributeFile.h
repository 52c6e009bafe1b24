#pragma once
// One attribute store's save file, with crash-safe writes and recovery.
//
// Write: the payload is framed (SaveEnvelope) and written with
// AtomicFile::Write, so a crash leaves either the old or the new file. Before
// each write the current file, when it is known to be good, becomes the
// previous generation "<file>.bak" (a hard link, so it costs no copy).
//
// Load: a missing file is a new store, and so is an empty one unless a good
// backup lies beside it (then the empty file is a save cut to nothing). A
// file that fails its frame or payload check, cannot be read, or is empty
// beside a good backup is renamed aside to "<file>.corrupt-<UTC time>" (never
// deleted), an error line is logged, and the backup is used when it checks
// out (and is copied back in place at once), else an empty store.
//
// Any store can use this: the player's "config" and the local server's
// "serverConfig" differ only in the path.

#include <string>

#include "engine/base/AtomicFile.h"
#include "game/state/AttrValue.h"

namespace tumbla {

enum class StoreLoadStatus {
    Loaded,               // the file checked out
    NewStore,             // no file, or an empty one
    RecoveredFromBackup,  // the file was damaged and kept aside; the backup was used
    RecoveredEmpty,       // the file was damaged and kept aside; no usable backup
};

struct StoreLoadResult {
    AttrDic dic;
    StoreLoadStatus status = StoreLoadStatus::NewStore;
    std::string quarantinedPath;  // where a damaged file was moved, else empty
};

class AttributeFile {
public:
    explicit AttributeFile(std::string path);

    const std::string& Path() const { return path; }
    std::string BackupPath() const { return path + ".bak"; }

    StoreLoadResult Load();
    [[nodiscard]] IoResult Save(const AttrDic& dic);

    // Frame + encode / check + decode, without touching the disk.
    static std::string EncodeFile(const AttrDic& dic);
    // Nothing when the bytes fail the frame or payload check; `why` says which.
    static std::optional<AttrDic> DecodeFile(std::string_view bytes, std::string* why = nullptr);

private:
    void RotateBackup();
    std::string Quarantine();

    std::string path;
    bool mainKnownGood = false;  // the file on disk is one we loaded or wrote
};

}  // namespace tumbla
