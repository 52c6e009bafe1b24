/*
 * Checks the device identity that OsDeviceInfo gives an Account, using a temporary machine-id
 * file. Most fields are filled during Refresh, but the advertising id comes later through a posted
 * callback. The fixture collects such callbacks in a locked queue, and the test runs them by
 * draining it, which makes the moment of arrival visible. Without a post function there is no
 * later step, and Refresh finishes before it returns.
 */
#include "game/state/OsDeviceInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "StateTestSupport.h"
#include "services/sdk/DeviceInfoService.h"

namespace tumbla {
namespace {

class OsDeviceInfoTest : public test::StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        std::ofstream(dir.Path() / "machine-id") << "0123456789abcdef0123456789abcdef\n";
        DeviceInfoService::SetMachineIdPathForTests((dir.Path() / "machine-id").string());
    }
    void TearDown() override {
        // The path is static state, so it must not go on pointing into this test's folder.
        DeviceInfoService::SetMachineIdPathForTests("/etc/machine-id");
        StateTest::TearDown();
    }
    // Stands in for the main-thread queue: callbacks wait here until drained.
    MainThreadPost Post() {
        // The function captures the fixture and locks its mutex, so it may be called from another
        // thread but not after the fixture is gone.
        return [this](std::function<void()> fn) {
            std::lock_guard lock(mutex);
            queued.push_back(std::move(fn));
        };
    }
    // Returns true after the first non-empty batch without waiting for more, and false if nothing
    // arrives in time. Callbacks run after the lock is released, so one that posts again does not
    // deadlock on the mutex.
    bool DrainWithin(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::vector<std::function<void()>> now;
            {
                std::lock_guard lock(mutex);
                now.swap(queued);
            }
            for (auto& fn : now) fn();
            if (!now.empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    std::mutex mutex;
    std::vector<std::function<void()>> queued;
};

// True for an empty string and false for upper-case digits, so callers check the length
// separately.
bool IsHex(const std::string& s) {
    return s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(OsDeviceInfoTest, RefreshRecordsTheOsIdentityAndTheAdIdArrivesOnTheMainThreadLater) {
    auto account = std::make_shared<Account>();
    int finished = 0;
    {
        OsDeviceInfo device(Post(), [] { return std::string("attr-7"); });
        Account::Refresh(account, device, [&] { ++finished; });
        EXPECT_EQ(account->android_id.size(), 16u);
        EXPECT_TRUE(IsHex(account->android_id));
        EXPECT_EQ(account->android_id.find("0123456789"), std::string::npos) << "the raw machine id must not leak";
        EXPECT_EQ(account->imei, "");
        EXPECT_FALSE(account->model.empty());
        EXPECT_EQ(account->af_id, "attr-7");
        EXPECT_EQ(account->os, "Android");
        // A machine may report no address. Otherwise six two-digit groups and five separators make
        // 17 characters.
        if (!account->mac.empty()) {
            EXPECT_EQ(account->mac.size(), 17u);
        }
        EXPECT_EQ(account->idfa, "");
        // The id may already be queued by now, but it cannot reach the account until the queue is
        // drained on this thread.
        EXPECT_EQ(finished, 0);
        ASSERT_TRUE(DrainWithin(std::chrono::seconds(5)));
    }
    // 32 digits and four hyphens, the usual UUID text form.
    EXPECT_EQ(account->idfa.size(), 36u);
    EXPECT_EQ(finished, 1);

    // Same machine, new record: the same android id and ad id.
    Account again;
    // With no attribution function, af_id stays empty instead of failing.
    OsDeviceInfo device(Post(), nullptr);
    again.Refresh(device, [] {});
    ASSERT_TRUE(DrainWithin(std::chrono::seconds(5)));
    EXPECT_EQ(again.android_id, account->android_id);
    EXPECT_EQ(again.idfa, account->idfa);
    EXPECT_EQ(again.af_id, "");
}

TEST_F(OsDeviceInfoTest, WithoutAWayBackToTheMainThreadRefreshFinishesAtOnce) {
    Account account;
    OsDeviceInfo device(nullptr, nullptr);
    int finished = 0;
    account.Refresh(device, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(account.idfa, "");
}

}  // namespace
}  // namespace tumbla
