/*
 * Holds the one State that both sources of UserData work on, reached through S(), and ties the
 * AttrStore template to the player's dictionary. A property read tries its field in Caches first
 * and goes through Attrs to the dictionary only while that field holds its marker or a null
 * pointer. Cached arrays, queues and records are the store's own objects, so config and cache have
 * to be replaced together.
 */
#pragma once
// Shared internals of UserData's two source files. Not for other modules.

#include <cfloat>
#include <memory>

#include "game/state/AttrStore.h"
#include "game/state/UserData.h"

namespace tumbla::userdata_detail {

constexpr int32_t kIntMarker = UserData::kNotLoaded;
// Compared with == and never computed. Balances are capped at 98 or less, so no real amount can
// equal it.
constexpr float kFloatMarker = FLT_MAX;
constexpr int64_t kEmptyDate = 0;  // year 1: also the "not loaded" marker of date caches

// One cache per property; reset as a whole.
struct Caches {
    int32_t token = kIntMarker, slotsNum = kIntMarker, rouletteNum = kIntMarker;
    int32_t curGuideID = kIntMarker, triggerId = kIntMarker, triggerDetailId = kIntMarker;
    float coin = kFloatMarker;
    int32_t coinPhysical = kIntMarker, physicalCountTime = kIntMarker, amazonCard = kIntMarker;
    int32_t vibrate = kIntMarker, wallFreeCount = kIntMarker, shakeFreeCount = kIntMarker;
    int32_t getTokenByVideoCount = kIntMarker, getTokenNoVideoCount = kIntMarker;
    int32_t savedCoinNum = kIntMarker, tokenID = kIntMarker, buyPhysical = kIntMarker, tokenBuy = kIntMarker;
    int32_t noBaffleFreeCount = kIntMarker;
    int64_t physicalTime = kEmptyDate, wallFreeTime = kEmptyDate, getTokenByVideoTime = kEmptyDate;
    int64_t getTokenNoVideoTime = kEmptyDate;
    IntArray fruit, physical;
    IntQueue coinMulQueue, tokenMulQueue;
    std::shared_ptr<Account> accountInfo;
    std::shared_ptr<CounterInfo> counterInfo;
    std::shared_ptr<TimeInfo> timeInfo;
    std::shared_ptr<VersionInfo> versionInfo;
    std::shared_ptr<OpaqueRecord> sceneData, luckyEnergy;
};

struct State {
    // An empty store from the start, so properties work even before Open().
    std::unique_ptr<ConfigData> config = std::make_unique<ConfigData>();
    Caches cache;
    double lastTime = 0;
    bool launchCounted = false;
    std::shared_ptr<IServerMirror> mirror = std::make_shared<IServerMirror>();
    std::shared_ptr<IRewardQueueSource> queueSource = std::make_shared<IRewardQueueSource>();
};

State& S();

// The player's store as AttrStore sees it.
struct UserDataStore {
    using Key = Attr;
    static constexpr int32_t kNotLoaded = UserData::kNotLoaded;
    static constexpr const char* kTag = "UserData";
    static constexpr const char* kLogPrefix = "";
    static int32_t KeyOf(Attr key) { return AttrKey(key); }
    // Looked up through S() at each call, so Attrs follows a store installed later by SetConfig.
    static AttrDic& Dic() { return S().config->attrDic; }
};
using Attrs = AttrStore<UserDataStore>;

}  // namespace tumbla::userdata_detail
