// Desktop notifications against a message bus of the test's own: a
// dbus-daemon on a temporary socket with a stand-in notification server.
#include <gtest/gtest.h>

#include <chrono>

#include "PrivateBus.h"
#include "services/notify/DesktopNotifier.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Every test in this fixture gets its own daemon and socket, so calls recorded in one cannot be
// counted in another.
class DesktopNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus = std::make_unique<test::PrivateBus>(dir.Path());
        // Skipping in SetUp keeps the test body from running, so the tests can use the address
        // without checking it.
        if (bus->Address().empty()) GTEST_SKIP() << "no dbus-daemon on this machine";
    }
    // Declared before the bus and therefore destroyed after it: the daemon is stopped while the
    // folder with its socket still exists.
    test::TempDir dir;
    std::unique_ptr<test::PrivateBus> bus;
};

TEST_F(DesktopNotifierTest, OneNotificationIsOneNotifyCallWithItsTitleAndBody) {
    ASSERT_TRUE(bus->StartNotificationServer());
    DesktopNotifier notifier(bus->Address());
    notifier.Notify("New tokens here!", "New tokens has arrived, $777 is waiting!");
    notifier.Flush();
    // The server records calls on its own thread, so the test waits for the count before it reads
    // the list.
    ASSERT_TRUE(bus->WaitForCalls(1, 5.0));
    const auto calls = bus->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].appName, "Tumbla");
    EXPECT_EQ(calls[0].summary, "New tokens here!");
    EXPECT_EQ(calls[0].body, "New tokens has arrived, $777 is waiting!");
    EXPECT_EQ(notifier.Delivered(), 1);
    EXPECT_EQ(notifier.Failed(), 0);

    // The connection is kept: a second notification is a second call.
    notifier.Notify("Lucky Tumbla", "$1 lucky money for you as our celebration!");
    notifier.Flush();
    ASSERT_TRUE(bus->WaitForCalls(2, 5.0));
    // Calls are appended in the order they arrive, so the second notification is at index 1.
    EXPECT_EQ(bus->Calls()[1].summary, "Lucky Tumbla");
}

// The bus itself is up, but nobody has taken the notification service's name on it, so the one
// call counts as failed and not as delivered.
TEST_F(DesktopNotifierTest, ABusWithoutANotificationServerFailsVisiblyAndQuickly) {
    DesktopNotifier notifier(bus->Address());
    const auto start = std::chrono::steady_clock::now();
    notifier.Notify("Title", "Body");
    notifier.Flush();
    // The measured time spans both Notify and Flush, so a long wait for a reply in either would
    // break the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(notifier.Delivered(), 0);
    EXPECT_EQ(notifier.Failed(), 1);
}

// Uses no fixture because it needs no daemon, so it runs even where the tests above are skipped.
// An empty address counts the notification as logged; an address where nothing listens counts it
// as failed.
TEST(DesktopNotifier, WithoutABusANotificationIsOnlyLoggedAndAMissingSocketFails) {
    test::TempDir dir;
    {
        DesktopNotifier none("");
        EXPECT_FALSE(none.HasBus());
        none.Notify("Title", "Body");
        none.Flush();
        EXPECT_EQ(none.Logged(), 1);
        EXPECT_EQ(none.Failed(), 0);
    }
    DesktopNotifier gone("unix:path=" + (dir.Path() / "no-bus-here").string());
    gone.Notify("Title", "Body");
    gone.Flush();
    EXPECT_EQ(gone.Failed(), 1);
    EXPECT_EQ(gone.Delivered(), 0);
}

}  // namespace
}  // namespace tumbla
