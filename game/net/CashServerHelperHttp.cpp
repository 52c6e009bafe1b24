/*
 * Sends the cash backend's requests: POSTs whose JSON is encrypted and signed for the current
 * account, and plain GETs. An answer arrives in the HTTP client's callback, is put off through
 * WebRequestHost::AfterNextPoll and only then reaches the caller's completion. Reading the
 * envelope and sampling latency are separate steps that Post and Get leave to their callers. The
 * base URLs are resolved on first use and kept in one shared state, which ResetForTests clears.
 */
#include "game/net/CashServerHelper.h"

#include <charconv>
#include <optional>

#include "engine/base/Random.h"
#include "engine/crypto/Crypto.h"
#include "engine/http/HttpClient.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/net/AESUtil.h"
#include "game/net/AnalyticsUtil.h"
#include "game/net/HashUtil.h"
#include "game/net/WebRequestHost.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "CashServerHelper";
constexpr double kGetTimeoutSeconds = 20.0;

// An unset optional means "not looked up yet", so an empty configured URL is still cached and not
// looked up again.
struct HelperState {
    std::optional<std::string> url;
    std::optional<std::string> s3Url;
    std::function<int32_t()> latencyDraw;
};

HelperState& State() {
    static HelperState state;
    return state;
}

struct Caller {
    int64_t userId = 0;
    std::string authorization;
};

// Without an account the id stays 0 and the authorization empty; Post still sends the request and
// signs it with "0".
Caller CurrentCaller() {
    Caller caller;
    if (const auto account = UserData::AccountInfo()) {
        caller.userId = account->user_id;
        caller.authorization = account->authorization.value_or("");
    }
    return caller;
}

// A member's text form: JSON text for objects and arrays, the bare value
// for plain values.
std::string TextForm(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// The whole text must be one number in range: "12" gives 12, while "", "12a", "1.0" and
// "2147483648" give nullopt.
std::optional<int32_t> ParseInt32(const std::string& text) {
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

// A stored "CashServerURL" preference wins over the setting, but only if it exists at the first
// call; later changes go unseen while the value is cached. The returned reference points into the
// shared state, so don't hold it across ResetForTests.
const std::string& CashServerHelper::URL() {
    HelperState& s = State();
    if (!s.url) {
        s.url = Settings::Global().GetString("backend.gameBaseUrl");
        if (PlayerPrefs::HasKey("CashServerURL")) s.url = PlayerPrefs::GetString("CashServerURL");
    }
    return *s.url;
}

const std::string& CashServerHelper::S3URL() {
    HelperState& s = State();
    if (!s.s3Url) s.s3Url = Settings::Global().GetString("backend.cashPageUrl");
    return *s.s3Url;
}

CashServerHelper::SignedForm CashServerHelper::Sign(const nlohmann::ordered_json& obj, int64_t userId,
                                                     int64_t unixSeconds) {
    SignedForm form;
    // A null tree would dump as "null"; an empty object is sent instead.
    form.json = obj.is_null() ? "{}" : obj.dump();
    form.data = AESUtil::Encrypt(form.json);
    form.timestamp = std::to_string(unixSeconds);
    const std::string signKey = Settings::Global().GetString("crypto.signKey");
    // The signature covers the encrypted text, not the JSON, joined in the order data, key, user
    // id, timestamp with no separators. Changing the order or any part changes the digest.
    // GetMD5Hash returns upper-case hex, hence the lowering.
    form.signature = Crypto::AsciiLower(
        HashUtil::GetMD5Hash(form.data + signKey + std::to_string(userId) + form.timestamp));
    return form;
}

void CashServerHelper::Post(const std::string& url, const nlohmann::ordered_json& obj, RawCompletion onCompletion) {
    const Caller caller = CurrentCaller();
    // One timestamp for the signature and the form field.
    const SignedForm form = Sign(obj, caller.userId, WebRequestHost::UnixSeconds());
    Log::D(kTag, "Request: {0}, {1}, {2}, {3}", url, form.json, form.signature, caller.userId);

    RequestOptions options;
    options.timeoutSeconds = WebRequestHost::RequestTimeoutSeconds();
    options.headers.emplace_back("Authorization", caller.authorization);
    const double requestTime = WebRequestHost::FrameTime();
    // Copied so that the response log names the account that sent the request, even if another one
    // is current by then.
    const int64_t userId = caller.userId;
    WebRequestHost::Client().PostForm(
        url, form.Fields(),
        [url, requestTime, userId, onCompletion = std::move(onCompletion)](const HttpResponse& response) {
            const bool ok = response.Succeeded();
            const int64_t status = response.status;
            // The failure text: the transport error, or the status when the
            // transfer itself worked ("" for a 200 without a body).
            std::string text = ok                        ? response.body
                               : !response.TransportOk() ? response.errorText
                               : status == 200           ? std::string()
                                                         : "HTTP " + std::to_string(status);
            WebRequestHost::AfterNextPoll([=, text = std::move(text)] {
                // Measured at delivery, so the wait for the poll counts too. Frame times 12.0 and
                // 12.5 give 500 ms, which TimeLevel puts in "300_600".
                const auto costTime = static_cast<int32_t>((WebRequestHost::FrameTime() - requestTime) * 1000.0);
                if (ok) {
                    Log::D(kTag, "Response: {0}, {1}, {2}, {3}", url, costTime, text, userId);
                } else {
                    Log::E(kTag, "Response Error: {0}, {1}, {2}, {3}, {4}", url, costTime, status, text, userId);
                }
                if (onCompletion) onCompletion(ok, status, costTime, text);
            });
        },
        options);
}

// Unlike Post, this sends no authorization or signature, uses a fixed timeout and logs the answer
// before the completion is deferred. The completion gets no status code, just the success flag and
// the text.
void CashServerHelper::Get(const std::string& url, TextCompletion onCompletion) {
    RequestOptions options;
    options.timeoutSeconds = kGetTimeoutSeconds;
    WebRequestHost::Client().Get(
        url,
        [url, onCompletion = std::move(onCompletion)](const HttpResponse& response) {
            const bool ok = response.Succeeded();
            const std::string text = ok ? response.body : response.errorText;
            if (ok) {
                Log::D(kTag, "Response: {0}, {1}", url, text);
            } else {
                Log::E(kTag, "Response Error: {0}, {1}, {2}", url, response.status, text);
            }
            WebRequestHost::AfterNextPoll([onCompletion, ok, text] {
                if (onCompletion) onCompletion(ok, text);
            });
        },
        options);
}

// Only `code` decides validity; the other members are optional. Going through TextForm lets both 0
// and "0" pass as code 0.
CashServerHelper::EnvelopeHead CashServerHelper::ReadHead(const nlohmann::json& tree) {
    EnvelopeHead head;
    if (!tree.is_object()) {
        head.error = "the answer is not a JSON object";
        return head;
    }
    const auto code = tree.find("code");
    const auto parsed = code == tree.end() ? std::nullopt : ParseInt32(TextForm(*code));
    if (!parsed) {
        head.error = "\"code\" is missing or not a 32-bit integer";
        return head;
    }
    head.valid = true;
    head.code = *parsed;
    if (const auto message = tree.find("message"); message != tree.end()) head.message = TextForm(*message);
    // A missing or null `data` leaves the payload untouched, so it can be told from an empty
    // string sent as `data`. Objects and arrays are kept as JSON text for a later typed read.
    if (const auto data = tree.find("data"); data != tree.end() && !data->is_null()) head.payload = TextForm(*data);
    return head;
}

// Gives nullopt both for text that doesn't parse and for a tree whose head is invalid; the parse
// error is dropped.
std::optional<int32_t> CashServerHelper::EnvelopeCode(const std::string& text) {
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    if (!tree) return std::nullopt;
    const EnvelopeHead head = ReadHead(*tree);
    return head.valid ? std::optional<int32_t>(head.code) : std::nullopt;
}

void CashServerHelper::LogDeserializeError(int which, const std::string& url, const std::string& typeName,
                                           const std::string& text, const std::string& error) {
    Log::E(kTag, "DeserializeJsonError {0}: {1}, {2}, {3}, {4}", which, url, typeName, text, error);
}

// Upper bounds are inclusive: 100 falls in "0_100" and 101 in "100_300".
const char* CashServerHelper::TimeLevel(int32_t costTime) {
    if (costTime <= 100) return "0_100";
    if (costTime <= 300) return "100_300";
    if (costTime <= 600) return "300_600";
    if (costTime <= 1200) return "600_1200";
    return "1200_x";
}

void CashServerHelper::SampleLatency(const std::string& url, int64_t respCode, int32_t costTime, int32_t workCode) {
    const auto& draw = State().latencyDraw;
    // Its own draws: an answer lands on whichever frame the network allows, and
    // a draw from the board's shared stream there would move every later drop.
    static SeededRandom sampling;
    const int32_t n = draw ? draw() : sampling.Next(0, 100);
    // Only a draw of 0 is reported; a test can force or suppress the event through the injected
    // draw.
    if (n != 0) return;
    std::string path = url;
    // The base is cut out so that events carry just the path. The empty check is essential:
    // find("") matches at 0 every time and erasing nothing would loop forever.
    if (const std::string& base = URL(); !base.empty()) {
        for (auto at = path.find(base); at != std::string::npos; at = path.find(base)) path.erase(at, base.size());
    }
    AnalyticsUtil::Log("server_ping_time", {{"url", path},
                                            {"time_level", std::string(TimeLevel(costTime))},
                                            {"net_code", respCode},
                                            {"work_code", workCode}});
}

// Passing an empty function brings back the built-in random draw.
void CashServerHelper::SetLatencyDrawForTests(std::function<int32_t()> draw) {
    State().latencyDraw = std::move(draw);
}

// Clears the cached URLs and the injected draw; the sampling generator lives outside this state
// and keeps its sequence.
void CashServerHelper::ResetForTests() {
    State() = HelperState{};
}

}  // namespace tumbla
