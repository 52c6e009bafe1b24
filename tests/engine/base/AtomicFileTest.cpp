/*
 * Tests the file layer on real files, each test in its own temporary directory. A write goes
 * through a temporary named after the target plus ".tmp.", a process id and a counter, and it also
 * clears temporaries whose writer is gone. The tests check what stays on disk, then how a missing
 * file differs from a failed write.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/base/AtomicFile.h"
#include "engine/base/Paths.h"
#include "support/TestSupport.h"

namespace tumbla {

TEST(AtomicFile, WriteReplacesContentAndLeavesNoTemporaryFiles) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "save").string();
    ASSERT_TRUE(AtomicFile::Write(path, "first version, longer than the second"));
    ASSERT_TRUE(AtomicFile::Write(path, "second"));
    EXPECT_EQ(AtomicFile::Read(path).value(), "second");
    int files = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, 1);
}

TEST(AtomicFile, TemporariesOfDeadWritersAreRemovedOthersKept) {
    test::TempDir dir;
    const std::string path = (dir.Path() / "save").string();
    // A process id that is surely gone: a child that has exited and been reaped.
    pid_t dead = ::fork();
    // _exit skips the exit handlers and buffered output inherited from the parent, so the child
    // cannot act as a second test runner.
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadTemp = path + ".tmp." + std::to_string(dead) + ".0";
    const std::string liveTemp = path + ".tmp." + std::to_string(::getppid()) + ".3";
    const std::string otherFile = path + ".tmp.notapid.1";
    // "saves.tmp." begins like "save" but belongs to another target, so matching on the bare file
    // name would delete it.
    const std::string otherName = (dir.Path() / "saves.tmp.").string() + std::to_string(dead) + ".0";
    for (const std::string& f : {deadTemp, liveTemp, otherFile, otherName}) ASSERT_TRUE(AtomicFile::Write(f, "x"));

    ASSERT_TRUE(AtomicFile::Write(path, "new"));
    EXPECT_FALSE(std::filesystem::exists(deadTemp)) << "left by a killed writer";
    EXPECT_TRUE(std::filesystem::exists(liveTemp)) << "its writer still runs";
    EXPECT_TRUE(std::filesystem::exists(otherFile));
    EXPECT_TRUE(std::filesystem::exists(otherName)) << "another file's name";
    // Nothing is left to remove, because the Write above already swept the dead writer's file.
    EXPECT_EQ(AtomicFile::RemoveStaleTemps(path), 0);
}

TEST(AtomicFile, ReadOfMissingFileIsNothingWithoutError) {
    test::TempDir dir;
    // Starts non-empty, so the check below proves that Read clears it.
    std::string error = "x";
    EXPECT_FALSE(AtomicFile::Read((dir.Path() / "absent").string(), &error).has_value());
    EXPECT_TRUE(error.empty());
}

TEST(AtomicFile, WriteIntoMissingFolderFailsWithReason) {
    test::TempDir dir;
    IoResult r = AtomicFile::Write((dir.Path() / "no" / "such" / "file").string(), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("open"), std::string::npos);
}

TEST(Paths, DataPathFollowsOverrideAndEndsWithSlash) {
    test::TempDir dir;
    EXPECT_EQ(Paths::DataPath(), dir.DataPath());
}

}  // namespace tumbla
