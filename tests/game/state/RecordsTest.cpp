// Account, counter and version records.
#include <gtest/gtest.h>

#include <cmath>

#include "StateTestSupport.h"
#include "game/state/Account.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/state/VersionInfo.h"

namespace tumbla {
namespace {

using RecordsTest = test::StateTest;

// Missing parts count as 0, so "1.0" equals "1.0.0" and "" equals "0". A part that is not a number
// is also 0: "1.a.5" is read as 1.0.5 and beats 1.0.4. "2" sorts below "10", which a text
// comparison would reverse.
TEST(VersionInfo, VersionCompareReadsDottedPartsAsIntegers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1.0.10", "1.0.4", 1}, {"1.0", "1.0.0", 0},   {"1.a.5", "1.0.4", 1}, {"1.0.3", "1.0.4", -1},
        {"2", "10", -1},        {"1.2.3", "1.2.3", 0}, {"", "0", 0},          {"0.0.0", "1.0.4", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionInfo::VersionCompare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
    // The whole part must be a number; leading digits are not salvaged.
    EXPECT_EQ(VersionInfo::coverStringToInt("12x"), 0);
    EXPECT_EQ(VersionInfo::coverStringToInt("-3"), -3);
}

TEST_F(RecordsTest, CheckValueRedrawsOnlyCapsOutsideTheirRange) {
    // The replacement caps are random, so one draw would prove little about the range.
    for (int i = 0; i < 50; ++i) {
        CounterInfo c;
        c.coinLimit = 98.5f;
        c.amazionLimit = 50;
        c.CheckValue();
        EXPECT_GE(c.coinLimit, 94.0f);
        EXPECT_LE(c.coinLimit, 97.99f);
        // Caps are drawn in whole hundredths. A float cannot hold most of them exactly, hence the
        // tolerance.
        const float hundredths = c.coinLimit * 100.0f;
        EXPECT_NEAR(hundredths, std::round(hundredths), 1e-2);
        EXPECT_GE(c.amazionLimit, 46);
        EXPECT_LE(c.amazionLimit, 48);
    }
    CounterInfo kept;
    kept.coinLimit = 96.2f;
    kept.amazionLimit = 47;
    kept.CheckValue();
    EXPECT_FLOAT_EQ(kept.coinLimit, 96.2f);
    EXPECT_EQ(kept.amazionLimit, 47);
    EXPECT_TRUE(CounterInfo::Create().enableFlyBuff);
}

TEST_F(RecordsTest, ALoadedCounterRecordIsCheckedOnLoad) {
    auto stored = std::make_shared<CounterInfo>();
    stored->coinLimit = 98.5f;
    UserData::SetAttr(Attr::CounterInfo, stored);
    // Reading the record through UserData runs the check. A redrawn cap is at most 97.99, so below
    // 98 means the stored 98.5 was replaced.
    EXPECT_LT(UserData::CounterInfo()->coinLimit, 98.0f);
}

// Both conditions are needed: 1.0.3 with 5 tokens loses the buff, 1.0.3 with none keeps it, and
// 1.0.4 with 5 keeps it because the limit itself is not "before". A record at 0.0.0 counts as
// older.
TEST_F(RecordsTest, UpgradesFromBefore104WithTokensLoseTheFlyBuff) {
    struct Case {
        const char* oldVersion;
        int32_t tokens;
        bool flyBuff;
    } cases[] = {{"1.0.3", 5, false}, {"1.0.3", 0, true}, {"1.0.4", 5, true}, {"0.0.0", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldVersion);
        // Without this, the buff lost in the first case would still be off in the second, which
        // expects it on.
        UserData::ResetForTests();
        UserData::SetToken(c.tokens);
        UserData::VersionInfo()->versionName = c.oldVersion;
        // Tokens and the old version must be set before this call, which judges by them and then
        // overwrites the version.
        UserData::VersionInfo()->Refresh("1.1.0", 11);
        EXPECT_EQ(UserData::CounterInfo()->enableFlyBuff, c.flyBuff);
        EXPECT_EQ(UserData::VersionInfo()->versionName, "1.1.0");
        EXPECT_EQ(UserData::VersionInfo()->versionCode, 11);
    }
    EXPECT_TRUE(logs.Contains("lastVersion: 0.0.0, currentVersion: 1.1.0"));
}

// Keeps the advertising id callback in pending so a test decides when it fires. With async off it
// returns false and drops the callback, meaning no answer will come.
struct FakeDevice : IDeviceInfo {
    bool async = true;
    int requests = 0;
    std::function<void(std::string)> pending;
    std::string MacAddress() override { return "aa:bb:cc:dd:ee:ff"; }
    std::string Imei() override { return "imei-1"; }
    std::string AndroidId() override { return "android-1"; }
    std::string Model() override { return "Desk 1"; }
    std::string AttributionId() override { return ""; }
    bool RequestAdvertisingId(std::function<void(std::string)> done) override {
        ++requests;
        if (!async) return false;
        pending = std::move(done);
        return true;
    }
};

TEST_F(RecordsTest, RefreshFillsEmptyFieldsAndFinishesOnceWhenTheAdIdArrives) {
    Account account;
    FakeDevice device;
    int finished = 0;
    account.Refresh(device, [&] { ++finished; });
    EXPECT_EQ(account.udid.size(), 36u);
    // Index 14 follows eight digits, a hyphen, four digits and a hyphen; in a UUID it holds the
    // version, 4 for a random one.
    EXPECT_EQ(account.udid[14], '4');
    EXPECT_EQ(account.mac, "aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(account.model, "Desk 1");
    EXPECT_EQ(finished, 0);
    device.pending("ad-id");
    EXPECT_EQ(account.idfa, "ad-id");
    EXPECT_EQ(finished, 1);

    // Everything known: finishes at once, asks nothing, changes nothing.
    const Account before = account;
    account.Refresh(device, [&] { ++finished; });
    EXPECT_EQ(finished, 2);
    // Still 1 from the first Refresh: a known idfa is not requested again.
    EXPECT_EQ(device.requests, 1);
    EXPECT_EQ(account, before);
}

TEST_F(RecordsTest, TheStoredRecordSurvivesUntilTheAdIdArrives) {
    FakeDevice device;
    int finished = 0;
    std::weak_ptr<Account> watch;
    {
        auto account = std::make_shared<Account>();
        watch = account;
        // This overload takes the shared_ptr, and the pending callback keeps a share of it. That
        // is what lets the answer arrive safely after the owner has let go.
        Account::Refresh(account, device, [&] { ++finished; });
    }  // the owner replaced its record meanwhile
    ASSERT_FALSE(watch.expired());
    device.pending("ad-id");
    EXPECT_EQ(watch.lock()->idfa, "ad-id");
    EXPECT_EQ(finished, 1);
    // The callback holds the last reference, so clearing it must free the account; otherwise
    // something else would be keeping it alive.
    device.pending = nullptr;
    EXPECT_TRUE(watch.expired());
}

TEST_F(RecordsTest, RefreshFinishesAtOnceWhenNoAdIdRequestCanStart) {
    Account account;
    FakeDevice device;
    device.async = false;
    int finished = 0;
    // When the device returns false, Refresh has to call the finish callback itself, or the caller
    // would wait for an id that never comes.
    account.Refresh(device, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(account.idfa.empty());
}

}  // namespace
}  // namespace tumbla
