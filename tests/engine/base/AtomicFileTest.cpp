#include <gtest/gtest.h>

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

TEST(AtomicFile, ReadOfMissingFileIsNothingWithoutError) {
    test::TempDir dir;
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
