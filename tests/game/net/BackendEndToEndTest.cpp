// The clients against the in-process stand-in backends on loopback, through
// the local server's facade as the game calls it.

#include <gtest/gtest.h>

#include <regex>

#include "BackendTestSupport.h"
#include "devserver/core/DevServer.h"
#include "game/net/BackendClients.h"
#include "game/net/CashServerHelper.h"
#include "game/net/WebRequestHost.h"
#include "game/net/CashServerErrorCode.h"
#include "game/net/CashServerHelper.h"
#include "game/core/GameClock.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

// Each test gets its own DevServer running inside the test process, with the client settings
// pointed at it. The client calls answer through callbacks, so the helpers below start a call,
// pump frames until the callback has stored its answer, and return that answer as a plain value.
class BackendEndToEnd : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The server's configuration is built here from the settings that BackendTest::SetUp has
        // just loaded, so the base call has to come first. A later Point() changes the settings
        // for the clients while this server keeps its own sign key; the tampering test depends on
        // that difference.
        server = std::make_unique<DevServer>(DevServerConfig::FromJson(Settings::Global().Tree()));
        // The port is known once the server has started, so the base URL, the settings and the
        // operator client all have to follow this line.
        const int port = server->Start(0);
        ASSERT_GT(port, 0);
        base = server->BaseUrl();
        Point(base);
        operatorClient = std::make_unique<httplib::Client>("127.0.0.1", port);
        operatorClient->set_read_timeout(10, 0);
        InstallBackendClients();
        UseAccount("af-e2e", "idfa-e2e");
    }
    // Tears down in the reverse order of SetUp: the clients first, then the server, and the shared
    // fixture last.
    void TearDown() override {
        // Closes the client's kept-alive connections first, or the server
        // waits for them to time out when it stops.
        WebRequestHost::ResetForTests();
        operatorClient.reset();
        server.reset();
        BackendTest::TearDown();
    }

    // Points both backend URLs at `url` (the settings are read again).
    void Point(const std::string& url, const std::string& signKey = "TumblaSign01") {
        // This replaces the whole "backend" object among the overrides, so a single backend key
        // that a test has overridden before calling Point() is dropped again and falls back to the
        // default.
        SetSetting("backend", {{"mode", "embedded"},
                               {"makerBaseUrl", url},
                               {"gameBaseUrl", url + "/api"},
                               {"cashPageUrl", url + "/cash"}});
        // Overrides add up over a test, so a key set here stays in force even if Point() is called
        // again with the default argument.
        if (signKey != "TumblaSign01") SetSetting("crypto.signKey", signKey);
        (void)CashServerHelper::URL();
    }

    // Installs a new Account rather than editing the current one, so nothing carries over from the
    // previous identity. Calling it in the middle of a test makes the following requests come from
    // a different device.
    void UseAccount(const std::string& afId, const std::string& idfa) {
        auto account = std::make_shared<Account>();
        account->af_id = afId;
        account->idfa = idfa;
        account->withDrawInfo.zoneIndex = 1;
        UserData::SetAccountInfo(account);
    }

    // The newest waiting code, read from the operator page (the stand-in for the text message).
    std::string CodeFromOperatorPage() {
        auto page = operatorClient->Get("/operator?token=tumbla-operator-dev-token");
        if (!page || page->status != 200) return {};
        // Cutting the page at this heading keeps the search away from six-digit cells in earlier
        // sections. The result is the first cell after the heading that holds exactly six digits:
        // <td>123456</td> gives 123456, while a cell with seven digits does not match.
        const auto section = page->body.find("Verification codes waiting");
        // Each failure on the way gives an empty string, which a caller can tell from a code by
        // its length.
        if (section == std::string::npos) return {};
        const std::string codes = page->body.substr(section);
        std::smatch m;
        static const std::regex code(R"(<td>(\d{6})</td>)");
        return std::regex_search(codes, m, code) ? m[1].str() : std::string();
    }

    // If no answer arrives in time, the EXPECT records the failure and the code -99 is returned,
    // so the caller's own comparison fails as well instead of reading an empty optional.
    ResponseData<std::string> SendVerifyCode(const std::string& phone) {
        std::optional<ResponseData<std::string>> got;
        tumbla::CashServerHelper::SendVerifyCode(phone, [&](const ResponseData<std::string>& r) { got = r; });
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
        return got.value_or(ResponseData<std::string>::Failure(-99));
    }

    // Works like SendVerifyCode, with the same -99 fallback. The code has to come from an earlier
    // SendVerifyCode for the same phone.
    ResponseData<BalanceResult> CashApply(const std::string& phone, const std::string& email, const std::string& code) {
        std::optional<ResponseData<BalanceResult>> got;
        tumbla::CashServerHelper::CashApply(1, phone, email, "", code, "",
                                            [&](const ResponseData<BalanceResult>& r) { got = r; });
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
        return got.value_or(ResponseData<BalanceResult>::Failure(-99));
    }

    // On a time-out the caller gets a default RecordResult. Its list is empty, so a test that
    // expects an empty history still fails, through the EXPECT here.
    RecordResult History() {
        std::optional<RecordResult> got;
        ShadowServerManager::GetApplyHistory([&](const RecordResult& r) { got = r; });
        EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
        return got.value_or(RecordResult{});
    }

    // Acts as the operator by posting the page's form. A redirect after the post (303, say) counts
    // as success because it is below 400; a transport failure gives a null result and so false.
    bool Decide(int64_t id, const std::string& action) {
        auto res = operatorClient->Post("/operator/cash", httplib::Params{{"token", "tumbla-operator-dev-token"},
                                                                          {"id", std::to_string(id)},
                                                                          {"action", action}});
        return res && res->status < 400;
    }

    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> operatorClient;
    std::string base;
};

TEST_F(BackendEndToEnd, ACashOutGoesFromCodeToAcceptedInTheHistory) {
    ShadowServerData::SetToken(2'000'000);
    ASSERT_EQ(SendVerifyCode("5550100").code, CashServerErrorCode::C_0);
    const std::string code = CodeFromOperatorPage();
    // An empty string here means the page or the code was not found, and stopping now keeps that
    // apart from a refused application.
    ASSERT_EQ(code.size(), 6u);

    const auto applied = CashApply("5550100", "player@example.org", code);
    ASSERT_EQ(applied.code, 0) << applied.message.value_or("");

    auto history = History();
    ASSERT_EQ(history.status, 1) << history.info;
    ASSERT_EQ(history.data.size(), 1u);
    EXPECT_EQ(history.data[0].payment_phone, "5550100");
    EXPECT_EQ(history.data[0].payment_email, "player@example.org");
    EXPECT_EQ(history.data[0].status, 1);  // pending

    // The operator's decision names the row by the id the client received in its history, so this
    // also shows that both sides mean the same application.
    ASSERT_TRUE(Decide(history.data[0].id, "accept"));
    // The decision is made on the server alone, so the history has to be requested again to see
    // the status move from 1 to 3.
    history = History();
    ASSERT_EQ(history.data.size(), 1u);
    EXPECT_EQ(history.data[0].status, 3);  // the history screen shows status 3 as "Succeed"
}

TEST_F(BackendEndToEnd, AWrongCodeIsRefusedWithTheBackendsExplanation) {
    ASSERT_EQ(SendVerifyCode("5550101").code, CashServerErrorCode::C_0);
    const std::string code = CodeFromOperatorPage();
    // Picks a code that is sure to differ from the real one: 000000, or 111111 in the one case
    // where the real code is 000000.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    const auto refused = CashApply("5550101", "player@example.org", wrong);
    EXPECT_EQ(refused.code, CashServerErrorCode::C_70202);
    EXPECT_EQ(refused.message.value_or(""), "wrong verification code");
    // A refusal must also leave nothing behind, so the history is checked as well as the answer.
    EXPECT_TRUE(History().data.empty());
}

TEST_F(BackendEndToEnd, SqlMetacharactersInEveryTextFieldAreStoredAndReturnedVerbatim) {
    // Between them the values hold both kinds of quote, a statement end, a comment mark, the LIKE
    // wildcards % and _, and a backslash. Text pasted into a statement, or escaped twice on the
    // way, would come back changed or not at all.
    const std::string phone = "555'); DROP TABLE cash_applies;--";
    const std::string email = "o'hara\"%_\\@example.org";
    const std::string idfa = "idfa' OR '1'='1";
    UseAccount("af'; DELETE FROM devices;--", idfa);
    ASSERT_EQ(SendVerifyCode(phone).code, CashServerErrorCode::C_0);
    const std::string code = CodeFromOperatorPage();
    ASSERT_EQ(CashApply(phone, email, code).code, 0);

    const auto history = History();
    ASSERT_EQ(history.data.size(), 1u);
    EXPECT_EQ(history.data[0].payment_phone, phone);
    EXPECT_EQ(history.data[0].payment_email, email);
    EXPECT_EQ(history.data[0].idfa, idfa);
    // Another device sees none of it.
    UseAccount("af-other", "idfa-other");
    EXPECT_TRUE(History().data.empty());
}

TEST_F(BackendEndToEnd, ARemoteRequestIsAnsweredWhenSignedAndRefusedWhenTampered) {
    std::optional<ResponseData<BuyTokenResult>> got;
    tumbla::CashServerHelper::BuyToken(250, [&](const ResponseData<BuyTokenResult>& r) { got = r; });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    ASSERT_EQ(got->code, 0) << got->message.value_or("");
    ASSERT_TRUE(got->data);
    EXPECT_EQ(got->data->balance.chips, 50);

    // A client signing with another constant is refused before anything is decrypted.
    Point(base, "NotOurSign01");
    InstallBackendClients();
    // Without this reset the next PumpUntil would see the first answer and return at once, and the
    // checks would run against the wrong response.
    got.reset();
    tumbla::CashServerHelper::BuyToken(250, [&](const ResponseData<BuyTokenResult>& r) { got = r; });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    // The code and the message together show that the signature was the cause, not the time
    // window, which the next test sees as 10102.
    EXPECT_EQ(got->code, 10104);
    EXPECT_EQ(got->message.value_or(""), "bad signature");
    EXPECT_FALSE(got->data);
}

TEST_F(BackendEndToEnd, ARemoteRequestReplayedOutsideTheTimeWindowIsRefused) {
    // The client's clock is ten minutes ahead of the backend's.
    GameClock::SetNowForTests(GameClock::UtcNowTicks() + 600 * GameClock::TicksPerSecond);
    std::optional<ResponseData<BuyTokenResult>> got;
    // The sign key is left at its default here, so the shifted clock is the one thing wrong with
    // the request.
    CashServerHelper::Post<BuyTokenResult>(CashServerHelper::URL() + "/v1/pusher/tokencoin/chip",
                                                    {{"chips", 250}},
                                                    [&](const ResponseData<BuyTokenResult>& r) { got = r; });
    ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->code, 10102);
    EXPECT_FALSE(got->data);
}

}  // namespace
}  // namespace tumbla::test
