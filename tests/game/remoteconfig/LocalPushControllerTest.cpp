#include <gtest/gtest.h>

#include <algorithm>

#include "engine/prefs/PlayerPrefs.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/GlobalData.h"
#include "game/localserver/ShadowServerData.h"
#include "game/remoteconfig/LocalPushController.h"
#include "net/BackendTestSupport.h"

namespace tumbla::test {
namespace {

// The notification plug-in as the controller calls it.
struct RecordingNotifications : ILocalNotifications {
    struct Sent {
        int32_t id;
        double delay;
        std::string title;
    };
    std::vector<Sent> sent;
    std::vector<int32_t> cancelled;
    std::vector<std::string> order;  // "send 101", "cancel 200", ...
    void SendNotification(int32_t id, double delaySeconds, const std::string& title, const std::string&,
                          const NotificationStyle&) override {
        sent.push_back({id, delaySeconds, title});
        order.push_back("send " + std::to_string(id));
    }
    void CancelNotification(int32_t id) override {
        cancelled.push_back(id);
        order.push_back("cancel " + std::to_string(id));
    }
    // Sorted, so the cases compare which reminders were sent without depending on the order of
    // sending.
    std::vector<int32_t> SentIds() const {
        std::vector<int32_t> ids;
        for (const auto& s : sent) ids.push_back(s.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Both ends are included: Range(200, 204) holds five ids.
std::vector<int32_t> Range(int32_t from, int32_t to) {
    std::vector<int32_t> ids;
    for (int32_t i = from; i <= to; ++i) ids.push_back(i);
    return ids;
}

// Appends without sorting, so the lower ids have to come first for a match with SentIds.
std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class LocalPushControllerTest : public BackendTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, with this fixture's own resets in
        // between.
        BackendTest::SetUp();
        LocalPushController::ResetForTests();
        GlobalData::ResetForTests();
        SetSetting("backend.configBaseUrl", server.BaseUrl() + "/config/");
    }
    void TearDown() override {
        LocalPushController::ResetForTests();
        GlobalData::ResetForTests();
        BackendTest::TearDown();
    }
    void At(int hour, int minute = 0) {
        // Pins the clock in local time; it stays there until the next call, so the expected delays
        // can be exact.
        GameClock::SetNowForTests(DateTime(2026, 12, 23, hour, minute, 0, 0, DateTimeKind::Local).Ticks());
    }
    RecordingNotifications plugin;
    CaptureServer server;
};

TEST_F(LocalPushControllerTest, AtElevenTheRemindersStartAtNoonAndTheDollarRemindersFollowTheLimit) {
    At(11);
    ShadowServerData::SetCoin(100);
    LocalPushController push(plugin);
    push.StartCheckPush();

    const auto all = Join(Join(Range(101, 115), {}), Range(200, 204));
    ASSERT_GE(plugin.order.size(), all.size());
    // The first 20 calls must be the cancels, 101 to 115 and then 200 to 204, so that no old
    // reminder survives and no new one is cancelled right after being sent.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(plugin.order[i], "cancel " + std::to_string(all[i]));
    // The ids run through three times a day, 10:00, 12:00 and 21:00, over five days. At 11:00 the
    // first slot, 101, has passed and is left out.
    EXPECT_EQ(plugin.SentIds(), Join(Range(102, 115), Range(200, 204)));
    auto delayOf = [&](int32_t id) {
        for (const auto& s : plugin.sent)
            if (s.id == id) return s.delay;
        // No expected delay is negative, so -1 marks an id that was not sent.
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(delayOf(102), 3600.0);                 // 12:00 today
    EXPECT_DOUBLE_EQ(delayOf(103), 10 * 3600.0);            // 21:00 today
    EXPECT_DOUBLE_EQ(delayOf(104), 23 * 3600.0);            // 10:00 tomorrow
    // The last id is the 21:00 slot of the fifth day: four days plus the 10 hours from 11:00 to
    // 21:00.
    EXPECT_DOUBLE_EQ(delayOf(115), 4 * 86400.0 + 10 * 3600.0);
    // The second group counts whole days from now, one for 200 up to five for 204.
    EXPECT_DOUBLE_EQ(delayOf(200), 86400.0);
    EXPECT_DOUBLE_EQ(delayOf(204), 5 * 86400.0);
    EXPECT_EQ(plugin.sent[0].title, "New tokens here!") << "the built-in texts";
    EXPECT_TRUE(push.IsPushOfflineCoin());

    // Below the limit a dollar change keeps them; at the limit they go, once.
    plugin.cancelled.clear();
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    EXPECT_TRUE(plugin.cancelled.empty());
    ShadowServerData::SetCoin(9500);
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    EXPECT_EQ(plugin.cancelled, Range(200, 204));
    EXPECT_FALSE(push.IsPushOfflineCoin());
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    // Still five and not ten: once withdrawn, the reminders are not cancelled again by later
    // changes.
    EXPECT_EQ(plugin.cancelled.size(), 5u);
}

TEST_F(LocalPushControllerTest, EmptyListsScheduleNothingOfTheirKind) {
    struct Case {
        const char* stored;
        int hour;
        int32_t coin;
        std::vector<int32_t> ids;
    } const cases[] = {
        {R"({"token_pushs": [], "reward_pushs": [{"title": "r"}]})", 11, 100, Range(200, 204)},
        {R"({"token_pushs": [{"content": "c"}], "reward_pushs": []})", 11, 100, Range(102, 115)},
        {R"({"token_pushs": [{"content": "c"}], "reward_pushs": [{}]})", 22, 100, Range(104, 115)},
        {R"({"token_pushs": [{"title": "t"}]})", 9, 9500, Range(101, 115)},
    };
    for (const auto& c : cases) {
        // The reset comes before the stored text is written, so the controller reads that text
        // afresh instead of keeping the previous case's record.
        LocalPushController::ResetForTests();
        PlayerPrefs::SetString(LocalPushController::kPrefKey, c.stored);
        At(c.hour);
        ShadowServerData::SetCoin(c.coin);
        RecordingNotifications fresh;
        LocalPushController push(fresh);
        push.StartCheckPush();
        EXPECT_EQ(fresh.SentIds(), c.ids) << c.stored;
    }
}

TEST_F(LocalPushControllerTest, TheCountrysFileIsAskedTwiceThenTheGeneralFile) {
    logs.Expect("Response Error");
    struct Case {
        const char* country;
        std::vector<std::string> paths;
    } const cases[] = {
        {"BR", {"/config/push-br.json", "/config/push-br.json", "/config/push.json"}},
        {"US", {"/config/push.json", "/config/push.json", "/config/push.json"}},
        {"", {"/config/push.json", "/config/push.json", "/config/push.json"}},
    };
    server.Answer(404, "missing");
    for (const auto& c : cases) {
        GlobalData::country = c.country;
        const size_t before = server.Count();
        LocalPushController::FetchPushMsg(3);
        ASSERT_TRUE(PumpUntil([&] { return server.Count() >= before + 3; })) << c.country;
        // The extra frames give a fourth request time to show up before the count is checked for
        // exactly three.
        for (int i = 0; i < 20; ++i) Frame();
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 3);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(requests[before + i].path, c.paths[i]) << c.country << i;
    }
    EXPECT_EQ(LocalPushController::pushItems().GetRandomTokenPush().title, "New tokens here!");
}

TEST_F(LocalPushControllerTest, AFetchedTextIsStoredEvenWhenItDoesNotParseAndTheNextStartKeepsTheDefault) {
    logs.Expect("parse error");
    GlobalData::country = "US";
    // The double space and the line break are there to be tidied: the stored text has single
    // spaces and no line break.
    server.Answer(200, "{\"token_pushs\": [{\"title\":  \"Hi\",\n \"content\": \"there\"}]}");
    LocalPushController::FetchPushMsg(3);
    ASSERT_TRUE(PumpUntil([] { return PlayerPrefs::HasKey(LocalPushController::kPrefKey); }));
    EXPECT_EQ(PlayerPrefs::GetString(LocalPushController::kPrefKey),
              "{\"token_pushs\": [{\"title\": \"Hi\", \"content\": \"there\"}]}");
    EXPECT_EQ(LocalPushController::pushItems().GetRandomTokenPush().title, "Hi");
    EXPECT_FALSE(LocalPushController::pushItems().reward_pushs) << "the fetched record replaces the whole default";

    server.Answer(200, "{\"token_pushs\": [{\"title\":\n");
    const size_t before = server.Count();
    LocalPushController::FetchPushMsg(3);
    ASSERT_TRUE(PumpUntil([&] {
        return PlayerPrefs::GetString(LocalPushController::kPrefKey) == "{\"token_pushs\": [{\"title\":";
    }));
    for (int i = 0; i < 20; ++i) Frame();
    // Three tries were allowed but one is used, because the request itself succeeded.
    EXPECT_EQ(server.Count(), before + 1) << "a text that does not parse is not retried";
    EXPECT_EQ(LocalPushController::pushItems().GetRandomTokenPush().title, "Hi") << "in force until the next start";

    // Dropping the record in memory forces a read of the stored broken text; that fails to parse,
    // so the defaults return for both kinds.
    LocalPushController::ResetForTests();  // the next start
    EXPECT_EQ(LocalPushController::pushItems().GetRandomTokenPush().title, "New tokens here!");
    EXPECT_EQ(LocalPushController::pushItems().GetRandomRewardPush().title, "Lucky Tumbla");
}

}  // namespace
}  // namespace tumbla::test
