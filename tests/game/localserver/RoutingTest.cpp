/*
 * Checks how CashServerHelper's remote operations leave the game and how their answers come back.
 * With a fake backend installed, an operation is recorded as a path and a JSON body, and its
 * answer reaches the completion during the call, so the tests read results on the next line. With
 * no backend the failure comes one frame later. The last test reads records straight from JSON,
 * without the facade.
 */
#include "ServerTestSupport.h"
#include "game/net/CashServerHelper.h"

namespace tumbla::test {
namespace {

class RoutingTest : public ServerTest {};

TEST_F(RoutingTest, RemoteOperationsPostTheirPathAndFieldsInOrder) {
    auto remote = std::make_shared<FakeRemoteBackend>();
    ServerBackends::SetRemoteBackend(remote);
    FBUserInfo fb;
    fb.id = "fb-77";
    UserInfoRecord old;
    old.user_id = 12;
    int answers = 0;
    // The generic parameter lets one lambda serve as completion for operations with different
    // record types.
    auto count = [&answers](const auto&) { ++answers; };
    CashServerHelper::SaveProgress("p1", count);
    CashServerHelper::BindOneSignal("push-1", count);
    CashServerHelper::ChooseFacebookOldRecord(fb, old, count);
    CashServerHelper::SendUserComment(5, "nice", 2, count);
    CashServerHelper::CashHistory(1, 20, count);
    // CoverAccount posts to the same path as ChooseFacebookOldRecord, but its user id travels as
    // the string "12" and not as the number 12.
    CashServerHelper::CoverAccount("fb-77", "12", count);
    CashServerHelper::BuyToken(200, count);
    CashServerHelper::BuyTools(50, count);
    const std::vector<FakeRemoteBackend::Call> expected = {
        {"/v1/user/progress/save", R"({"progress":"p1"})"},
        {"/v1/user/push/bind", R"({"push_id":"push-1"})"},
        {"/v1/user/facebook/chooseold", R"({"business_id":"fb-77","user_id":12})"},
        {"/v1/review/add", R"({"rate":5,"content":"nice","src_type":2})"},
        {"/v1/cash/history", R"({"page_index":1,"page_size":20})"},
        {"/v1/user/facebook/chooseold", R"({"business_id":"fb-77","user_id":"12"})"},
        {"/v1/pusher/tokencoin/chip", R"({"chips":200})"},
        {"/v1/pusher/chip/consume", R"({"chips":50})"},
    };
    // This has to be an ASSERT, because the loop below indexes calls by the expected size.
    ASSERT_EQ(remote->calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(remote->calls[i].path, expected[i].path) << i;
        // Bodies are compared as text, so a changed key order or a number turned into a string
        // fails here.
        EXPECT_EQ(remote->calls[i].body, expected[i].body) << i;
    }
    EXPECT_EQ(answers, 8);
}

TEST_F(RoutingTest, WithoutARemoteBackendEveryRemoteOperationFailsOnTheNextFrame) {
    ResponseData<BuyTokenResult> seen;
    int calls = 0;
    CashServerHelper::BuyToken(200, [&](const auto& r) {
        ++calls;
        seen = r;
    });
    // The completion must not run inside the call, even for a failure that is known at once; the
    // Tick delivers it.
    EXPECT_EQ(calls, 0);
    Tick();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(seen.code, -1);
    EXPECT_EQ(seen.message, "backend not available");
    EXPECT_FALSE(seen.data);
}

// The parsing rules themselves are pinned in the HTTP half's tests; here the
// facade's remote answers must reach that parser, whole-body retry included.
TEST_F(RoutingTest, RemoteAnswersGoThroughTheEnvelopeParser) {
    Log::logVeskStack = true;  // error lines into the captured engine log
    auto remote = std::make_shared<FakeRemoteBackend>();
    ServerBackends::SetRemoteBackend(remote);

    remote->ok = false;
    // When the transport fails, the answer text is not parsed: it becomes the message, with code
    // -1.
    remote->answer = "Connection refused";
    ResponseData<BuyToolsResult> failed;
    CashServerHelper::BuyTools(50, [&](const auto& r) { failed = r; });
    EXPECT_EQ(failed.code, -1);
    EXPECT_EQ(failed.message, "Connection refused");

    // A "data" string that holds the record is read on the second try.
    remote->ok = true;
    remote->answer = R"({"code":0,"message":"m","data":"{\"balance\":{\"chips\":5,\"coins\":6}}"})";
    // The first try, which expects an object, logs this error although the second one succeeds, so
    // it is registered before the call.
    logs.Expect("DeserializeJsonError");
    ResponseData<BuyToolsResult> inString;
    CashServerHelper::BuyTools(50, [&](const auto& r) { inString = r; });
    EXPECT_EQ(inString.code, 0);
    ASSERT_TRUE(inString.data) << "a record inside a data string is accepted";
    EXPECT_EQ(inString.data->balance.chips, 5);
    EXPECT_EQ(inString.data->balance.coins, 6);

    // The code comes as a string and is still read as the number 30101. The data object is present
    // but dropped, because the code is not 0.
    remote->answer = R"({"code":"30101","message":"no","data":{}})";
    ResponseData<BuyToolsResult> refused;
    CashServerHelper::BuyTools(50, [&](const auto& r) { refused = r; });
    EXPECT_EQ(refused.code, 30101);
    EXPECT_FALSE(refused.data) << "no data with a failure code";

    // A payload that fits neither way: the log names the URL's path and the record type.
    remote->answer = R"({"code":0,"data":[1]})";
    ResponseData<BuyToolsResult> bad;
    CashServerHelper::BuyTools(50, [&](const auto& r) { bad = r; });
    // The code stays 0 although the payload could not be read, so a caller must test data as well
    // as code before using the record.
    EXPECT_EQ(bad.code, 0);
    EXPECT_FALSE(bad.data);
    // The three pieces must stand in one and the same line; spread over several lines they don't
    // count.
    bool named = false;
    for (const auto& line : logs.Lines())
        named |= line.find("DeserializeJsonError 1") != std::string::npos &&
                 line.find("/v1/pusher/chip/consume") != std::string::npos &&
                 line.find("BuyToolsResult") != std::string::npos;
    EXPECT_TRUE(named) << "the error line names the URL and the record type";
    Log::logVeskStack = false;
}

TEST_F(RoutingTest, RecordsReadOutsideInputSafely) {
    LoginResult r;
    std::string error;
    const auto tree = nlohmann::json::parse(R"({"user_id":1e30,"time":5,"balance":{"chips":2.5}})");
    // One bad field makes the result false, but reading goes on: time is still filled in, so a
    // false return does not mean an untouched record.
    EXPECT_FALSE(json_fields::FromJson(tree, r, &error));
    EXPECT_NE(error.find("user_id"), std::string::npos) << error;
    EXPECT_EQ(r.user_id, 0) << "an out-of-range number keeps the default";
    EXPECT_EQ(r.time, 5);

    CashOutRule a{"n", 1, "100", 1, "2", "USD"};
    CashOutRule b = a;
    b.in_amount = "5";
    EXPECT_EQ(a, b) << "in_amount is not compared";
    // in_amount still differs from a here, so this pair shows that currency alone makes two rules
    // unequal.
    b.currency = "EUR";
    EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace tumbla::test
