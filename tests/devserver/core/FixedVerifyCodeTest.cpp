// The fixed verification code for scripted runs: off by default, every code
// sent is the configured one when set, and a malformed one stops the server.

#include <gtest/gtest.h>
#include <httplib.h>

#include "DevServerFixture.h"
#include "devserver/core/DevServer.h"
#include "devserver/core/VerifyCodes.h"

namespace tumbla::test {
namespace {

// An empty fixedVerifyCode means that codes are drawn, which the loop below confirms by looking
// for two that differ.
TEST(FixedVerifyCode, IsOffInTheDefaultSettingsAndCodesAreDrawn) {
    const DevServerConfig config = DevServerConfig::FromJson(DefaultSettings());
    EXPECT_TRUE(config.fixedVerifyCode.empty());
    // 100 draws of a random six-digit code are not all the same.
    const auto first = DrawVerifyCode(config);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(IsVerifyCodeShape(*first));
    bool differs = false;
    // The loop stops at the first code that differs. If all million codes are equally likely, 100
    // draws in a row matching the first one is practically impossible, so the test does not fail
    // by chance.
    for (int i = 0; i < 100 && !differs; ++i) differs = DrawVerifyCode(config) != first;
    EXPECT_TRUE(differs);
}

// Goes through both steps over HTTP: a code is requested for a phone, then a cash-out is applied
// for with the configured code, without looking up what was sent.
TEST(FixedVerifyCode, WhenSetEveryCodeSentIsItAndItBuysACashOut) {
    TempDir dir;
    LogCapture log;
    nlohmann::json settings = DefaultSettings();
    settings["devserver"]["fixedVerifyCode"] = "424242";
    DevServer server(DevServerConfig::FromJson(settings));
    const int port = server.Start(0);
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    auto sent = client.Post("/api/send_verify",
                            httplib::Params{{"country_code", "1"}, {"bundle_id", "t"}, {"timestamp", "1"},
                                            {"phone", "5550001"}});
    ASSERT_TRUE(sent);
    EXPECT_NE(sent->body.find("\"status\":1"), std::string::npos) << sent->body;
    // Phone and country code repeat those of the request above, so the application refers to the
    // number the code was sent to.
    auto applied = client.Post("/api/cash_apply", httplib::Params{{"af_id", "af-fixed"},
                                                                  {"bundle_id", "t"},
                                                                  {"timestamp", "1"},
                                                                  {"payment_phone", "5550001"},
                                                                  {"payment_email", "a@example.com"},
                                                                  {"country_code", "1"},
                                                                  {"idfa", ""},
                                                                  {"cash_type", "1"},
                                                                  {"verify_code", "424242"}});
    ASSERT_TRUE(applied);
    EXPECT_NE(applied->body.find("\"status\":1"), std::string::npos) << applied->body;
}

// The cases are one digit too few, one too many, a letter among the digits, and a leading space
// that brings the length to six without making it six digits.
TEST(FixedVerifyCode, AMalformedFixedCodeIsRefusedByTheConfigurationCheck) {
    for (const char* bad : {"12345", "1234567", "12a456", " 12345"}) {
        DevServerConfig config = DevServerConfig::FromJson(DefaultSettings());
        // Set directly on the configuration, so it is Validate alone that must catch the bad
        // value.
        config.fixedVerifyCode = bad;
        EXPECT_NE(config.Validate().find("fixedVerifyCode"), std::string::npos) << bad;
    }
    DevServerConfig config = DevServerConfig::FromJson(DefaultSettings());
    // Six zeros are a valid code: it is judged as text, not as a number that would shrink to 0.
    config.fixedVerifyCode = "000000";
    EXPECT_EQ(config.Validate(), "");
}

}  // namespace
}  // namespace tumbla::test
