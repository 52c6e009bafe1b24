#pragma once
// The static facade over the player's attribute store.
//
// Every value is a property backed by one attribute key and a cache: the
// first read fetches the stored value (storing the key's default when
// absent), later reads return the cache. Integer caches use 2,147,483,647 as
// their "not loaded" marker, so a stored value equal to it is re-read every
// time (and still returned correctly). Arrays, queues and records are shared
// with the store, so changing them in place changes the store.
//
// Every write goes to the store at once; the file is written only at save
// points (SaveData, throttled; SaveNow, unthrottled). Main thread only.
//
// Start-up: Open() (after which TICKS holds the launch time), then
// CountLaunch() and, with the build's version, VersionInfo()->Refresh(...).

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/AtomicFile.h"
#include "game/state/Attr.h"
#include "game/state/ConfigSystem.h"
#include "game/state/RewardCounts.h"
#include "game/state/ServerSeams.h"

namespace tumbla {

class UserData {
public:
    static constexpr int32_t kNotLoaded = std::numeric_limits<int32_t>::max();
    static constexpr int32_t FruitKinds = 38;
    static constexpr int32_t PhysicalSlots = 5;
    static constexpr int32_t PhysicalRefillMax = 40;  // the time refill stops here
    static constexpr int32_t SavedCoinMax = 6;
    static constexpr float CoinHardCap = 98.0f;
    static constexpr int32_t AmazonCardHardCap = 48;

    // --- Opening and saving -------------------------------------------------

    // Opens the player store from ConfigSystem::url() (an empty store when
    // there is none) and stamps TICKS with the UTC seconds since year 1.
    static void Open();
    // Counts this start-up in CounterInfo.launchTimes; once per process, after Open.
    static void CountLaunch();

    static ConfigData& Config();
    // Installs a store; nullptr installs a new empty one. All caches are
    // dropped, since they may share arrays and records with the old store.
    static void SetConfig(std::unique_ptr<ConfigData> config);

    static void SetAttr(Attr key, AttrValue value);
    // The stored value; when absent, `defaultValue` is stored and returned.
    static AttrValue& GetAttr(Attr key, AttrValue defaultValue);
    // The stored value, else `defaultValue`; the store is not changed.
    static AttrValue TryGetAttr(Attr key, AttrValue defaultValue);

    // Throttled save: skipped while the cached guide step is 0 or less, and
    // within 1 s of game time since the last throttled save.
    static void SaveData();
    // Unthrottled save of the whole store.
    static IoResult SaveNow();

    // --- Seams (see ServerSeams.h); empty pointers restore the defaults ------
    static void SetServerMirror(std::shared_ptr<IServerMirror> mirror);
    static void SetRewardQueueSource(std::shared_ptr<IRewardQueueSource> source);
    static IServerMirror& ServerMirror();

    // Drops the store, caches, seams (UserDataDoor too) and plain values (tests).
    static void ResetForTests();

    // --- Balances -------------------------------------------------------------
    static int32_t Token();
    static void SetToken(int32_t value);
    static void AddToken(float coin);  // adds the amount truncated toward zero; raises UPDATECOIN

    static float Coin();               // dollars
    static void SetCoin(float value);  // capped at min(coinLimit, 98)
    static void AddCoin(float coin);   // raises UPDATEHBCASH

    static int32_t AmazonCard();
    static void SetAmazonCard(int32_t value);  // capped at min(amazionLimit, 48)
    static void AddAmazonCard(int32_t card);   // raises UPDATE_AMAZON_CARD

    static IntArray Fruit();  // 38 kinds
    static void SetFruit(IntArray value);
    static int32_t FruitCollectTypeCount();
    static void AddFruit(int32_t idx);
    static void FruitResetAll(const std::vector<FruitNum>& nums);

    // --- Energy -----------------------------------------------------------------
    static IntArray Physical();  // one slot per token tier
    static int32_t PhysicalCount();
    static int64_t PhysicalTime();  // ticks; first read stores the server time
    static void SetPhysicalTime(int64_t ticks);
    static int32_t PhysicalCountTime();  // seconds to the next unit; first read 300
    static void SetPhysicalCountTime(int32_t seconds);
    static int32_t CoinPhysical();

    // The tier of the consumed unit; 0 without consuming while the roulette's
    // free time runs; -1 when there is no energy.
    static int32_t PhysicalConsume();
    static void PhysicalAdd(int32_t index, int32_t num);
    static void PhysicalAdd(const TokenCoinNum& num);
    static void PhysicalAdd(const std::vector<TokenCoinNum>& nums);
    static void PhysicalReset(const TokenCoinNum& num);
    static void PhysicalResetAll(const std::vector<TokenCoinNum>& nums);
    static void CoinPhysicalResetAll(const std::vector<ChipCoinNum>& nums);

    // --- Reward queues ----------------------------------------------------------
    static IntQueue TokenMulQueue();
    static IntQueue CoinMulQueue();
    // Refills at 0, 10, 100 or 200 queued tiers, then serves the first (0 when empty).
    static int32_t GetNextTokenMul();
    static int32_t GetNextCoinMul();

    // --- Counts -----------------------------------------------------------------
    static int32_t SlotsNum();
    static void SetSlotsNum(int32_t v);
    static void AddSlotsNum(int32_t num);
    static int32_t RouletteNum();
    static void SetRouletteNum(int32_t v);
    static void AddRouletteNum(int32_t num);
    static int32_t SavedCoinNum();  // 0-6
    static void SetSavedCoinNum(int32_t v);
    static void AddSavedCoinNum(int32_t num);

    static int32_t WallFreeCount();
    static void SetWallFreeCount(int32_t v);
    static int64_t WallFreeCheckTime();
    static void SetWallFreeCheckTime(int64_t ticks);
    static int32_t ShakeFreeCount();
    static void SetShakeFreeCount(int32_t v);
    static int32_t NoBaffleFreeCount();
    static void SetNoBaffleFreeCount(int32_t v);
    static int32_t GetTokenByVideoCount();
    static void SetGetTokenByVideoCount(int32_t v);
    static int64_t GetTokenByVideoTime();
    static void SetGetTokenByVideoTime(int64_t ticks);
    static int32_t GetTokenNoVideoCount();
    static void SetGetTokenNoVideoCount(int32_t v);
    static int64_t GetTokenNoVideoTime();
    static void SetGetTokenNoVideoTime(int64_t ticks);

    static int32_t VibrateFlag();
    static void SetVibrateFlag(int32_t v);
    static int32_t CurGuideID();
    static void SetCurGuideID(int32_t v);
    static int32_t BuyPhysical();
    static void SetBuyPhysical(int32_t v);
    static int32_t TokenID();
    static void SetTokenID(int32_t v);
    static int32_t TokenBuy();
    static void SetTokenBuy(int32_t v);
    static int32_t TriggerId();
    static void SetTriggerId(int32_t v);
    static int32_t TriggerDetailId();
    static void SetTriggerDetailId(int32_t v);

    // --- Records ----------------------------------------------------------------
    static std::shared_ptr<::tumbla::Account> AccountInfo();
    static void SetAccountInfo(std::shared_ptr<::tumbla::Account> v);
    static std::shared_ptr<::tumbla::CounterInfo> CounterInfo();  // CheckValue() on every load
    static void SetCounterInfo(std::shared_ptr<::tumbla::CounterInfo> v);
    static std::shared_ptr<::tumbla::TimeInfo> TimeInfo();
    static void SetTimeInfo(std::shared_ptr<::tumbla::TimeInfo> v);
    static std::shared_ptr<::tumbla::VersionInfo> VersionInfo();
    static void SetVersionInfo(std::shared_ptr<::tumbla::VersionInfo> v);
    // Records owned by other modules, carried as opaque bytes with a type name.
    static std::shared_ptr<OpaqueRecord> SceneData();  // type "SceneData"
    static void SetSceneData(std::shared_ptr<OpaqueRecord> v);
    static std::shared_ptr<OpaqueRecord> LuckyEnergyData();  // type "LuckyEnergy"
    static void SetLuckyEnergyData(std::shared_ptr<OpaqueRecord> v);
    // The cash-out rule list; nullptr until one is stored (a first read stores "nothing").
    static std::shared_ptr<OpaqueRecord> CashRules();
    static void SetCashRules(std::shared_ptr<OpaqueRecord> v);

    // --- Plain values of the last login and the roulette hint (not stored) ------
    static inline int32_t OfflineToken = 0;
    static inline int32_t OfflineTime = 0;
    static inline int32_t OfflineChips = 0;
    static inline int32_t RewardNum = 0;
    static inline int32_t RewardType = 0;
    static inline std::string weight;
};

}  // namespace tumbla
