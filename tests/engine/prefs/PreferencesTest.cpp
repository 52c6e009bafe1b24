/*
 * Checks that stored preferences keep their values and kinds across reopening, process exit,
 * SIGKILL and a damaged file. The Preferences tests open a store at a path inside a temporary
 * folder, write, and read back through the same or a second store. The PlayerPrefs tests go
 * through the static facade, which holds one store for the whole process; they call Reset before
 * use so that it opens for the current data folder, and again at the end so that a later test
 * doesn't inherit it.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "engine/base/AtomicFile.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/Preferences.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

std::string StorePath(const test::TempDir& dir) {
    return (dir.Path() / "prefs.sqlite3").string();
}

}  // namespace

TEST(Preferences, ValuesSurviveClosingAndReopening) {
    test::TempDir dir;
    {
        auto prefs = Preferences::Open(StorePath(dir));
        EXPECT_TRUE(prefs->SetInt("isFirstSetup", 1));
        EXPECT_TRUE(prefs->SetFloat("music_volume", 0.25f));
        EXPECT_TRUE(prefs->SetString("CashServerURL", "http://127.0.0.1:9/api"));
        EXPECT_TRUE(prefs->SetInt("overwritten", 1));
        // The same key changes kind from int to string; the later write must replace the earlier
        // value completely.
        EXPECT_TRUE(prefs->SetString("overwritten", "now a string"));
        EXPECT_TRUE(prefs->SetString("gone", "x"));
        EXPECT_TRUE(prefs->DeleteKey("gone"));
    }
    // The inner scope has destroyed the first store by now, so these reads come from the file and
    // not from anything it held in memory.
    auto prefs = Preferences::Open(StorePath(dir));
    EXPECT_EQ(prefs->GetInt("isFirstSetup"), 1);
    EXPECT_FLOAT_EQ(prefs->GetFloat("music_volume"), 0.25f);
    EXPECT_EQ(prefs->GetString("CashServerURL"), "http://127.0.0.1:9/api");
    EXPECT_EQ(prefs->GetString("overwritten"), "now a string");
    EXPECT_FALSE(prefs->HasKey("gone"));
    EXPECT_TRUE(prefs->DeleteAll());
    EXPECT_FALSE(prefs->HasKey("isFirstSetup"));
}

TEST(Preferences, MissingKeyOrOtherKindAnswersTheDefault) {
    test::TempDir dir;
    auto prefs = Preferences::Open(StorePath(dir));
    EXPECT_EQ(prefs->GetInt("absent", 7), 7);
    EXPECT_FLOAT_EQ(prefs->GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(prefs->GetString("absent", "fallback"), "fallback");
    // Kinds are never converted: the string "12" is not parsed as an int, and the int 12 is not
    // given out as a float or a string. HasKey still answers true, whatever the kind.
    ASSERT_TRUE(prefs->SetString("text", "12"));
    ASSERT_TRUE(prefs->SetInt("number", 12));
    EXPECT_EQ(prefs->GetInt("text", -1), -1);
    EXPECT_FLOAT_EQ(prefs->GetFloat("number", -1.0f), -1.0f);
    EXPECT_EQ(prefs->GetString("number", "d"), "d");
    EXPECT_TRUE(prefs->HasKey("number"));
}

TEST(Preferences, KeysAndValuesAreStoredLiterallyNeverAsSql) {
    test::TempDir dir;
    auto prefs = Preferences::Open(StorePath(dir));
    // If this text were pasted into a statement, its quote would end the literal after "x" and the
    // rest would run as SQL. Reading it back whole, with no key "x" present, shows that it was
    // bound as data.
    const std::string hostile = "x'); DROP TABLE prefs; --";
    // The length of 3 keeps the NUL and the "b" behind it; a store that treated values as C
    // strings would return just "a".
    const std::string withNul("a\0b", 3);
    ASSERT_TRUE(prefs->SetString(hostile, hostile));
    ASSERT_TRUE(prefs->SetString("nul", withNul));
    ASSERT_TRUE(prefs->SetString("", "empty key"));
    ASSERT_TRUE(prefs->SetInt("extremes", INT32_MIN));
    EXPECT_EQ(prefs->GetString(hostile), hostile);
    EXPECT_EQ(prefs->GetString("nul"), withNul);
    EXPECT_EQ(prefs->GetString(""), "empty key");
    EXPECT_EQ(prefs->GetInt("extremes"), INT32_MIN);
    EXPECT_FALSE(prefs->HasKey("x"));
}

// The values are read back by a new process: one that quit normally, and one
// killed right after the write returned, without any cleanup or destructor.
TEST(Preferences, WritesSurviveAProcessRestartEvenAfterSigkill) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "SIGKILL" : "normal exit");
        test::TempDir dir;
        const std::string path = StorePath(dir);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto prefs = Preferences::Open(path);
            const bool ok = prefs->SetString("push_items", "written before the end") &&
                            prefs->SetInt("n", 42) && prefs->SetFloat("f", 0.5f);
            // gtest failures in a forked child don't reach the parent's results, so a failed write
            // is reported through exit code 3, which the parent's status checks turn into a
            // failure.
            if (!ok) _exit(3);
            // SIGKILL can't be caught, so neither the reset below nor any other cleanup runs; the
            // values must already be durable when the setters return.
            if (killed) ::kill(::getpid(), SIGKILL);
            // _exit skips the destructors of local objects, so the store is closed by hand to
            // stand for a normal end.
            prefs.reset();
            _exit(0);
        }
        int status = 0;
        // Waiting first makes sure the child is gone before the parent opens the same file.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (killed) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_EQ(WEXITSTATUS(status), 0);
        }
        auto prefs = Preferences::Open(path);
        EXPECT_EQ(prefs->GetString("push_items"), "written before the end");
        EXPECT_EQ(prefs->GetInt("n"), 42);
        EXPECT_FLOAT_EQ(prefs->GetFloat("f"), 0.5f);
    }
}

TEST(Preferences, GarbageFileIsMovedAsideAndAFreshStoreStarts) {
    test::TempDir dir;
    const std::string path = StorePath(dir);
    // 4096 bytes of one letter have no valid SQLite header, so the file can't be opened as a
    // database.
    const std::string garbage(4096, 'G');
    ASSERT_TRUE(AtomicFile::Write(path, garbage));
    test::LogCapture log;
    log.Expect("was unreadable");
    auto prefs = Preferences::Open(path);
    EXPECT_EQ(prefs->Path(), path);
    EXPECT_TRUE(log.Contains("moved it to"));
    EXPECT_TRUE(prefs->SetInt("after", 1));
    EXPECT_EQ(prefs->GetInt("after"), 1);

    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests for a prefix. Names containing "-wal" are passed over
        // because a write-ahead log may be moved along with the store, and just the main file is
        // expected to hold the garbage.
        if (name.rfind("prefs.sqlite3.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos) {
            ++kept;
            EXPECT_EQ(AtomicFile::Read(entry.path().string()).value(), garbage);
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST(Preferences, AKeyIndexThatDisagreesWithTheRowsCountsAsDamage) {
    test::TempDir dir;
    const std::string path = StorePath(dir);
    {
        auto prefs = Preferences::Open(path);
        ASSERT_TRUE(prefs->SetString("EquipmentCode", "old"));
        ASSERT_TRUE(prefs->SetInt("other", 1));
    }
    // The key's copy in the index (the last one in the file) changed by one letter.
    std::string bytes = AtomicFile::Read(path).value();
    const size_t at = bytes.rfind("EquipmentCode");
    ASSERT_NE(at, std::string::npos);
    // If the first and last match were the same, the key would be in the file once, and the edit
    // below would not create a disagreement between row and index.
    ASSERT_NE(bytes.find("EquipmentCode"), at) << "expected the key in the rows and in the index";
    // Offset 5 is the "m", so the index copy becomes "EquipXentCode". The length stays the same,
    // which leaves the page layout intact and makes the mismatch the sole damage.
    bytes[at + 5] = 'X';
    ASSERT_TRUE(AtomicFile::Write(path, bytes));

    test::LogCapture log;
    log.Expect("was unreadable");
    auto prefs = Preferences::Open(path);
    EXPECT_TRUE(log.Contains("moved it to"));
    ASSERT_TRUE(prefs->SetString("EquipmentCode", "new"));
    EXPECT_EQ(prefs->GetString("EquipmentCode"), "new");
}

TEST(Preferences, UnopenableLocationFallsBackToMemoryWithAnError) {
    test::TempDir dir;
    test::LogCapture log;
    log.Expect("cannot open store");
    // The parent folder doesn't exist, so the file can't be created. An empty Path() is how a
    // caller can tell that the values live in memory and will be lost.
    auto prefs = Preferences::Open((dir.Path() / "missing-folder" / "prefs.sqlite3").string());
    EXPECT_TRUE(prefs->Path().empty());
    EXPECT_TRUE(prefs->SetInt("k", 3));
    EXPECT_EQ(prefs->GetInt("k"), 3);
}

TEST(PlayerPrefs, FacadeUsesTheDataFolderAndReopensAfterReset) {
    test::TempDir dir;
    PlayerPrefs::Reset();
    ASSERT_TRUE(PlayerPrefs::SetString("EquipmentCode", "abc"));
    EXPECT_EQ(PlayerPrefs::Store().Path(), dir.DataPath() + PlayerPrefs::kFileName);
    PlayerPrefs::Save();
    // Reset drops the open store, so the next read has to open the file again and find the value
    // there.
    PlayerPrefs::Reset();
    EXPECT_EQ(PlayerPrefs::GetString("EquipmentCode"), "abc");

    PlayerPrefs::OpenAt((dir.Path() / "other.sqlite3").string());
    // The facade now points at a different, new file, so a key saved in the data folder must not
    // be visible.
    EXPECT_FALSE(PlayerPrefs::HasKey("EquipmentCode"));
    PlayerPrefs::Reset();
}

TEST(PlayerPrefs, TheDataFolderIsMadeOnFirstUseForTheOwnerOnly) {
    test::TempDir dir;
    // Two folder levels are missing, so creating the last one alone would not be enough.
    const std::filesystem::path folder = dir.Path() / "fresh" / "tumbla2";
    ASSERT_EQ(setenv("TUMBLA_DATA_DIR", folder.c_str(), 1), 0);
    PlayerPrefs::Reset();
    ASSERT_TRUE(PlayerPrefs::SetInt("isFirstSetup", 1));
    EXPECT_TRUE(std::filesystem::exists(folder / PlayerPrefs::kFileName));
    const auto perms = std::filesystem::status(folder).permissions();
    // Masking with perms::all leaves the nine read, write and execute bits; they must be 0700,
    // with nothing for group or others.
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    PlayerPrefs::Reset();
    ASSERT_EQ(setenv("TUMBLA_DATA_DIR", dir.Path().c_str(), 1), 0);  // TempDir restores the rest
}

}  // namespace tumbla
