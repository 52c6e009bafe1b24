#pragma once
// The game's one door to "the server", in two halves.
//
// The routing facade (defined in game/localserver/CashServerHelper.cpp):
// every operation takes a completion that receives a ResponseData envelope.
// Most are answered on the device by the local server (ShadowServerManager)
// before the call returns; the cash-out family is answered by the maker
// backend through the local server in a later frame; the remote ones are
// posted to the game backend (ServerBackends::Remote) and answered in a
// later frame, their answer text read by ParseEnvelope below. Login also
// runs the post-login update of the player state for every answer with
// code 0, before the caller's completion sees the same answer: server time,
// day change, daily-grant clock, account ids, balances, offline values,
// energy, reward queues, and an unthrottled save of the player file.
//
// The HTTP half (defined in game/net/CashServerHelperHttp.cpp): the remote
// game backend's protocol. A request object is written as JSON, encrypted
// (AESUtil), signed, and posted as the form
//   data=<Base64>&signature=<md5>&timestamp=<unix seconds>
// with the header "Authorization: <account's authorization, or empty>".
// The signature is the lower-case MD5 of data + the signing constant
// (setting "crypto.signKey") + the account's user id in decimal + the
// timestamp. The answer is the envelope {"code","message","data"}.
// RemoteBackendClient (BackendClients.h) calls Post here for the facade's
// remote operations.
//
// Log lines name the URL, the plain request JSON, the signature and the
// user id; the authorization token, the key, the vector and the signing
// constant never reach the log.
//
// Main thread only. HTTP completions arrive from WebRequestHost::Poll(), one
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
#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"
#include "game/state/Account.h"

namespace tumbla {

class CashServerHelper {
public:
    // ---- The routing facade --------------------------------------------
    static constexpr bool IsLocal = true;

    // Remote paths under the game backend's base URL.
    struct Path {
        static constexpr const char* SaveProgress = "/v1/user/progress/save";
        static constexpr const char* BindOneSignal = "/v1/user/push/bind";
        static constexpr const char* ChooseOld = "/v1/user/facebook/chooseold";
        static constexpr const char* ReviewAdd = "/v1/review/add";
        static constexpr const char* CashHistory = "/v1/cash/history";
        static constexpr const char* BuyToken = "/v1/pusher/tokencoin/chip";
        static constexpr const char* BuyTools = "/v1/pusher/chip/consume";
    };

    // Local: call(true) at once.
    static void TryGetS3(std::function<void(bool)> call);
    static void Login(ServerAction<LoginResult> action);

    // Local, forwarded unchanged to ShadowServerManager's operation of the
    // same name and signature (one forwarding block in the .cpp).
    static void GetTokenCoinBuyCD(ServerAction<TokenCoinNums> action);
    static void GetTokenCoinBuyVideo(int32_t type, ServerAction<VideoTokenResult> action);
    static void GetTokenCoinBuyShake(ServerAction<TokenCoinNums> action);
    static void ConsumeTokenCoin(const TokenCoinNums& tokenCoinNums, ServerAction<TokenCoinNums> action);
    static void ConsumeChipCoin(const ChipCoinNums& chipCoinNums, ServerAction<ChipCoinNums> action);
    static void GetSlotsResult(ServerAction<SlotsResult> action);
    static void GetRouletteResult(ServerAction<RouletteResult> action);
    static void SendPusherReward(const PusherReward& pusherReward, ServerAction<BalanceResult> action);
    static void GetTokenChipQueue(int32_t type, ServerAction<TokenChipQueueResult> action);
    static void RecordIP(const std::string& url, const std::string& info, ServerAction<std::string> action);
    static void BindFacebook(const FBUserInfo& userInfo, ServerAction<std::string> action);
    static void CheckFacebook(const FBUserInfo& userInfo, ServerAction<OldRecord> action);
    static void CashRuleList(ServerAction<CashOutRules> action);

    // Through the local server to the maker backend; the zone is the account's
    // decimal withDrawInfo.zoneIndex. `wx_open_id` is not sent.
    static void SendVerifyCode(const std::string& phone, ServerAction<std::string> action);
    static void CashApply(int32_t cash_config_id, const std::string& phone, const std::string& email,
                          const std::string& name, const std::string& code, const std::string& wx_open_id,
                          ServerAction<BalanceResult> action);

    // Remote.
    static void SaveProgress(const std::string& progress, ServerAction<std::string> action);
    static void BindOneSignal(const std::string& user_id, ServerAction<std::string> action);
    static void ChooseFacebookOldRecord(const FBUserInfo& userInfo, const UserInfoRecord& record,
                                        ServerAction<OldRecord> action);
    static void SendUserComment(int32_t rate, const std::string& content, int32_t src_type,
                                ServerAction<std::string> action);
    static void CashHistory(int32_t page_index, int32_t page_size, ServerAction<CashApplyHistorys> action);
    static void CoverAccount(const std::string& business_id, const std::string& user_id,
                             ServerAction<OldRecord> action);
    static void BuyToken(int32_t chips, ServerAction<BuyTokenResult> action);
    static void BuyTools(int32_t chips, ServerAction<BuyToolsResult> action);

    // The player-state side of a successful login (steps described above).
    static void PostLoginUpdate(const LoginResult& result);

    // ---- The HTTP half ---------------------------------------------------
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

}  // namespace tumbla
