/*
 * Stamps the player's store and the server's store with one number, writes them in turn, and at
 * start brings two files that disagree back to a number they share. Write takes its inputs from a
 * static State filled by SetBoardCapture and SetServerStore, and passes each file result through
 * Report. Reconcile works on the files alone: Read collects the numbers of both generations, and
 * PutBack moves a file to the chosen one. It has to run before the stores are loaded, or they
 * would hold the contents it replaces.
 */
#include "game/state/SaveCheckpoint.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/AttributeFile.h"
#include "game/state/ConfigSystem.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "SaveCheckpoint";

struct State {
    std::function<void()> capture;
    std::string serverPath;
    std::function<ConfigData*()> serverData;
    bool serverBehind = false;  // the last server write failed after the player's succeeded
    bool failureShown = false;  // the player was told; again only after a success
};

State& S() {
    static State state;
    return state;
}

// Passes the result through unchanged so that callers can return it directly. A failure is logged
// each time, but the toast waits for failureShown, which Write clears after a full success.
IoResult Report(const std::string& path, IoResult r) {
    if (r) return r;
    Log::E(kTag, "{0}", fmt::format("progress not saved to {}: {}; kept in memory, written at the next save",
                                    path, r.error));
    if (!S().failureShown) {
        S().failureShown = true;
        Util::ShowContent("Your progress could not be saved. It will be saved again shortly.");
    }
    return r;
}

// The checkpoints a file offers: its own and its previous generation's. A
// missing file, or a missing previous generation, is the empty store of
// checkpoint 0 (before the first save).
struct Generations {
    std::optional<std::string> mainBytes, backupBytes;
    bool damaged = false;  // there but unreadable: the file layer's business
    int64_t main = 0;
    std::optional<int64_t> backup;  // nothing: no previous generation (checkpoint 0)
};

// A missing or empty main file keeps number 0 and is not damaged; only bytes that are present and
// fail to decode set the flag.
Generations Read(const std::string& path) {
    Generations g;
    AttributeFile file(path);
    g.mainBytes = AtomicFile::Read(path);
    if (g.mainBytes && !g.mainBytes->empty()) {
        if (auto dic = AttributeFile::DecodeFile(*g.mainBytes)) {
            g.main = SaveCheckpoint::NumberOf(*dic);
        } else {
            g.damaged = true;
        }
    }
    g.backupBytes = AtomicFile::Read(file.BackupPath());
    if (g.backupBytes && !g.backupBytes->empty())
        if (auto dic = AttributeFile::DecodeFile(*g.backupBytes)) g.backup = SaveCheckpoint::NumberOf(*dic);
    return g;
}

// Returns true only when the file on disk was changed. Expects `number` to be the file's main
// number, its backup number, or 0 when it has no backup.
bool PutBack(const std::string& path, const Generations& g, int64_t number) {
    if (g.main == number) return false;
    std::error_code ec;
    // An empty optional equals no number, so a file without a backup takes the else branch even
    // for 0. A backup that itself carries 0 is restored here.
    if (g.backup == number) {
        if (g.mainBytes && !g.mainBytes->empty()) (void)AtomicFile::Write(path + ".unpaired", *g.mainBytes);
        if (IoResult r = AtomicFile::Write(path, *g.backupBytes); !r) {
            Log::E(kTag, "{0}", fmt::format("cannot put {} back to checkpoint {}: {}", path, number, r.error));
            return false;
        }
    } else {
        // Back to before the first save: the file goes aside.
        std::filesystem::rename(path, path + ".unpaired", ec);
        if (ec) {
            Log::E(kTag, "{0}", fmt::format("cannot put {} aside: {}", path, ec.message()));
            return false;
        }
    }
    Log::W(kTag, "{0}", fmt::format("{} put back to checkpoint {} (a save was cut between its files)", path, number));
    return true;
}

}  // namespace

int64_t SaveCheckpoint::NumberOf(const AttrDic& dic) {
    auto it = dic.find(kCheckpointKey);
    if (it == dic.end()) return 0;
    // The stamp must be stored as int64_t; a value of another type reads as 0, like a missing one.
    if (const auto* n = std::get_if<int64_t>(&it->second)) return *n;
    return 0;
}

void SaveCheckpoint::SetBoardCapture(std::function<void()> capture) { S().capture = std::move(capture); }

void SaveCheckpoint::SetServerStore(std::string path, std::function<ConfigData*()> data) {
    // Tests `data` before the next line moves it away. Without data the path is cleared too.
    S().serverPath = data ? std::move(path) : std::string();
    S().serverData = std::move(data);
    S().serverBehind = false;
}

IoResult SaveCheckpoint::Write() {
    State& s = S();
    if (s.capture) s.capture();
    ConfigData& player = UserData::Config();
    ConfigData* server = s.serverData ? s.serverData() : nullptr;
    // With no server store the number stays as loaded. With one, both stores get the larger number
    // plus one: player 7 and server 6 give 8.
    int64_t number = NumberOf(player.attrDic);
    if (server) {
        number = std::max(number, NumberOf(server->attrDic)) + 1;
        server->attrDic[kCheckpointKey] = number;
    }
    player.attrDic[kCheckpointKey] = number;

    const std::string playerPath = ConfigSystem::url();
    auto writePlayer = [&] { return Report(playerPath, ConfigSystem::SerializeObject(player)); };
    auto writeServer = [&] { return Report(s.serverPath, ConfigSystem::SerializeObject(s.serverPath, *server)); };
    IoResult r;
    // Example: the disk holds player 5 (backup 4) and server 4 (backup 3), and 6 is due. Server
    // first gives server 6 with backup 4, so a kill at that point still leaves 4 in common. Player
    // first would leave 6 and 5 against 4 and 3, with nothing shared.
    if (server && s.serverBehind) {
        // The player's file is one checkpoint ahead on disk: catch the server's up first.
        if (r = writeServer(); !r) return r;
        s.serverBehind = false;
        if (r = writePlayer(); !r) return r;
    } else {
        // A failed player write leaves both files as they were: one checkpoint.
        if (r = writePlayer(); !r) return r;
        if (server) {
            if (r = writeServer(); !r) {
                s.serverBehind = true;
                return r;
            }
        }
    }
    s.failureShown = false;
    return r;
}

bool SaveCheckpoint::Reconcile(const std::string& playerPath, const std::string& serverPath) {
    const Generations player = Read(playerPath);
    const Generations server = Read(serverPath);
    // Damaged files are left for AttributeFile::Load to set aside and recover, and equal numbers
    // need no work.
    if (player.damaged || server.damaged || player.main == server.main) return false;
    // The newest number both files have, in either generation.
    const std::set<int64_t> offered = {player.main, player.backup.value_or(0)};
    std::optional<int64_t> common;
    // Player 5 with backup 4 and server 4 with backup 3 settle on 4. A first save cut after the
    // player's file offers 1 and 0 against 0, so 0 wins and the player's file is moved aside.
    for (const int64_t n : {server.main, server.backup.value_or(0)})
        if (offered.count(n) && (!common || n > *common)) common = n;
    if (!common) {
        Log::W(kTag, "{0}", fmt::format("{} (checkpoint {}) and {} (checkpoint {}) share no checkpoint; both kept",
                                        playerPath, player.main, serverPath, server.main));
        return false;
    }
    // Two separate statements, because a direct || would skip the server's file once the player's
    // had changed.
    const bool a = PutBack(playerPath, player, *common);
    const bool b = PutBack(serverPath, server, *common);
    return a || b;
}

void SaveCheckpoint::ResetForTests() { S() = State{}; }

}  // namespace tumbla
