/*
 * Tests the signed HTTP client at three levels: the bytes it puts on the wire, the way it turns an
 * answer into a code, message and data, and the latency events it samples on the side. Most
 * requests go to a CaptureServer whose answer the test sets first, and then the test pumps frames
 * until the callback has run. The parsing and sampling functions are also called directly, without
 * a network, where a table of inputs is enough. Game time advances only through the pumped frames,
 * which makes the reported cost time exact. Cases that provoke error lines announce them to the
 * log fixture beforehand.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "BackendTestSupport.h"
#include "engine/base/Random.h"
#include "engine/crypto/Crypto.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/net/AESUtil.h"
#include "game/net/CashServerHelper.h"
#include "game/net/ServerRecords.h"
#include "game/net/WebRequestHost.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {


class CashServerHelperTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The user id and the token are fixed so that tests can look for them: the id goes into
        // the signature and the request log line, the token into the header and never into a log.
        auto account = std::make_shared<Account>();
        account->user_id = 42;
        account->authorization = "secret-token-123";
        UserData::SetAccountInfo(account);
    }

    // What the raw Post callback delivered. The callback fills it as an aggregate, so the order of
    // the fields must match the order of the values in that assignment.
    struct Raw {
        bool done = false;
        bool isSuccess = false;
        int64_t respCode = 0;
        int32_t costTime = 0;
        std::string text;
    };
    // Makes the asynchronous Post look like a plain call. On a time-out the EXPECT fails and the
    // result still has its defaults, with done false.
    Raw PostRaw(const std::string& url, const nlohmann::ordered_json& obj) {
        Raw raw;
        CashServerHelper::Post(url, obj, [&raw](bool ok, int64_t code, int32_t cost, const std::string& text) {
            raw = {true, ok, code, cost, text};
        });
        EXPECT_TRUE(PumpUntil([&] { return raw.done; }));
        return raw;
    }

    CaptureServer server;
};

TEST_F(CashServerHelperTest, PostSendsTheSignedFormInOrderWithTheAuthorizationHeader) {
    server.Answer(200, R"({"code":0,"data":"ok"})");
    const Raw raw = PostRaw(server.BaseUrl() + "/api/v1/pusher/tokencoin/chip", {{"chips", 200}, {"note", "x"}});
    ASSERT_TRUE(raw.isSuccess) << raw.text;
    EXPECT_EQ(raw.respCode, 200);
    EXPECT_EQ(raw.text, R"({"code":0,"data":"ok"})");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/api/v1/pusher/tokencoin/chip");
    ASSERT_EQ(r.fields.size(), 3u);
    EXPECT_EQ(r.fields[0].first, "data");
    EXPECT_EQ(r.fields[1].first, "signature");
    EXPECT_EQ(r.fields[2].first, "timestamp");
    // The data field is the encrypted JSON, without spaces and with its keys in the order they
    // were given, which is why the callers pass an ordered_json.
    EXPECT_EQ(AESUtil::Decrypt(r.fields[0].second).value_or(""), R"({"chips":200,"note":"x"})");
    // The signature covers the very timestamp that was sent.
    const std::string expected = Crypto::AsciiLower(
        Crypto::Md5UpperHex(r.fields[0].second + "TumblaSign01" + "42" + r.fields[2].second));
    // The expected value is the lower-case MD5 hex of the encrypted data, the sign key, the user
    // id and the timestamp, joined in that order with nothing between them. It covers the
    // encrypted text, not the JSON inside.
    EXPECT_EQ(r.fields[1].second, expected);
    EXPECT_EQ(r.authorization, "secret-token-123");
}

TEST_F(CashServerHelperTest, WithoutAuthorizationTheHeaderIsSentEmpty) {
    // Changes the installed account in place, so the next request sees it. The field is optional,
    // and this is the case where it holds no value at all.
    UserData::AccountInfo()->authorization.reset();
    PostRaw(server.BaseUrl() + "/v1/review/add", {{"rate", 5}});
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The header goes out as "Authorization:" (the test server cannot tell
    // an empty header from none, so only the value is checked).
    EXPECT_EQ(requests[0].authorization, "");
}

TEST_F(CashServerHelperTest, LogLinesNameJsonSignatureAndUserButNeverTheTokenOrKeys) {
    Log::logVeskStack = true;
    server.Answer(200, R"({"code":0})");
    PostRaw(server.BaseUrl() + "/v1/user/push/bind", {{"push_id", "abc"}});
    server.Answer(503, "busy");
    logs.Expect("Response Error: ");
    PostRaw(server.BaseUrl() + "/v1/user/push/bind", {{"push_id", "abc"}});

    bool sawRequest = false, sawResponse = false, sawError = false;
    for (const auto& line : logs.Lines()) {
        // These three checks run on each captured line, not just on the request lines, so a secret
        // printed anywhere in the exchange fails the test.
        EXPECT_EQ(line.find("secret-token-123"), std::string::npos) << line;
        EXPECT_EQ(line.find("TumblaSign01"), std::string::npos) << line;
        EXPECT_EQ(line.find("TumblaDevKey0001"), std::string::npos) << line;
        if (line.find("Request: ") != std::string::npos) {
            sawRequest = true;
            EXPECT_NE(line.find(R"({"push_id":"abc"})"), std::string::npos) << line;
            EXPECT_NE(line.find(", 42"), std::string::npos) << line;
        }
        if (line.find("Response: ") != std::string::npos) sawResponse = true;
        if (line.find("Response Error: ") != std::string::npos) {
            sawError = true;
            EXPECT_NE(line.find("503"), std::string::npos) << line;
        }
    }
    // The checks inside the loop would pass unnoticed if the matching lines were never logged; the
    // three flags rule that out.
    EXPECT_TRUE(sawRequest && sawResponse && sawError);
}

// A loopback peer that answers every connection with a long body sent two
// bytes a second: above curl's low-speed floor, so only an overall time-out
// ends the request.
class DripServer {
public:
    DripServer() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is 0, so the system picks a free one, and getsockname reads it
        // back for BaseUrl(). No test depends on a fixed port.
        bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(listener, 4);
        socklen_t length = sizeof at;
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length);
        port = ntohs(at.sin_port);
        thread = std::thread([this] {
            // Waits for a single connection. If none comes, the destructor's shutdown of the
            // listener ends the wait and the negative result ends the thread.
            const int peer = accept(listener, nullptr, nullptr);
            if (peer < 0) return;
            char buffer[4096];
            (void)!read(peer, buffer, sizeof buffer);
            // The header promises 1000 bytes, which at two a second would take over eight minutes,
            // so the client cannot see the body as complete during the test.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
            (void)!write(peer, head.data(), head.size());
            // The flag is looked at about every half second, so destroying the server can take
            // that long.
            while (!done) {
                if (write(peer, "x", 1) != 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            close(peer);
        });
    }
    ~DripServer() {
        // The flag ends the sending loop and the shutdown wakes a pending accept. The join comes
        // last, because the thread still reads the members until it ends.
        done = true;
        shutdown(listener, SHUT_RDWR);
        close(listener);
        thread.join();
    }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    int listener = -1;
    int port = 0;
    std::atomic<bool> done{false};
    std::thread thread;
};

TEST_F(CashServerHelperTest, ASignedPostToAPeerThatTricklesEndsAtTheRequestTimeOut) {
    // Has to come before the Post, as changing a setting also resets the clients that have cached
    // it.
    SetSetting("backend.requestTimeoutSeconds", 1.5);
    logs.Expect("Response Error: ");
    DripServer drip;
    Raw raw;
    const auto started = std::chrono::steady_clock::now();
    CashServerHelper::Post(drip.BaseUrl() + "/v1/x", {{"chips", 1}},
                           [&raw](bool ok, int64_t code, int32_t cost, const std::string& text) {
                               raw = {true, ok, code, cost, text};
                           });
    // Six seconds is well past the limit of 1.5, so a request with no overall time-out fails here
    // with its own message rather than at the upper bound below.
    ASSERT_TRUE(PumpUntil([&] { return raw.done; }, 6.0)) << "the request never ended";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_FALSE(raw.isSuccess);
    EXPECT_FALSE(raw.text.empty());
    // The lower bound shows that the time-out ended the request and not an early error. It sits a
    // little under 1.5 to allow for rounding, and the upper bound leaves room for a slow machine.
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 3.0);
}

TEST_F(CashServerHelperTest, CostTimeCountsFromTheRequestToTheFrameAfterTheTransfer) {
    server.Answer(200, R"({"code":0})");
    const double before = gameTime;
    const Raw raw = PostRaw(server.BaseUrl() + "/v1/x", {});
    // Game time stands still between frames, so the fixture can work out the same figure. Two
    // frames of 1/60 s make 33.3 ms, which is cut to 33 and passes the lower bound of 32.
    EXPECT_EQ(raw.costTime, static_cast<int32_t>((gameTime - before) * 1000.0));
    EXPECT_GE(raw.costTime, 2 * 16);  // at least the frame of the transfer and the one after
}

TEST_F(CashServerHelperTest, EnvelopeCasesFromTheWire) {
    // Each row is an input to ParseEnvelope with the expected result. Code -1 stands for an answer
    // that is not a usable envelope, and the message is then the text as received. A backend
    // refusal keeps its own code and message but loses its data. A code written as the text "0" is
    // accepted, while 1.5 is not.
    struct Case {
        const char* name;
        bool isSuccess;
        const char* text;
        int32_t code;
        const char* message;
        bool hasData;
    } const cases[] = {
        {"transport failure", false, "Connection refused", -1, "Connection refused", false},
        {"200 with an empty body", true, "", -1, "", false},
        {"code 0 without data", true, R"({"code":0})", 0, "", false},
        {"backend refusal", true, R"({"code":20101,"message":"not enough chips","data":{"balance":{}}})", 20101,
         "not enough chips", false},
        {"code as text", true, R"({"code":"0","data":{"balance":{"chips":5}}})", 0, "", true},
        {"no object", true, "[1,2]", -1, "[1,2]", false},
        {"code not an integer", true, R"({"code":1.5})", -1, R"({"code":1.5})", false},
    };
    logs.Expect("DeserializeJsonError 2");
    for (const auto& c : cases) {
        const auto r = CashServerHelper::ParseEnvelope<BuyToolsResult>("u", c.isSuccess, c.text);
        EXPECT_EQ(r.code, c.code) << c.name;
        // The placeholder tells a missing message from an empty one: rows that expect "" require a
        // message that is present and empty.
        EXPECT_EQ(r.message.value_or("<absent>"), c.message) << c.name;
        EXPECT_EQ(r.data.has_value(), c.hasData) << c.name;
    }
    // The table records only whether data is present, so the parsed content is checked here.
    const auto withData =
        CashServerHelper::ParseEnvelope<BuyToolsResult>("u", true, R"({"code":0,"data":{"balance":{"chips":7}}})");
    ASSERT_TRUE(withData.data);
    EXPECT_EQ(withData.data->balance.chips, 7);
}

TEST_F(CashServerHelperTest, AStringPayloadIsReadThroughTheWholeBodyRetry) {
    Log::logVeskStack = true;
    logs.Expect("DeserializeJsonError 1");
    // The payload is a bare string. The first attempt to read it fails and logs a line with the
    // payload; the retry succeeds, so the data arrives and no second error line may follow.
    const auto r = CashServerHelper::ParseEnvelope<std::string>("http://h/v1/user/push/bind", true,
                                                                R"({"code":0,"message":"m","data":"plain words"})");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.data.value_or("<absent>"), "plain words");
    EXPECT_EQ(r.message.value_or("<absent>"), "m");
    int first = 0, second = 0;
    for (const auto& line : logs.Lines()) {
        if (line.find("DeserializeJsonError 1: http://h/v1/user/push/bind, ") != std::string::npos &&
            line.find(", plain words, ") != std::string::npos)
            ++first;
        if (line.find("DeserializeJsonError 2") != std::string::npos) ++second;
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(CashServerHelperTest, APayloadThatFitsNeitherWayKeepsCodeAndMessageWithTwoErrorLines) {
    Log::logVeskStack = true;
    logs.Expect("DeserializeJsonError");
    // An array cannot become a BuyToolsResult in either attempt. The caller still gets code 0 with
    // the message, so code 0 alone does not prove that data is there.
    const auto r = CashServerHelper::ParseEnvelope<BuyToolsResult>("u", true,
                                                                   R"({"code":0,"message":"m","data":[1]})");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message.value_or(""), "m");
    EXPECT_FALSE(r.data);
    int lines = 0;
    // Each comparison adds 0 or 1, so this counts lines and not occurrences.
    for (const auto& line : logs.Lines()) lines += line.find("DeserializeJsonError") != std::string::npos;
    EXPECT_EQ(lines, 2);
}

TEST_F(CashServerHelperTest, PostOfAnEnvelopeTurnsEmptyAndFailedAnswersIntoCodeMinusOne) {
    logs.Expect("Response Error: ");
    // The 500 row carries a body that says code 0, yet the result must be -1 with "HTTP 500": with
    // a failing status the body is not read as an envelope.
    struct Case {
        int status;
        const char* body;
        const char* message;
    } const cases[] = {{200, "", ""}, {500, R"({"code":0})", "HTTP 500"}};
    for (const auto& c : cases) {
        server.Answer(c.status, c.body);
        // Declared inside the loop so that each case waits for its own answer and not the one
        // before.
        std::optional<ResponseData<std::string>> got;
        CashServerHelper::Post<std::string>(server.BaseUrl() + "/v1/x", {{"a", 1}},
                                            [&](const ResponseData<std::string>& r) { got = r; });
        ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->code, -1) << c.status;
        EXPECT_EQ(got->message.value_or("<absent>"), c.message) << c.status;
        EXPECT_FALSE(got->data);
    }
}

TEST_F(CashServerHelperTest, LatencyLevelsHaveInclusiveUpperBounds) {
    // Each limit is tested with the value on it and the one after it: 100 still belongs to 0_100
    // and 101 is the first in 100_300.
    const std::pair<int32_t, const char*> cases[] = {{0, "0_100"},      {100, "0_100"},     {101, "100_300"},
                                                     {300, "100_300"},  {301, "300_600"},   {600, "300_600"},
                                                     {601, "600_1200"}, {1200, "600_1200"}, {1201, "1200_x"}};
    // TimeLevel gives a C string, so the text has to be compared; EXPECT_EQ would compare
    // pointers.
    for (const auto& [ms, level] : cases) EXPECT_STREQ(CashServerHelper::TimeLevel(ms), level) << ms;
}

TEST_F(CashServerHelperTest, OnlyADrawOfZeroSendsThePingEventWithThePathAlone) {
    int draw = 1;
    // The draw is captured by reference, so assigning the variable later changes what the next
    // sample draws.
    CashServerHelper::SetLatencyDrawForTests([&] { return draw; });
    // Built from the client's own base URL, so that the event can be seen to drop that part and
    // keep the path.
    const std::string url = CashServerHelper::URL() + "/v1/pusher/tokencoin/chip";
    CashServerHelper::SampleLatency(url, 200, 1201, 0);
    EXPECT_TRUE(Events("analytics").empty());

    draw = 0;
    CashServerHelper::SampleLatency(url, 200, 1201, 20101);
    const auto sent = Events("analytics");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "server_ping_time");
    ASSERT_EQ(sent[0].parameters.size(), 4u);
    EXPECT_EQ(sent[0].parameters[0].stringValue, "/v1/pusher/tokencoin/chip");
    EXPECT_EQ(sent[0].parameters[1].stringValue, "1200_x");
    // The status is a 64-bit number (an integer parameter); the envelope code
    // a 32-bit one, sent as text.
    EXPECT_EQ(sent[0].parameters[2].kind, AnalyticsParameter::Kind::Long);
    EXPECT_EQ(sent[0].parameters[2].longValue, 200);
    EXPECT_EQ(sent[0].parameters[3].kind, AnalyticsParameter::Kind::String);
    EXPECT_EQ(sent[0].parameters[3].stringValue, "20101");
    // One sample reaches all three services, once each.
    EXPECT_EQ(Events("attribution").size(), 1u);
    EXPECT_EQ(Events("social").size(), 1u);
}

TEST_F(CashServerHelperTest, SamplingAnAnswerLeavesTheBoardsSharedDrawsAlone) {
    // An answer lands on whichever frame the network allows; a draw from the
    // shared stream there would move every later drop of a scripted run.
    const std::string url = CashServerHelper::URL() + "/v1/pusher/tokencoin/chip";
    EngineRandom::InitState(7);
    // Notes the first value after seeding with 7. After seeding again and taking 50 samples, the
    // next draw must be that same value; a sample that used the shared stream would have moved it
    // on.
    const int untouched = EngineRandom::Range(0, 1 << 30);
    EngineRandom::InitState(7);
    for (int i = 0; i < 50; ++i) CashServerHelper::SampleLatency(url, 200, 80, 0);
    EXPECT_EQ(EngineRandom::Range(0, 1 << 30), untouched);
    // Drops the seed so that the tests after this one do not inherit it.
    EngineRandom::ResetForTests();
}

TEST_F(CashServerHelperTest, ThePingSampleOfAFailedTransferCarriesWorkCodeMinusOne) {
    logs.Expect("Response Error: ");
    // With a draw of 0 the sample is sent for certain, so the event can be checked without
    // depending on chance.
    CashServerHelper::SetLatencyDrawForTests([] { return 0; });
    server.Answer(404, "");
    bool done = false;
    // Goes through the envelope form of Post, not SampleLatency, because the point is which work
    // code Post itself passes on when there is no envelope to take one from.
    CashServerHelper::Post<std::string>(server.BaseUrl() + "/v1/x", {},
                                        [&](const ResponseData<std::string>&) { done = true; });
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    const auto sent = Events("attribution");
    ASSERT_EQ(sent.size(), 1u);
    // The values are checked by position, so their order in the event is part of the test: the
    // HTTP status third and the work code fourth.
    EXPECT_EQ(sent[0].values[2], (std::pair<std::string, std::string>{"net_code", "404"}));
    EXPECT_EQ(sent[0].values[3], (std::pair<std::string, std::string>{"work_code", "-1"}));
}

TEST_F(CashServerHelperTest, GetHandsBackTheBodyOrFailsWithTheStatusLogged) {
    Log::logVeskStack = true;
    logs.Expect("Response Error: ");
    struct Case {
        int status;
        const char* body;
        bool isSuccess;
        const char* text;
    } const cases[] = {{200, R"({"ip":"127.0.0.1"})", true, R"({"ip":"127.0.0.1"})"}, {404, "missing", false, ""}};
    for (const auto& c : cases) {
        server.Answer(c.status, c.body);
        std::optional<std::pair<bool, std::string>> got;
        CashServerHelper::Get(server.BaseUrl() + "/ipinfo",
                              [&](bool ok, const std::string& text) { got.emplace(ok, text); });
        // The callback must wait for a later frame and not run inside Get, so a caller can finish
        // its own set-up first.
        EXPECT_FALSE(got) << "answered before a frame";
        ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
        // The body "missing" of the 404 is not handed on: the caller gets an empty text, and the
        // status is found in the log alone.
        EXPECT_EQ(*got, (std::pair<bool, std::string>{c.isSuccess, c.text})) << c.status;
    }
    EXPECT_EQ(server.Requests().back().method, "GET");
    bool sawStatus = false;
    for (const auto& line : logs.Lines()) {
        sawStatus |= line.find("Response Error: " + server.BaseUrl() + "/ipinfo, 404") != std::string::npos;
    }
    EXPECT_TRUE(sawStatus);
}

TEST_F(CashServerHelperTest, TheBaseUrlComesFromTheSettingsUnlessThePreferenceOverridesIt) {
    // This test overrides no setting, so the value is the one from the default settings.
    EXPECT_EQ(CashServerHelper::URL(), "http://127.0.0.1:48620/api");
    PlayerPrefs::SetString("CashServerURL", "http://127.0.0.1:9/api");
    // Read once: the preference counts from the next start.
    EXPECT_EQ(CashServerHelper::URL(), "http://127.0.0.1:48620/api");
    // Stands in for a restart of the game by clearing the cached URL. No request is sent, so
    // nothing needs to listen at the new address.
    CashServerHelper::ResetForTests();
    EXPECT_EQ(CashServerHelper::URL(), "http://127.0.0.1:9/api");
}

}  // namespace
}  // namespace tumbla::test
