#pragma once
// Shared internals of UserData's two source files. Not for other modules.

#include <cfloat>
#include <memory>

#include "game/state/UserData.h"

namespace tumbla::userdata_detail {

constexpr int32_t kIntMarker = UserData::kNotLoaded;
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
    std::unique_ptr<ConfigData> config = std::make_unique<ConfigData>();
    Caches cache;
    double lastTime = 0;
    bool launchCounted = false;
    std::shared_ptr<IServerMirror> mirror = std::make_shared<IServerMirror>();
    std::shared_ptr<IRewardQueueSource> queueSource = std::make_shared<IRewardQueueSource>();
};

State& S();

// The stored value of type T under `key`; `def` is stored when the key is
// absent or holds another type (the latter is bad data and is logged).
template <class T>
T& Typed(Attr key, T def);

extern template int32_t& Typed<int32_t>(Attr, int32_t);
extern template float& Typed<float>(Attr, float);
extern template DateTicks& Typed<DateTicks>(Attr, DateTicks);
extern template IntArray& Typed<IntArray>(Attr, IntArray);
extern template IntQueue& Typed<IntQueue>(Attr, IntQueue);

inline int32_t LoadInt(int32_t& cache, Attr key, int32_t def) {
    if (cache == kIntMarker) cache = Typed<int32_t>(key, def);
    return cache;
}
inline void StoreInt(int32_t& cache, Attr key, int32_t v) {
    cache = v;
    UserData::SetAttr(key, v);
}
inline int64_t LoadDate(int64_t& cache, Attr key, int64_t def) {
    if (cache == kEmptyDate) cache = Typed<DateTicks>(key, DateTicks{def}).ticks;
    return cache;
}
inline void StoreDate(int64_t& cache, Attr key, int64_t v) {
    cache = v;
    UserData::SetAttr(key, DateTicks{v});
}

}  // namespace tumbla::userdata_detail
