// Entry point of every test executable. CTest cannot carry several
// environment variables through test discovery, so the defaults each test
// relies on are set here (without overriding what the caller set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tumbla::test {
// The program's own scratch folder and the built assets, written by the build
// for each test program.
extern const char* const kTestDataDir;
extern const char* const kTestAssetDir;
}  // namespace tumbla::test

int main(int argc, char** argv) {
    setenv("TUMBLA_DATA_DIR", tumbla::test::kTestDataDir, 0);
    setenv("TUMBLA_ASSET_DIR", tumbla::test::kTestAssetDir, 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TZ", "UTC", 0);
    // Never the user's own desktop: tests that want a message bus start one.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
