#include "game/state/AttributeFile.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "game/foundation/Log.h"
#include "game/core/GameClock.h"
#include "game/state/AttributeCodec.h"
#include "game/state/SaveEnvelope.h"

namespace tumbla {
namespace fs = std::filesystem;

AttributeFile::AttributeFile(std::string p) : path(std::move(p)) {}

std::string AttributeFile::EncodeFile(const AttrDic& dic) {
    return SaveEnvelope::Frame(AttributeCodec::Encode(dic));
}

std::optional<AttrDic> AttributeFile::DecodeFile(std::string_view bytes, std::string* why) {
    std::string_view payload;
    const FrameCheck check = SaveEnvelope::Unframe(bytes, payload);
    if (check != FrameCheck::Ok) {
        if (why) *why = SaveEnvelope::Describe(check);
        return std::nullopt;
    }
    auto dic = AttributeCodec::Decode(payload);
    if (!dic && why) *why = "payload does not decode";
    return dic;
}

StoreLoadResult AttributeFile::Load() {
    StoreLoadResult result;
    std::string readError;
    const auto bytes = AtomicFile::Read(path, &readError);
    std::string why;
    if (bytes && !bytes->empty()) {
        if (auto dic = DecodeFile(*bytes, &why)) {
            mainKnownGood = true;
            result.dic = std::move(*dic);
            result.status = StoreLoadStatus::Loaded;
            return result;
        }
    } else if (!readError.empty()) {
        // There but unreadable: treated as damaged, so that the next save
        // does not silently replace it.
        why = readError;
    } else {
        // Missing, or empty as on a first run. An empty file beside a good
        // previous generation, though, is a save cut to nothing.
        const auto backupBytes = AtomicFile::Read(BackupPath());
        if (!bytes || !backupBytes || backupBytes->empty() || !DecodeFile(*backupBytes)) {
            // Nothing worth keeping as the previous generation: the backup stays as it is.
            mainKnownGood = false;
            result.status = StoreLoadStatus::NewStore;
            return result;
        }
        why = "empty file";
    }

    mainKnownGood = false;
    result.quarantinedPath = Quarantine();
    std::string backupWhy = "no backup";
    const auto backupBytes = AtomicFile::Read(BackupPath());
    if (backupBytes && !backupBytes->empty()) {
        if (auto dic = DecodeFile(*backupBytes, &backupWhy)) {
            result.dic = std::move(*dic);
            result.status = StoreLoadStatus::RecoveredFromBackup;
        } else {
            backupWhy = "backup also unusable: " + backupWhy;
        }
    }
    if (result.status == StoreLoadStatus::RecoveredFromBackup) {
        // Put the good copy back in place now: should the process die before
        // its next save, the following start must not find the file missing.
        if (IoResult r = AtomicFile::Write(path, *backupBytes); r) {
            mainKnownGood = true;
        } else {
            Log::W("ConfigSystem", "{0}",
                   fmt::format("cannot restore {} from its backup: {}", path, r.error));
        }
    } else {
        result.status = StoreLoadStatus::RecoveredEmpty;
    }
    Log::E("ConfigSystem", "{0}", fmt::format(
        "save file {} is damaged ({}); kept as {}; using {}", path, why,
        result.quarantinedPath.empty() ? "(could not move it)" : result.quarantinedPath,
        result.status == StoreLoadStatus::RecoveredFromBackup ? "the previous save"
                                                              : "an empty store (" + backupWhy + ")"));
    return result;
}

std::string AttributeFile::Quarantine() {
    const int64_t secs = (GameClock::UtcNowTicks() - GameClock::UnixEpochTicks) / GameClock::TicksPerSecond;
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        std::string target = path + ".corrupt-" + stamp + (n ? fmt::format("-{}", n) : "");
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
        if (ec) {
            Log::W("ConfigSystem", "{0}", fmt::format("cannot move {} aside: {}", path, ec.message()));
            return "";
        }
        return target;
    }
    return "";
}

void AttributeFile::RotateBackup() {
    std::error_code ec;
    if (!mainKnownGood) {
        // Not ours (first save of the process without a load): only a file that checks out may replace the
        // backup.
        const auto bytes = AtomicFile::Read(path);
        if (!bytes || bytes->empty() || !DecodeFile(*bytes)) return;
    }
    const std::string tmp = BackupPath() + ".tmp";
    fs::remove(tmp, ec);
    fs::create_hard_link(path, tmp, ec);
    if (!ec) {
        fs::rename(tmp, BackupPath(), ec);
        if (!ec) return;
    }
    // No hard links here: copy instead.
    if (const auto bytes = AtomicFile::Read(path)) {
        if (IoResult r = AtomicFile::Write(BackupPath(), *bytes); !r) {
            Log::W("ConfigSystem", "{0}", fmt::format("cannot keep backup {}: {}", BackupPath(), r.error));
        }
    }
}

IoResult AttributeFile::Save(const AttrDic& dic) {
    const std::string bytes = EncodeFile(dic);
    RotateBackup();
    IoResult r = AtomicFile::Write(path, bytes);
    mainKnownGood = r.ok;
    if (!r) Log::E("ConfigSystem", "{0}", fmt::format("cannot save {}: {}", path, r.error));
    return r;
}

}  // namespace tumbla
