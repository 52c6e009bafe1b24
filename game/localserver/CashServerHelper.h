#pragma once
// The game's one door to "the server". Every operation takes a completion
// that receives a ResponseData envelope. Most are answered on the device by
// the local server (ShadowServerManager) before the call returns; the
// cash-out family is answered by the maker backend through the local server
// in a later frame; the remote ones are posted to the game backend
// (ServerBackends::Remote) and answered in a later frame.
//
// Login also runs the post-login update of the player state for every
// answer with code 0, before the caller's completion sees the same answer:
// server time, day change, daily-grant clock, account ids, balances, offline
// values, energy, reward queues, and an unthrottled save of the player file.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "game/localserver/ResponseData.h"
#include "game/localserver/ServerRecords.h"
#include "game/state/Account.h"

namespace tumbla {

class CashServerHelper {
public:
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

    // Through the local server to the maker backend; the zone is the account's
    // decimal withDrawInfo.zoneIndex. `wx_open_id` is not sent.
    static void SendVerifyCode(const std::string& phone, ServerAction<std::string> action);
    static void CashApply(int32_t cash_config_id, const std::string& phone, const std::string& email,
                          const std::string& name, const std::string& code, const std::string& wx_open_id,
                          ServerAction<BalanceResult> action);
    static void CashRuleList(ServerAction<CashOutRules> action);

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

    // A remote answer text as an envelope: a failed transfer or an empty text
    // gives code -1 with the text as message; a payload that does not fit T
    // keeps code and message, leaves data absent and logs an error line.
    template <class T>
    static ResponseData<T> ParseEnvelope(bool isSuccess, const std::string& text, const std::string& path);
};

}  // namespace tumbla

#include "game/localserver/CashServerHelperEnvelope.h"
