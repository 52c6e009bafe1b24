#pragma once
// The remote game backend's protocol: a request object is written as JSON,
// encrypted (AESUtil), signed, and posted as the form
//   data=<Base64>&signature=<md5>&timestamp=<unix seconds>
// with the header "Authorization: <account's authorization, or empty>".
// The signature is the lower-case MD5 of data + the signing constant
// (setting "crypto.signKey") + the account's user id in decimal + the
// timestamp. The answer is the envelope {"code","message","data"}.
//
// This is the HTTP side of the game's server facade. The routing facade
// (game/localserver/CashServerHelper.h) owns the operations and decides
// which are answered on the device; its remote ones (SaveProgress,
// BindOneSignal, ChooseFacebookOldRecord, CoverAccount, SendUserComment,
// CashHistory, BuyToken, BuyTools) reach the wire through
// RemoteBackendClient (BackendClients.h), which calls Post here. The class
// lives in its own namespace so the two halves keep the one name without
// clashing.
//
// Log lines name the URL, the plain request JSON, the signature and the
// user id; the authorization token, the key, the vector and the signing
// constant never reach the log.
//
// Main thread only. Completions arrive from WebRequestHost::Poll(), one
// frame after the transfer ended.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/http/HttpTypes.h"
#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"
#include "game/foundation/TypeExtension.h"
#include "game/localserver/ResponseData.h"

namespace tumbla::backend {

class CashServerHelper {
public:
    // (isSuccess, HTTP status, milliseconds from the request to the frame
    // after it ended, the answer body or the transport error text).
    using RawCompletion =
        std::function<void(bool isSuccess, int64_t respCode, int32_t costTime, const std::string& text)>;
    using TextCompletion = std::function<void(bool isSuccess, const std::string& text)>;

    // The remote backend base URL: the setting "backend.gameBaseUrl", or the
    // preference "CashServerURL" when that key exists. Read once.
    static const std::string& URL();
    // The web cash page: the setting "backend.cashPageUrl". Read once.
    static const std::string& S3URL();

    // The signed POST. A null `obj` is sent as "{}".
    static void Post(const std::string& url, const nlohmann::ordered_json& obj, RawCompletion onCompletion);

    // The signed POST read as an envelope; `action` always receives one.
    // One request in a hundred reports its latency ("server_ping_time").
    template <class T>
    static void Post(const std::string& url, const nlohmann::ordered_json& obj, ServerAction<T> action) {
        Post(url, obj,
             [url, action = std::move(action)](bool isSuccess, int64_t respCode, int32_t costTime,
                                               const std::string& text) {
                 ResponseData<T> envelope = ParseEnvelope<T>(url, isSuccess, text);
                 SampleLatency(url, respCode, costTime, isSuccess ? envelope.code : -1);
                 if (action) action(envelope);
             });
    }

    // A GET with a 20-second time-out; (false, transport error text) on failure.
    static void Get(const std::string& url, TextCompletion onCompletion);

    // The answer text as an envelope (see the .cpp for the rules).
    template <class T>
    static ResponseData<T> ParseEnvelope(const std::string& url, bool isSuccess, const std::string& text);

    // The "code" of an envelope text; nothing when it is none. Logs nothing.
    static std::optional<int32_t> EnvelopeCode(const std::string& text);

    // The latency bucket of `costTime` milliseconds: "0_100", "100_300",
    // "300_600", "600_1200" or "1200_x".
    static const char* TimeLevel(int32_t costTime);
    // Draws 0-99; on 0 sends "server_ping_time" with the URL less URL().
    static void SampleLatency(const std::string& url, int64_t respCode, int32_t costTime, int32_t workCode);

    // The form of one request, as Post builds it.
    struct SignedForm {
        std::string json;
        std::string data;
        std::string timestamp;
        std::string signature;
        HttpFields Fields() const { return {{"data", data}, {"signature", signature}, {"timestamp", timestamp}}; }
    };
    static SignedForm Sign(const nlohmann::ordered_json& obj, int64_t userId, int64_t unixSeconds);

    // Tests: the 0-99 draw of the latency sample, and the URLs read again.
    static void SetLatencyDrawForTests(std::function<int32_t()> draw);
    static void ResetForTests();

private:
    struct EnvelopeHead {
        bool valid = false;  // a JSON object whose "code" is an integer
        int32_t code = -1;
        std::string message;
        std::optional<std::string> payload;  // the text form of "data"
        std::string error;
    };
    static EnvelopeHead ReadHead(const nlohmann::json& tree);
    static void LogDeserializeError(int which, const std::string& url, const std::string& typeName,
                                    const std::string& text, const std::string& error);
};

// Envelope parsing:
// 1. A failed transfer or an empty text: code -1, message = the text.
// 2. Members are read in their text form (JSON text for objects and arrays,
//    the bare value for plain values). code = the text form of "code" as a
//    32-bit integer; message = that of "message" ("" when absent); the
//    payload text = that of "data". A body that is no JSON object, or whose
//    code is no integer, is answered as code -1 with the body as message.
// 3. A non-zero code, or an empty payload text: data stays absent.
// 4. The payload text is read as JSON into T. When that fails
//    ("DeserializeJsonError 1"), the whole body is read as ResponseData<T>;
//    when that fails too ("DeserializeJsonError 2"), code and message of
//    step 2 stand and data stays absent.
template <class T>
ResponseData<T> CashServerHelper::ParseEnvelope(const std::string& url, bool isSuccess, const std::string& text) {
    if (!isSuccess || text.empty()) return ResponseData<T>::Failure(-1, text);
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    const EnvelopeHead head = tree ? ReadHead(*tree) : EnvelopeHead{false, -1, {}, {}, error};
    if (!head.valid) {
        LogDeserializeError(2, url, TypeExtension::GetTypeName<ResponseData<T>>(), text, head.error);
        return ResponseData<T>::Failure(-1, text);
    }
    ResponseData<T> r;
    r.code = head.code;
    r.message = head.message;
    if (r.code != 0 || !head.payload || head.payload->empty()) return r;

    T value{};
    const auto payloadTree = ParseJsonLimited(*head.payload, &error);
    if (payloadTree && json_fields::FromJson(*payloadTree, value, &error)) {
        r.data = std::move(value);
        return r;
    }
    LogDeserializeError(1, url, TypeExtension::GetTypeName<T>(), *head.payload, error);
    ResponseData<T> whole;
    if (json_fields::FromJson(*tree, whole, &error)) {
        if (!whole.message) whole.message = std::string();
        return whole;
    }
    LogDeserializeError(2, url, TypeExtension::GetTypeName<ResponseData<T>>(), text, error);
    return r;
}

}  // namespace tumbla::backend
