/*
 * Exercises the signed JSON API, where a request is a form of three fields: data, which is AES-CBC
 * cipher text in Base64, a signature and a timestamp. The signature is an MD5 in hex over data,
 * sign key, user id and timestamp, joined in that order. PostSigned sends a JSON payload this way,
 * while tests that need an altered or repeated form build it by hand from the fixture's config.
 * Success is code 0 with data; a refusal has another code and a message. Requests speak for the
 * guest, user 0, unless a Signed names someone else, and the server keeps the balance between
 * calls.
 */
#include "devserver/core/DevDatabase.h"
#include "engine/base/Paths.h"
#include "engine/crypto/AesCbc.h"
#include "engine/crypto/Crypto.h"
#include "DevServerFixture.h"

namespace tumbla::test {
namespace {

using RemoteBackend = DevServerFixture;

// One lot costs 200 chips and gives 40 tokens, so 250 leaves 50. Only one lot is bought per call,
// however many chips there are.
TEST_F(RemoteBackend, BuyTokenTurnsOneLotOfChipsIntoEnergy) {
    auto answer = PostSigned("/api/v1/pusher/tokencoin/chip", {{"chips", 250}});
    ASSERT_EQ(answer.value("code", -1), 0) << answer.dump();
    const auto& data = answer["data"];
    EXPECT_EQ(data["tokencoin_nums"], nlohmann::json::parse(R"([{"coins":1,"num":40}])"));
    EXPECT_EQ(data["balance"]["chips"], 50);
    EXPECT_EQ(data["balance"]["coins"], 0);
    EXPECT_EQ(data["balance"]["cards"], 0);
    EXPECT_TRUE(data["balance"]["fruit_nums"].is_array());
    EXPECT_TRUE(data["ad_times"].is_number_integer());

    // The same route without the /api prefix; too few chips is refused.
    auto poor = PostSigned("/v1/pusher/tokencoin/chip", {{"chips", 199}});
    // The default is 0 here, the value for success, so an answer without a code fails this check
    // too. The posted 199 replaces the 50 left over: added together they would make 249 and pay
    // for a lot.
    EXPECT_NE(poor.value("code", 0), 0);
    EXPECT_FALSE(poor.value("message", std::string()).empty());
    EXPECT_FALSE(poor.contains("data"));
}

TEST_F(RemoteBackend, RefusesTamperedStaleAndMisSignedRequests) {
    const std::int64_t t = now->load();
    auto aes = AesCbc::Create(config.aesKey, config.aesIv);
    const std::string data = aes->EncryptToBase64(R"({"chips":400})");
    // Repeats the server's recipe by hand, so a case can sign one set of values and send another.
    auto sign = [&](const std::string& d, const std::string& userId, std::int64_t ts) {
        return Crypto::AsciiLower(Crypto::Md5UpperHex(d + config.signKey + userId + std::to_string(ts)));
    };
    std::string tampered = data;
    // Changes one character and keeps the text valid Base64, so it is the signature that no longer
    // fits. The choice between A and B makes sure the character really changes.
    tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
    const std::string otherKeyData = AesCbc::Create("AnotherKey000001", config.aesIv)->EncryptToBase64("{}");

    struct Case {
        const char* what;
        std::string data;
        std::string signature;
        std::int64_t timestamp;
    };
    // The stale and future cases are signed correctly for their own time, so only the 300-second
    // window can refuse them. The two "signed, but" cases pass the signature and must fail later,
    // when the data is decoded.
    const Case cases[] = {
        {"data changed after signing", tampered, sign(data, "0", t), t},
        {"signature of another user", data, sign(data, "7", t), t},
        {"timestamp changed after signing", data, sign(data, "0", t), t + 1},
        {"stale", data, sign(data, "0", t - 301), t - 301},
        {"from the future", data, sign(data, "0", t + 301), t + 301},
        {"signed, but not our cipher text", otherKeyData, sign(otherKeyData, "0", t), t},
        {"signed, but not Base64", "%%%", sign("%%%", "0", t), t},
        {"no signature", data, "", t},
    };
    for (const auto& c : cases) {
        auto res = client->Post("/api/v1/pusher/tokencoin/chip",
                                httplib::Params{{"data", c.data}, {"signature", c.signature},
                                                {"timestamp", std::to_string(c.timestamp)}});
        ASSERT_TRUE(res) << c.what;
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        EXPECT_NE(body.value("code", 0), 0) << c.what;
        EXPECT_FALSE(body.value("message", std::string()).empty()) << c.what;
        EXPECT_FALSE(body.contains("data")) << c.what;
    }

    // The window's edges are inside it; a signature in upper case is fine.
    for (std::int64_t ts : {t - 300, t + 300}) {
        // The two timestamps give two different signatures, so the second post does not count as a
        // repeat of the first although the data is the same.
        auto res = client->Post("/api/v1/pusher/tokencoin/chip",
                                httplib::Params{{"data", data}, {"signature", sign(data, "0", ts)},
                                                {"timestamp", std::to_string(ts)}});
        ASSERT_TRUE(res);
        EXPECT_EQ(nlohmann::json::parse(res->body).value("code", -1), 0) << ts;
    }
}

TEST_F(RemoteBackend, ARepeatedSignedFormIsRefusedInsideTheWindowAndChangesNothing) {
    auto bought = PostSigned("/api/v1/pusher/tokencoin/chip", {{"chips", 1000}});
    // Sets up a known balance: 1000 chips minus one lot of 200.
    ASSERT_EQ(bought["data"]["balance"]["chips"], 800) << bought.dump();
    // One signed form, captured and posted again.
    auto aes = AesCbc::Create(config.aesKey, config.aesIv);
    const std::string data = aes->EncryptToBase64(R"({"chips":14})");
    const std::int64_t t = now->load();
    const std::string ts = std::to_string(t);
    const std::string signature = Crypto::AsciiLower(Crypto::Md5UpperHex(data + config.signKey + "0" + ts));
    // Sends the identical three fields on each call; only the server's clock differs between them.
    auto post = [&] {
        auto res = client->Post("/api/v1/pusher/chip/consume",
                                httplib::Params{{"data", data}, {"signature", signature}, {"timestamp", ts}});
        return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    };
    auto first = post();
    ASSERT_EQ(first.value("code", -1), 0) << first.dump();
    // 800 - 14 = 786.
    EXPECT_EQ(first["data"]["balance"]["chips"], 786);
    // The clock is set from the fixed `t`, so the steps do not add up. All three are inside the
    // 300-second window, which leaves the repetition itself as the only ground for refusal.
    for (std::int64_t later : {0, 1, 299}) {
        now->store(t + later);
        auto again = post();
        EXPECT_NE(again.value("code", 0), 0) << later;
        EXPECT_FALSE(again.value("message", std::string()).empty()) << later;
        EXPECT_FALSE(again.contains("data")) << later;
    }
    // The replays spent nothing: a fresh form spends from 786.
    auto fresh = PostSigned("/api/v1/pusher/chip/consume", {{"chips", 14}});
    ASSERT_EQ(fresh.value("code", -1), 0) << fresh.dump();
    // 786 - 14 = 772. Had even one of the repeats been spent, this would read 758 or less.
    EXPECT_EQ(fresh["data"]["balance"]["chips"], 772);
}

// Three sizes are tried: one that must be read and kept, one that is read but breaks a field rule,
// and one that is too large to be read at all.
TEST_F(RemoteBackend, BodiesUpToTheServersLimitAreReadAndLargerOnesAnsweredInTheEnvelope) {
    // A progress record well past the HTTP library's 8 KB form default.
    auto saved = PostSigned("/api/v1/user/progress/save", {{"progress", std::string(20000, 'p')}});
    EXPECT_EQ(saved.value("code", -1), 0) << saved.dump().substr(0, 200);
    // A maker form of 9 KB: refused by the field rule, in the maker's own shape.
    auto maker = PostForm("/api/feedback", {{"af_id", std::string(9000, 'a')}, {"timestamp", "1"}});
    EXPECT_EQ(maker.value("status", -1), 0) << maker.dump().substr(0, 200);
    EXPECT_FALSE(maker.value("info", std::string()).empty());

    struct Case {
        const char* path;
        const char* field;  // the field that must be in the answer
    };
    // The value alone is 1048576 + 10 letters, just over 1 MiB. Both protocols are tried because
    // each client looks for its own field in a refusal, "code" or "info", even when the form was
    // never read.
    for (const Case& c : {Case{"/api/v1/user/progress/save", "code"}, Case{"/api/feedback", "info"}}) {
        auto res = client->Post(c.path, httplib::Params{{"data", std::string((1 << 20) + 10, 'x')}});
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, 413) << c.path;
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        EXPECT_TRUE(body.contains(c.field)) << c.path << ": " << res->body;
    }
    // The server still answers afterwards.
    EXPECT_EQ(PostSigned("/api/v1/user/push/bind", {{"push_id", "p"}}).value("code", -1), 0);
}

// Choosing an account returns a user id and an authorization, and later requests need the matching
// pair: the id goes into the signature and the authorization says whose request it is.
TEST_F(RemoteBackend, ChosenAccountSignsWithItsOwnUserId) {
    auto chosen = PostSigned("/api/v1/user/facebook/chooseold", {{"business_id", "fb-123"}, {"user_id", "0"}});
    ASSERT_EQ(chosen.value("code", -1), 0) << chosen.dump();
    const auto old = chosen["data"]["old"];
    const std::int64_t userId = old["user_id"];
    const std::string authorization = old["authorization"];
    EXPECT_GT(userId, 0);
    EXPECT_GE(authorization.size(), 32u);
    EXPECT_TRUE(old["balance"].is_object());
    EXPECT_TRUE(old["tokencoin_nums"].is_array());

    // Choosing again finds the same account.
    auto again = PostSigned("/api/v1/user/facebook/chooseold", {{"business_id", "fb-123"}, {"user_id", 5}});
    // The user_id sent changes from "0" to 5, as text and then as a number, yet the account stays
    // the same, because it is found by business_id.
    EXPECT_EQ(again["data"]["old"]["user_id"], userId);

    Signed asUser;
    asUser.userId = userId;
    asUser.authorization = authorization;
    EXPECT_EQ(PostSigned("/api/v1/user/push/bind", {{"push_id", "push-1"}}, asUser).value("code", -1), 0);

    Signed wrongId = asUser;
    wrongId.userId = 0;
    // The authorization is genuine, but the form is signed for user 0, so the two do not belong
    // together.
    EXPECT_NE(PostSigned("/api/v1/user/push/bind", {{"push_id", "push-1"}}, wrongId).value("code", 0), 0);

    Signed unknown;
    unknown.authorization = "not-a-token";
    // An unknown authorization must be refused and not quietly treated as the guest.
    EXPECT_NE(PostSigned("/api/v1/user/push/bind", {{"push_id", "push-1"}}, unknown).value("code", 0), 0);
}

TEST_F(RemoteBackend, OtherOperationsAnswerTheirRecords) {
    const std::string progress = "Robert'); DROP TABLE remote_users;--";
    auto saved = PostSigned("/api/v1/user/progress/save", {{"progress", progress}});
    EXPECT_EQ(saved.value("code", -1), 0);
    // For this call, data is a plain string and not an object.
    EXPECT_TRUE(saved["data"].is_string());

    const std::string content = "nice' OR '1'='1\"; --";
    auto review = PostSigned("/api/v1/review/add", {{"rate", 5}, {"content", content}, {"src_type", 1}});
    EXPECT_EQ(review.value("code", -1), 0);
    // Stored as sent (no answer hands them back).
    std::string error;
    auto db = DevDatabase::Open(Paths::DataPath() + "devserver/devserver.sqlite", &error);
    ASSERT_TRUE(db) << error;
    // The guest's record is the row with user_id 0. at(0) throws when there is no row, so a
    // missing one fails the test instead of reading past the end.
    EXPECT_EQ(db->Run("SELECT progress FROM remote_users WHERE user_id = 0").rows.at(0).Text(0), progress);
    // The maker's form writes to the same table, so origin picks out the row that came through
    // this API.
    EXPECT_EQ(db->Run("SELECT content FROM feedback WHERE origin = 'remote'").rows.at(0).Text(0), content);

    auto history = PostSigned("/api/v1/cash/history", {{"page_index", 0}, {"page_size", 10}});
    ASSERT_EQ(history.value("code", -1), 0);
    for (const char* key : {"page_index", "page_size", "total_size", "items"}) {
        EXPECT_TRUE(history["data"].contains(key)) << key;
    }

    // Tools spend from the balance the server holds: the guest has none.
    auto tools = PostSigned("/api/v1/pusher/chip/consume", {{"chips", 10}});
    // No lot was bought in this test, so there is no balance to take the 10 chips from.
    EXPECT_NE(tools.value("code", 0), 0);

    // The payload is encrypted and signed correctly, so what must be refused is its shape: a list
    // where an object is expected.
    auto notObject = PostSigned("/api/v1/review/add", nlohmann::json::array({1, 2}));
    EXPECT_NE(notObject.value("code", 0), 0);
}

TEST_F(RemoteBackend, NoKeyOrTokenReachesTheLogInASessionThatUsesThemAll) {
    // A chosen account (its token issued here), a request signed as that
    // account, one signed with another constant, a cash-out decided by the
    // operator through the form and the header, and a wrong operator token.
    auto chosen = PostSigned("/api/v1/user/facebook/chooseold", {{"business_id", "fb-log"}});
    ASSERT_EQ(chosen.value("code", -1), 0) << chosen.dump();
    const std::string issued = chosen["data"]["old"]["authorization"];
    Signed asUser;
    asUser.userId = chosen["data"]["old"]["user_id"];
    asUser.authorization = issued;
    EXPECT_EQ(PostSigned("/api/v1/user/push/bind", {{"push_id", "p-1"}}, asUser).value("code", -1), 0);
    Signed otherKey;
    // Only the sign key differs; the same purchase of 250 chips succeeds under the right one.
    otherKey.signKey = "NotOurSign01";
    EXPECT_NE(PostSigned("/api/v1/pusher/tokencoin/chip", {{"chips", 250}}, otherKey).value("code", 0), 0);

    const std::string code = RequestCode("5550199", "1");
    auto applied = PostForm("/api/cash_apply", {{"af_id", "af-log"}, {"bundle_id", "b"}, {"timestamp", "1"},
                                                {"payment_phone", "5550199"}, {"payment_email", "l@example.org"},
                                                {"country_code", "1"}, {"idfa", ""}, {"cash_type", "1"},
                                                {"verify_code", code}});
    ASSERT_EQ(applied.value("status", -1), 1) << applied.dump();
    const std::string id = std::to_string(applied["data"]["id"].get<std::int64_t>());
    // These three checks ask only for a response, not for a particular status. What counts is that
    // each token has passed through the server before the log is read.
    ASSERT_TRUE(client->Get("/operator?token=not-the-token"));
    ASSERT_TRUE(client->Post("/operator/cash", {{"X-Operator-Token", OperatorToken()}},
                             httplib::Params{{"id", id}, {"action", "accept"}}));
    // The application is already accepted, so this decision comes too late, but it still carries
    // the token through the form field.
    ASSERT_TRUE(client->Post("/operator/cash",
                             httplib::Params{{"token", OperatorToken()}, {"id", id}, {"action", "reject"}}));

    // The authorization issued above is included beside the configured values, since it is created
    // at run time and cannot be known from the settings.
    const std::string secrets[] = {config.aesKey, config.aesIv, config.signKey, OperatorToken(), issued};
    const auto lines = log->Lines();
    // Without this check an empty log would pass the loop below and prove nothing.
    EXPECT_TRUE(log->Contains("cash application " + id + " accepted"));  // the session was logged
    for (const auto& line : lines) {
        // Looks for each value anywhere in a line, so one embedded in a longer text, such as a
        // logged address or form body, is found as well.
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace tumbla::test
