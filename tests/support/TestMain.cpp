// Entry point of every test executable. CTest cannot carry several
// environment variables through test discovery, so the defaults each test
// relies on are set here (without overriding what the caller set).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
    setenv("TUMBLA_DATA_DIR", TUMBLA_TEST_DATA_DIR, 0);
    setenv("TUMBLA_ASSET_DIR", TUMBLA_TEST_ASSET_DIR, 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TZ", "UTC", 0);
    // Never the user's own desktop: tests that want a message bus start one.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
