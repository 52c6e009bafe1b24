#pragma once
// The local server's own store: the balances it believes the player has,
// its energy counts, the day and spin counters that drive its limits and
// scripted results, and the time of the last request.
//
// Same scheme as the player store (UserData): an attribute dictionary keyed
// by ShadowServer::Attr, one cache per property that loads on first read
// (storing the default when the key is absent; integer caches use
// 2,147,483,647 as "not loaded", date caches the empty date), every write
// goes to the dictionary at once. The file "serverConfig" in the data folder
// is written through ConfigSystem (framed, atomic, recoverable) only at save
// points: every 10 s (timer "ShadowServerData": first after 11 s) and when
// the app pauses or quits (BehaviourUtil), throttled to one save per second
// of game time. Every save is a checkpoint (SaveCheckpoint): the player's
// store and the board snapshot are written with it, and the player's saves
// write this file too.
//
// Caps applied on every write and on the first load: Coin <= min(trunc(
// CounterInfo.coinLimit x 100), 9800) chips; AmazonCard <= min(
// CounterInfo.amazionLimit, 48); CoinPhysical within 0-40; AmazonCardInScene
// never below 0.
//
// First use of any member opens the store (Init). Main thread only.

#include <cstdint>
#include <limits>
#include <string>

#include "engine/base/DateTime.h"
#include "game/net/ServerRecords.h"
#include "game/localserver/ShadowServerAttr.h"
#include "game/state/AttrValue.h"
#include "game/state/ConfigSystem.h"

namespace tumbla {

namespace ShadowServer {
// The persisted record: the attribute dictionary (same shape as the player's).
using ConfigData = ::tumbla::ConfigData;
}  // namespace ShadowServer

class ShadowServerData {
public:
    using Attr = ShadowServer::Attr;
    static constexpr int32_t kNotLoaded = std::numeric_limits<int32_t>::max();
    static constexpr int32_t FruitKinds = 38;
    static constexpr int32_t PhysicalMax = 40;
    static constexpr int32_t CoinHardCap = 9800;  // chips
    static constexpr int32_t AmazonCardHardCap = 48;
    static constexpr const char* TimerKey = "ShadowServerData";
    static constexpr const char* FileName = "serverConfig";

    // Opens the store when it is not open yet (any member does this first).
    static void Init();
    // The data folder + "serverConfig".
    static std::string path();
    static ShadowServer::ConfigData& Config();

    static void SetAttr(Attr key, AttrValue value);
    // The stored value; when absent, `defaultValue` is stored and returned.
    static AttrValue& GetAttr(Attr key, AttrValue defaultValue);
    // The stored value, else `defaultValue`; the store is not changed.
    static AttrValue TryGetAttr(Attr key, AttrValue defaultValue);

    // Writes the file unless the last save was less than 1 s of game time ago.
    static void SaveData();
    // Writes the file now (pause and quit: what changed since the last
    // periodic save must not be lost to the one-second rule).
    static void SaveNow();
    // Game time (s) of the last save; 0 before the first.
    static double lastTime();

    // --- Properties ---------------------------------------------------------------
    static int32_t Token();
    static void SetToken(int32_t v);
    static int32_t Coin();  // chips
    static void SetCoin(int32_t chips);
    static int32_t AmazonCard();
    static void SetAmazonCard(int32_t v);
    static IntArray Fruit();  // 38 kinds; shared with the store
    static void SetFruit(IntArray v);
    static int32_t Physical();
    static void SetPhysical(int32_t v);
    static int32_t CoinPhysical();
    static void SetCoinPhysical(int32_t v);
    static DateTime PhysicalTime();  // first read stores the network time now
    static void SetPhysicalTime(DateTime v);
    static int32_t GetTokenByVideoCount();  // first read 30
    static void SetGetTokenByVideoCount(int32_t v);
    static int32_t GetTokenNoVideoCount();  // first read 10
    static void SetGetTokenNoVideoCount(int32_t v);
    static int32_t LoginDay();
    static void SetLoginDay(int32_t v);
    static DateTime LatestTime();  // first read: the empty date
    static void SetLatestTime(DateTime v);
    static int32_t RouletteTime();
    static void SetRouletteTime(int32_t v);
    static int32_t LoginTime();
    static void SetLoginTime(int32_t v);
    static int32_t AmazonCardInScene();
    static void SetAmazonCardInScene(int32_t v);
    static int32_t SlotsTime();
    static void SetSlotsTime(int32_t v);
    static int32_t EnterNightTime();
    static void SetEnterNightTime(int32_t v);
    static int32_t RouletteRecordTime();  // first read -1
    static void SetRouletteRecordTime(int32_t v);

    // chips = Coin, coins = Token, cards = AmazonCard, fruit_nums = (kind + 1,
    // count) for every kind with a count above 0, in kind order.
    static Balance balance();

    // Today's chip cap for Coin (see the header comment).
    static int32_t CoinCap();
    static int32_t AmazonCardCap();

    // Closes the store without saving, stops its timer and drops its
    // pause/quit subscriptions; the next use opens it again (tests).
    static void ResetForTests();
};

}  // namespace tumbla
