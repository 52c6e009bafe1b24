#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BackendTestSupport.h"
#include "game/net/AndroidNative.h"
#include "game/net/TarnAnalytics.h"
#include "game/localserver/WebWithdrawUtil.h"
#include "game/localserver/ShadowServerData.h"
#include "services/device/OsDevice.h"
#include "services/sdk/DeviceInfoService.h"
#include "services/sdk/SdkFiles.h"

namespace tumbla::test {
namespace {

class DeviceBridgeTest : public BackendTest {
protected:
    // The path overrides are static, so without this reset the next test would still look inside
    // this test's folder.
    void TearDown() override {
        OsDevice::ResetForTests();
        BackendTest::TearDown();
    }
    // An ofstream does not create folders, so the parents are made first. The stream is a
    // temporary that closes at the end of its statement, so the file is complete when the caller
    // reads it.
    void Write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
};

TEST_F(DeviceBridgeTest, ANetworkExistsOnlyWhenAnInterfaceOtherThanLoopbackIsUpWithAnAddress) {
    using I = OsDevice::Interface;
    // After the name, the flags read: up, running, loopback, has an address. Only an entry with
    // true, true, false, true counts as a network.
    struct Case {
        const char* name;
        std::vector<I> interfaces;
        int32_t state;
    } const cases[] = {
        {"no interfaces", {}, 0},
        {"loopback only", {{"lo", true, true, true, true}}, 0},
        {"cable unplugged", {{"lo", true, true, true, true}, {"eth0", true, false, false, true}}, 0},
        {"down", {{"eth0", false, false, false, true}}, 0},
        {"up without an address", {{"wlan0", true, true, false, false}}, 0},
        {"connected", {{"lo", true, true, true, true}, {"eth0", true, true, false, true}}, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(OsDevice::NetworkStateOf(c.interfaces), c.state) << c.name;
    // This machine has at least a loopback, so the lookup itself works.
    const int32_t state = AndroidHelper::getNetworkState();
    // Both answers are accepted because the result depends on the machine the test runs on.
    EXPECT_TRUE(state == 0 || state == 1);
    EXPECT_TRUE(OsDevice::Interfaces().has_value());
}

TEST_F(DeviceBridgeTest, HardwareAddressSkipsLoopbackAndZeroAddressesInNameOrder) {
    // One folder per interface, each holding an address file. Here dummy0 sorts before eth0, so
    // only the skipping of zero addresses keeps it from winning, and wlan0 is written before eth0,
    // so creation order cannot produce the expected answer.
    const auto net = dir.Path() / "net";
    Write(net / "lo" / "address", "00:00:00:00:00:00\n");
    Write(net / "dummy0" / "address", "00:00:00:00:00:00\n");
    Write(net / "wlan0" / "address", "aa:bb:cc:dd:ee:02\n");
    Write(net / "eth0" / "address", "aa:bb:cc:dd:ee:01\n");
    Write(dir.Path() / "machine-id", "0123456789abcdef0123456789abcdef\n");
    OsDevice::SetPathsForTests((dir.Path() / "machine-id").string(), net.string());
    EXPECT_EQ(AndroidNative::GetMacAddress(), "aa:bb:cc:dd:ee:01");

    // With neither path present the answer is an empty string, not an error.
    OsDevice::SetPathsForTests((dir.Path() / "none").string(), (dir.Path() / "none").string());
    EXPECT_EQ(AndroidNative::GetMacAddress(), "");
}

// Saved accounts and the backends' device records hold this id: every
// caller gets the same value, and the same value on every start.
TEST_F(DeviceBridgeTest, TheDeviceHasOneIdStableAcrossRestarts) {
    Write(dir.Path() / "machine-id", "0123456789abcdef0123456789abcdef\n");
    OsDevice::SetMachineIdPathForTests((dir.Path() / "machine-id").string());
    const std::string id = AndroidNative::GetAndroidId();
    EXPECT_EQ(id, "e0094cf5ec3fc98b") << "the id of a given machine never changes between versions";
    EXPECT_EQ(DeviceInfoService::AndroidId(), id) << "the SDK side and the native bridge agree";
    EXPECT_EQ(id.find("0123456789abcdef"), std::string::npos) << "the machine id is not passed on";

    // Without a machine id: a kept secret, the same id after a restart
    // (every call reads the kept file again).
    OsDevice::SetMachineIdPathForTests((dir.Path() / "none").string());
    const std::string kept = AndroidNative::GetAndroidId();
    EXPECT_EQ(kept.size(), 16u);
    EXPECT_EQ(kept.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(kept, id);
    EXPECT_EQ(AndroidNative::GetAndroidId(), kept);
    EXPECT_EQ(DeviceInfoService::AndroidId(), kept);
    // The secret lives in the data folder, not in the process.
    const std::string keptFile = sdkfiles::DataFile(DeviceInfoService::kStateFile);
    ASSERT_TRUE(std::filesystem::exists(keptFile));
    // With the file gone a new secret has to be made. An id held in memory would come back
    // unchanged and fail the check below.
    std::filesystem::remove(keptFile);
    EXPECT_NE(AndroidNative::GetAndroidId(), kept);
}

TEST_F(DeviceBridgeTest, TheBridgeAnswersWhatADesktopHas) {
    EXPECT_GT(AndroidNative::GetVersionCode(), 0);
    EXPECT_EQ(AndroidNative::GetIMEI(), "");
    // 36 characters is the usual text form of a UUID: 32 hex digits and 4 hyphens. The next line
    // shows that each call makes a new one, so callers must keep the value if they need it twice.
    EXPECT_EQ(AndroidNative::GetUUID().size(), 36u);
    EXPECT_NE(AndroidNative::GetUUID(), AndroidNative::GetUUID());
}

}  // namespace
}  // namespace tumbla::test

namespace tumbla::test {
namespace {

class WebWithdrawUtilTest : public BackendTest {};

TEST_F(WebWithdrawUtilTest, TheCashPageCarriesTheLocalServersBalances) {
    ShadowServerData::SetCoin(1250);  // hundredths of a dollar
    ShadowServerData::SetToken(500);
    ShadowServerData::SetAmazonCard(3);
    // The 1250 hundredths appear as 12.5, with no trailing zero, while the token and card counts
    // appear unchanged.
    EXPECT_EQ(WebWithdrawUtil::PageAddress(),
              "http://127.0.0.1:48620/cash?useDollar=12.5&useCoin=500&useAmazon=3&needDollar=100&needCoin=1000000"
              "&needAmazon=50");
}

}  // namespace
}  // namespace tumbla::test
