#include "ServerTestSupport.h"
#include "game/localserver/CashServerHelper.h"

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
    auto count = [&answers](const auto&) { ++answers; };
    CashServerHelper::SaveProgress("p1", count);
    CashServerHelper::BindOneSignal("push-1", count);
    CashServerHelper::ChooseFacebookOldRecord(fb, old, count);
    CashServerHelper::SendUserComment(5, "nice", 2, count);
    CashServerHelper::CashHistory(1, 20, count);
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
    ASSERT_EQ(remote->calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(remote->calls[i].path, expected[i].path) << i;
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
    EXPECT_EQ(calls, 0);
    Tick();
    ASSERT_EQ(calls, 1);
    EXPECT_EQ(seen.code, -1);
    EXPECT_EQ(seen.message, "backend not available");
    EXPECT_FALSE(seen.data);
}

TEST_F(RoutingTest, EnvelopeParsing) {
    using H = CashServerHelper;
    auto r1 = H::ParseEnvelope<BuyToolsResult>(false, "Connection refused", "/p");
    EXPECT_EQ(r1.code, -1);
    EXPECT_EQ(r1.message, "Connection refused");
    EXPECT_EQ(H::ParseEnvelope<BuyToolsResult>(true, "", "/p").code, -1);

    auto ok = H::ParseEnvelope<BuyToolsResult>(true, R"({"code":0,"data":{"balance":{"chips":5,"coins":6}}})", "/p");
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.message, "");
    ASSERT_TRUE(ok.data);
    EXPECT_EQ(ok.data->balance.chips, 5);

    auto refused = H::ParseEnvelope<BuyToolsResult>(true, R"({"code":"30101","message":"no","data":{}})", "/p");
    EXPECT_EQ(refused.code, 30101);
    EXPECT_EQ(refused.message, "no");
    EXPECT_FALSE(refused.data) << "no data with a failure code";

    auto text = H::ParseEnvelope<std::string>(true, R"({"code":0,"data":{"a":1}})", "/p");
    EXPECT_EQ(text.data, R"({"a":1})") << "a string payload takes the JSON text";

    logs.Expect("DeserializeJsonError");
    auto bad = H::ParseEnvelope<BuyToolsResult>(true, R"({"code":0,"data":{"balance":"x"}})", "/p");
    EXPECT_EQ(bad.code, 0);
    EXPECT_FALSE(bad.data);
    auto notJson = H::ParseEnvelope<BuyToolsResult>(true, "<html>", "/p");
    EXPECT_EQ(notJson.code, -1);
}

TEST_F(RoutingTest, RecordsReadOutsideInputSafely) {
    LoginResult r;
    std::string error;
    const auto tree = nlohmann::json::parse(R"({"user_id":1e30,"time":5,"balance":{"chips":2.5}})");
    EXPECT_FALSE(json_fields::FromJson(tree, r, &error));
    EXPECT_NE(error.find("user_id"), std::string::npos) << error;
    EXPECT_EQ(r.user_id, 0) << "an out-of-range number keeps the default";
    EXPECT_EQ(r.time, 5);

    CashOutRule a{"n", 1, "100", 1, "2", "USD"};
    CashOutRule b = a;
    b.in_amount = "5";
    EXPECT_EQ(a, b) << "in_amount is not compared";
    b.currency = "EUR";
    EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace tumbla::test
