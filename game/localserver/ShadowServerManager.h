#pragma once
// The local game server: answers the game's server requests on the device
// from its own store (ShadowServerData) and draws (SlotsManager), and asks
// the maker backend for the cash-out family.
//
// Local operations call their completion before they return. These end by
// stamping ShadowServerData::LatestTime with the network time, after the
// completion ran: Login, GetTokenCoinBuyCD, GetTokenCoinBuyVideo,
// ConsumeTokenCoin, ConsumeChipCoin, GetSlotsResult, GetRouletteResult,
// SendPusherReward, GetTokenChipQueue, BindFacebook, CheckFacebook. The
// others leave it as it is. Do-nothing operations never call back.
//
// InitServer must have finished (network time known) before Login. Game code
// calls CashServerHelper, which routes here; tests may call this directly.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"
#include "game/state/Account.h"

namespace tumbla {

class HttpClient;

class ShadowServerManager {
public:
    // Creates the frame/pause/quit hook object, makes the login-time copy the
    // game's server clock, installs the player-store seams and fetches the
    // network time; onFinish runs once the time is known. `client` must
    // outlive the fetch.
    static void InitServer(HttpClient& client, std::function<void()> onFinish);
    // Drops every piece of the local server's process-wide state (its store,
    // hooks, clocks, random source, draws, config, backends) as a new process
    // has it (tests).
    static void ResetForTests();
    // The player store's mirror and reward-queue source (ServerSeams.h), backed
    // by this server. Idempotent; start-up may call it right after UserData::Open.
    static void InstallPlayerSeams();

    static void Login(ServerAction<LoginResult> action);
    static void GetTokenCoinBuyCD(ServerAction<TokenCoinNums> action);
    // type 1: after a rewarded video (+40 energy); any other: a free refill (+5).
    static void GetTokenCoinBuyVideo(int32_t type, ServerAction<VideoTokenResult> action);
    static void GetTokenCoinBuyShake(ServerAction<TokenCoinNums> action);
    static void ConsumeTokenCoin(const TokenCoinNums& tokenCoinNums, ServerAction<TokenCoinNums> action);
    static void ConsumeChipCoin(const ChipCoinNums& chipCoinNums, ServerAction<ChipCoinNums> action);
    static void GetSlotsResult(ServerAction<SlotsResult> action);
    static void GetRouletteResult(ServerAction<RouletteResult> action);
    static void SendPusherReward(const PusherReward& pusherReward, ServerAction<BalanceResult> action);
    // type 1: a token tier batch; any other: a coin tier batch.
    static void GetTokenChipQueue(int32_t type, ServerAction<TokenChipQueueResult> action);
    static void RecordIP(const std::string& url, const std::string& info, ServerAction<std::string> action);
    static void BindFacebook(const FBUserInfo& userInfo, ServerAction<std::string> action);
    static void CheckFacebook(const FBUserInfo& userInfo, ServerAction<OldRecord> action);

    // Asked of the maker backend; answered in a later frame.
    static void SendVerifyCode(const std::string& phone, const std::string& zoneCode,
                               ServerAction<std::string> action);
    // `name` is not sent; the zone sent is the account's withDrawInfo.zoneIndex
    // (`zoneCode` is not used).
    static void CashApply(int32_t cash_config_id, const std::string& phone, const std::string& email,
                          const std::string& name, const std::string& code, const std::string& zoneCode,
                          ServerAction<BalanceResult> action);
    // The backend's rules, else the built-in ones. Nothing is answered without `action`.
    static void CashRuleList(ServerAction<CashOutRules> action);
    static void GetApplyHistory(std::function<void(const RecordResult&)> action);

    // Remote-only operations: the local server does nothing and never calls back.
    static void SaveProgress(const std::string& progress, ServerAction<std::string> action);
    static void BindOneSignal(const std::string& user_id, ServerAction<std::string> action);
    static void ChooseFacebookOldRecord(const FBUserInfo& userInfo, const UserInfoRecord& record,
                                        ServerAction<OldRecord> action);
    static void SendUserComment(int32_t rate, const std::string& content, int32_t src_type,
                                ServerAction<std::string> action);
    static void CashHistory(int32_t page_index, int32_t page_size, ServerAction<CashApplyHistorys> action);
    static void CoverAccount(const std::string& business_id, const std::string& user_id,
                             ServerAction<OldRecord> action);

    // Player dollars as server chips: rounded to the nearest hundredth.
    static int32_t PlayerChips();
};

}  // namespace tumbla
