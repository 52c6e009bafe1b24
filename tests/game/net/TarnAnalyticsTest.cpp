/*
 * Runs TarnAnalytics and TarnAalyticsLogin against a local CaptureServer and checks the paths,
 * field order and values they post, their waiting and retrying, and the events they send once an
 * answer arrives. Timing tests step the game in frames of 0.1 s, so their limits are counted in
 * frames rather than slept through. A request ends in two steps, arrival at the server and then
 * the completion on the game side, so tests wait for both before they look at recorded events. The
 * account in UserData supplies the ids, which some tests clear to start the retry path.
 */
#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "game/net/AndroidNative.h"
#include "game/net/TarnAalyticsLogin.h"
#include "game/net/TarnAnalytics.h"
#include "game/net/WebRequestHost.h"
#include "game/foundation/Log.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Keeps the order in which the fields were posted, so comparing the result catches a moved field
// as well as a missing or extra one.
std::vector<std::string> Names(const Fields& fields) {
    std::vector<std::string> names;
    for (const auto& f : fields) names.push_back(f.first);
    return names;
}

// Returns the first match. The marker for a missing field differs from an empty string, so a field
// sent with no value can be told from one not sent at all.
std::string Value(const Fields& fields, const std::string& name) {
    for (const auto& f : fields) {
        if (f.first == name) return f.second;
    }
    return "<absent>";
}

class TarnAnalyticsTest : public BackendTest {
protected:
    // The base class is set up first, then the backend address is pointed at the capture server.
    // The account gets fixed ids so that tests can tell a value taken from the account from one
    // passed as an argument.
    void SetUp() override {
        BackendTest::SetUp();
        SetSetting("backend.makerBaseUrl", server.BaseUrl());
        auto account = std::make_shared<Account>();
        account->af_id = "af-1";
        account->idfa = "idfa-1";
        account->user_id = 3;
        UserData::SetAccountInfo(account);
    }

    // Waits for `count` requests to arrive and their completions to run.
    bool WaitForRequests(std::size_t count) {
        // The server counts a request before the game has handled the answer. Waiting for
        // PendingCount to reach 0 as well means that events sent by the completion are already
        // recorded when this returns true.
        return PumpUntil([&] { return server.Count() >= count && WebRequestHost::PendingCount() == 0; });
    }

    // The test framework builds a new fixture for each test, so the request count starts at 0
    // every time.
    CaptureServer server;
};

TEST_F(TarnAnalyticsTest, EveryOperationPostsItsFieldsInOrder) {
    using Names_ = std::vector<std::string>;
    struct Case {
        const char* path;
        std::function<void()> call;
        Names_ names;
    };
    // The order of this table matters, because the checks after the loop pick requests by index.
    // Arguments given as "ignored" do not reach the form: the af_id posted is the account's, which
    // the loop checks.
    const Case cases[] = {
        {"/api/login", [] { TarnAnalytics::UserLogin("ignored", "idfa-1", "3", 100); },
         {"af_id", "bundle_id", "timestamp", "idfa", "user_id", "version"}},
        {"/api/country", [] { TarnAnalytics::GetCountry({}); }, {"af_id", "bundle_id", "timestamp"}},
        {"/api/send_verify", [] { TarnAnalytics::SendVerify("5551234", "1", {}); },
         {"country_code", "bundle_id", "timestamp", "phone"}},
        {"/api/cash_apply", [] { TarnAnalytics::CashApply("5551234", "123456", "1", "1", "a@b.c", {}); },
         {"af_id", "bundle_id", "timestamp", "payment_phone", "payment_email", "country_code", "idfa", "cash_type",
          "verify_code"}},
        {"/api/cash_types", [] { TarnAnalytics::CashType({}); }, {"bundle_id", "timestamp"}},
        {"/api/cash_apply_list", [] { TarnAnalytics::CashHistory({}); }, {"bundle_id", "timestamp", "af_id", "idfa"}},
        {"/api/ad_worth", [] { TarnAnalytics::ADWorth("ignored", "net", "src", 2, 0.5); },
         {"af_id", "bundle_id", "timestamp", "network_id", "ad_source", "type", "revenue"}},
        {"/api/tapjoy_worth", [] { TarnAnalytics::OfferwallWorth("task-1", "wall", 250); },
         {"af_id", "bundle_id", "timestamp", "task_id", "tokens", "source"}},
        {"/api/purchase_worth", [] { TarnAnalytics::PurchaseWorth("ignored", "p1", "pack", 1, 0.99); },
         {"af_id", "bundle_id", "timestamp", "purchase_id", "purchase_name", "type", "revenue"}},
        {"/api/ab_test_tag", [] { TarnAnalytics::ABTestTag(2, "ab_speed", "A", "fast"); },
         {"af_id", "bundle_id", "timestamp", "test_no", "test_name", "test_group", "test_group_name"}},
    };
    // One answer serves all the calls. It carries the worth and task_id that the worth reports
    // read, and the other operations are checked only for what they post.
    server.Answer(200, R"({"status":1,"info":"ok","data":{"worth":"0.5","task_id":"task-1"}})");
    for (const auto& c : cases) {
        // Counting from the current total and waiting for one more request keeps the requests in
        // step with the table, so back() is the one this case made.
        const std::size_t before = server.Count();
        c.call();
        ASSERT_TRUE(WaitForRequests(before + 1)) << c.path;
        const auto r = server.Requests().back();
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(Names(r.fields), c.names) << c.path;
        EXPECT_FALSE(r.hasAuthorization) << c.path;
        if (Value(r.fields, "bundle_id") != "<absent>") {
            EXPECT_EQ(Value(r.fields, "bundle_id"), "org.tumbla.coinpusher");
        }
        // The verify and cash type forms carry no af_id, so the value is compared only where the
        // field exists.
        if (Value(r.fields, "af_id") != "<absent>") {
            EXPECT_EQ(Value(r.fields, "af_id"), "af-1") << c.path;
        }
    }
    const auto all = server.Requests();
    EXPECT_EQ(Value(all[0].fields, "version"), "100");
    // CashApply is given no idfa argument, so this value comes from the account.
    EXPECT_EQ(Value(all[3].fields, "idfa"), "idfa-1");
    EXPECT_EQ(Value(all[3].fields, "verify_code"), "123456");
    // The two revenues are written differently: ad worth posts 0.5 with six decimals, while
    // purchase worth below posts 0.99 as it is.
    EXPECT_EQ(Value(all[6].fields, "revenue"), "0.500000");
    EXPECT_EQ(Value(all[7].fields, "tokens"), "250");
    EXPECT_EQ(Value(all[8].fields, "revenue"), "0.99");
}

TEST_F(TarnAnalyticsTest, AnswersAndFailuresReachTheCompletion) {
    logs.Expect("Response Error: ");
    server.Answer(200, R"({"country":"US"})");
    // An empty optional means the completion has not run yet, which is different from having run
    // with a failure.
    std::optional<std::pair<bool, std::string>> got;
    TarnAnalytics::GetCountry([&](bool ok, const std::string& text) { got.emplace(ok, text); });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, (std::pair<bool, std::string>{true, R"({"country":"US"})"}));

    server.Answer(502, "bad gateway");
    got.reset();
    TarnAnalytics::CashType([&](bool ok, const std::string& text) { got.emplace(ok, text); });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    // On a failed status the completion gets the status as its text, not the body "bad gateway".
    EXPECT_EQ(*got, (std::pair<bool, std::string>{false, "HTTP 502"}));
}

TEST_F(TarnAnalyticsTest, WithoutAnAttributionIdGetCountryRetriesEveryFiveSecondsUntilOneExists) {
    Log::logVeskStack = true;
    logs.Expect("[GetCountry] af_id is empty, delay 5s to retry");
    UserData::AccountInfo()->af_id.clear();
    std::string serviceId;
    // The source captures serviceId by reference, so assigning the variable later acts like an
    // attribution service that finds its id late.
    TarnAnalytics::SetAttributionIdSource([&] { return serviceId; });
    int completions = 0;
    TarnAnalytics::GetCountry([&](bool, const std::string&) { ++completions; });
    // Each comparison adds 0 or 1, so n is the number of matching log lines.
    auto retryLines = [&] {
        int n = 0;
        for (const auto& line : logs.Lines()) n += line.find("[GetCountry] af_id is empty") != std::string::npos;
        return n;
    };
    // Stopping half a second after the third attempt keeps the count clear of rounding in the
    // summed frame times. The next attempt is due at 15 s.
    for (int i = 0; i < 105; ++i) Frame(0.1f);  // 10.5 s
    EXPECT_EQ(retryLines(), 3);  // at 0, 5 and 10 s
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_EQ(completions, 0);

    // The new id is not noticed at once. 10.5 s plus 44 frames of 0.1 s is 14.9 s, just short of
    // the next attempt, so nothing may have been sent by then.
    serviceId = "af-late";
    for (int i = 0; i < 44; ++i) Frame(0.1f);  // 14.9 s: not yet
    EXPECT_EQ(server.Count(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return completions == 1; }));
    ASSERT_EQ(server.Count(), 1u);
    EXPECT_EQ(Value(server.Requests()[0].fields, "af_id"), "af-late");
    // The id found by the retry is also stored in the account, where later reports can read it.
    EXPECT_EQ(UserData::AccountInfo()->af_id, "af-late");
    EXPECT_EQ(retryLines(), 3);
    // 6 s is longer than one retry interval, so a timer left running after the success would show
    // up here as a second completion.
    for (int i = 0; i < 60; ++i) Frame(0.1f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TarnAnalyticsTest, TheLoginReportWaitsForAnAttributionIdAndKeepsItsArguments) {
    Log::logVeskStack = true;
    logs.Expect("[Login] af_id is empty, delay 5s to retry");
    UserData::AccountInfo()->af_id.clear();
    std::string serviceId;
    TarnAnalytics::SetAttributionIdSource([&] { return serviceId; });
    // The idfa and user id differ from the account's "idfa-1" and 3, so the final comparison shows
    // that the retry kept the arguments of the call.
    TarnAnalytics::UserLogin("ignored", "idfa-login", "77", 123);
    for (int i = 0; i < 55; ++i) Frame(0.1f);  // 5.5 s: asked at 0 and 5 s
    EXPECT_EQ(server.Count(), 0u);
    serviceId = "af-now";
    ASSERT_TRUE(WaitForRequests(1));
    const auto fields = server.Requests()[0].fields;
    // The timestamp is copied from the request because it depends on the clock. All other fields,
    // and their order, are compared exactly.
    const Fields expected = {{"af_id", "af-now"},       {"bundle_id", "org.tumbla.coinpusher"},
                             {"timestamp", Value(fields, "timestamp")}, {"idfa", "idfa-login"},
                             {"user_id", "77"},          {"version", "123"}};
    EXPECT_EQ(fields, expected);
    int retries = 0;
    for (const auto& line : logs.Lines()) retries += line.find("[Login] af_id is empty") != std::string::npos;
    // The attempts at 0 and 5 s each log a line. The one at 10 s finds the id and posts instead.
    EXPECT_EQ(retries, 2);
}

TEST_F(TarnAnalyticsTest, AdWorthFillsMissingNamesAndReportsTheWorthToAttribution) {
    server.Answer(200, R"({"status":1,"data":{"worth":"0.0123"}})");
    // Empty names are replaced by placeholder texts, but a missing revenue is posted as an empty
    // value, not as zero.
    TarnAnalytics::ADWorth("ignored", "", "", 1, std::nullopt);
    ASSERT_TRUE(WaitForRequests(1));
    const auto fields = server.Requests()[0].fields;
    EXPECT_EQ(Value(fields, "network_id"), "empty_network_id");
    EXPECT_EQ(Value(fields, "ad_source"), "empty_network_name");
    EXPECT_EQ(Value(fields, "revenue"), "");
    const auto sent = Events("attribution");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "WatchAD_PURCHASE");
    // The worth comes from the server's answer, not from the revenue argument: "0.0123" becomes
    // "0.012300" and fills both price fields.
    const Fields expected = {{"af_content_id", "af-1"},   {"af_content_type", "WatchAD"},
                             {"network_id", "empty_network_id"}, {"ad_source", "empty_network_name"},
                             {"type", "1"},               {"PriceToString", "0.012300"},
                             {"af_revenue", "0.012300"},  {"af_currency", "USD"}};
    EXPECT_EQ(sent[0].values, expected);
    EXPECT_TRUE(Events("analytics").empty());
}

TEST_F(TarnAnalyticsTest, AdWorthSendsNothingOnAFailedRequestAndZeroForAnUnreadableAnswer) {
    logs.Expect("Response Error: ");
    server.Answer(500, "");
    TarnAnalytics::ADWorth("", "n", "s", 1, 1.0);
    ASSERT_TRUE(WaitForRequests(1));
    // A failed request sends no event at all, whereas a 200 with an unreadable body, tested next,
    // still sends one with a worth of "0".
    EXPECT_TRUE(Events("attribution").empty());

    server.Answer(200, "<html>");
    TarnAnalytics::ADWorth("", "n", "s", 1, 1.0);
    ASSERT_TRUE(WaitForRequests(2));
    const auto sent = Events("attribution");
    // The events are not cleared between the two calls, so a size of 1 also confirms that the
    // failed request added nothing later.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Value(sent[0].values, "af_revenue"), "0");
}

TEST_F(TarnAnalyticsTest, OfferwallWorthReportsTaskAndWorthAndAParseFailureFirst) {
    server.Answer(200, R"({"status":1,"data":{"worth":"1.5","task_id":"t-9"}})");
    TarnAnalytics::OfferwallWorth("t-9", "wall", 100);
    ASSERT_TRUE(WaitForRequests(1));
    auto sent = Events("attribution");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "offerwall_event");
    EXPECT_EQ(Value(sent[0].values, "task_id"), "t-9");
    EXPECT_EQ(Value(sent[0].values, "af_revenue"), "1.500000");
    EXPECT_EQ(Value(sent[0].values, "af_content_type"), "Offerwall");

    // Cleared so that the indices below count only the events of the second call.
    events.clear();
    // The body is long on purpose: the error text in the event has to stay within 50 characters,
    // which a short body might not put to the test.
    server.Answer(200, "this answer is not JSON at all, and it goes on for a while");
    TarnAnalytics::OfferwallWorth("", "wall", 100);
    ASSERT_TRUE(WaitForRequests(2));
    ASSERT_EQ(events.size(), 4u);  // the error event to all three services, then the attribution event
    EXPECT_EQ(events[0].name, "tarn_offerwallworth");
    ASSERT_EQ(events[0].values.size(), 1u);
    EXPECT_EQ(events[0].values[0].first, "error");
    EXPECT_LE(events[0].values[0].second.size(), 50u);
    EXPECT_FALSE(events[0].values[0].second.empty());
    // Three copies of the error event fill indices 0 to 2, so the attribution event is at 3. The
    // parse failure does not stop it; it goes out with a worth of "0".
    EXPECT_EQ(events[3].name, "offerwall_event");
    EXPECT_EQ(Value(events[3].values, "af_revenue"), "0");
    EXPECT_EQ(Value(events[3].values, "task_id"), "");
}

TEST_F(TarnAnalyticsTest, PriceToWorthWritesSixDecimalsOfTheFlooredMillionths) {
    logs.Expect("PriceToWorth");
    // The value is scaled to whole millionths and must fit a signed 32-bit number, whose maximum
    // is 2147483647. 2147.48 gives 2147480000 and fits; 2147.484 gives 2147484000, which does not,
    // so the result is the short "0". Half a millionth floors to zero and keeps the six decimals.
    const std::pair<double, const char*> numbers[] = {
        {0, "0.000000"},      {0.0000005, "0.000000"}, {2.5, "2.500000"}, {0.0123, "0.012300"},
        {1.5, "1.500000"},    {2147.48, "2147.480000"}, {2147.484, "0"},   {5000, "0"},
        {-0.25, "-0.250000"},
    };
    for (const auto& [d, text] : numbers) EXPECT_EQ(TarnAnalytics::PriceToWorth(d), text) << d;
    // Blanks around a number are accepted, but text after it is not: " 3 " gives "3.000000" and
    // "0.1x" gives "0". Rejected text gives the same short "0" as a number out of range.
    const std::pair<const char*, const char*> texts[] = {
        {"0.25", "0.250000"}, {" 3 ", "3.000000"}, {"abc", "0"}, {"", "0"}, {"1e9", "0"}, {"0.1x", "0"}};
    for (const auto& [s, text] : texts) EXPECT_EQ(TarnAnalytics::PriceToWorth(std::string(s)), text) << s;
}

TEST_F(TarnAnalyticsTest, TheLoginReportWaitsForTheDeviceRefreshAtMostFourSeconds) {
    NullDeviceInfo device;
    TarnAalyticsLogin login(device);
    // RefreshDeviceInfo is not called in this test, so only the time limit can release the report.
    login.ReadyToLogin();
    for (int i = 0; i < 39; ++i) Frame(0.1f);  // 3.9 s
    EXPECT_EQ(server.Count(), 0u);
    EXPECT_TRUE(login.IsRunning());
    ASSERT_TRUE(WaitForRequests(1));
    const auto fields = server.Requests()[0].fields;
    EXPECT_EQ(server.Requests()[0].path, "/api/login");
    EXPECT_EQ(Value(fields, "user_id"), "3");
    EXPECT_EQ(Value(fields, "version"), std::to_string(AndroidNative::GetVersionCode()));
    // 1.1 s more lets the login object finish, and the count after it shows that the report was
    // sent once only.
    for (int i = 0; i < 11; ++i) Frame(0.1f);
    EXPECT_FALSE(login.IsRunning());
    EXPECT_EQ(server.Count(), 1u);
}

TEST_F(TarnAnalyticsTest, AFinishedDeviceRefreshStartsTheLoginReportOnTheNextFrame) {
    NullDeviceInfo device;
    TarnAalyticsLogin login(device);
    // With this device the refresh is complete as soon as the call returns, so ReadyToLogin starts
    // with nothing left to wait for.
    login.RefreshDeviceInfo();
    EXPECT_TRUE(login.isDeviceInfoRefresh());
    login.ReadyToLogin();
    Frame(0.1f);
    ASSERT_TRUE(PumpUntil([&] { return server.Count() == 1; }, 2.0));
    // Game time below 2 s proves that the report did not wait for the four second limit.
    EXPECT_LT(gameTime, 2.0);
}

}  // namespace
}  // namespace tumbla::test
