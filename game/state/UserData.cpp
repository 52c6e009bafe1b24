// Storage primitives, opening and saving, plain properties and records.
#include "game/state/UserData.h"

#include <fmt/format.h>

#include "engine/base/Paths.h"

#include "game/foundation/Log.h"
#include "game/core/GameClock.h"
#include "game/state/SaveCheckpoint.h"
#include "game/state/UserDataInternal.h"

namespace tumbla {
namespace userdata_detail {

// The state is built on the first call, so it exists whatever the order in which other static
// objects start up. Its config, mirror and queue source start non-null and the setters keep them
// so, which is why the rest of the class dereferences them without a check.
State& S() {
    static State state;
    return state;
}

// A record property: shared with the store, created when the key holds none.
template <class R>
std::shared_ptr<R>& Record(std::shared_ptr<R>& cache, Attr key,
                           const std::function<std::shared_ptr<R>()>& make, bool* loaded = nullptr) {
    // Two levels are tried: the cache, then the store. stored is a reference into the store, so
    // assigning make() to it puts the new record there, and the cache then points at the same
    // object. loaded is written only on this path; a cache hit leaves the caller's flag as it was.
    if (!cache) {
        auto& stored = Attrs::Typed<std::shared_ptr<R>>(key, nullptr);
        if (!stored) stored = make();
        cache = stored;
        if (loaded) *loaded = true;
    }
    return cache;
}

std::shared_ptr<OpaqueRecord> MakeOpaque(const char* typeName) {
    auto r = std::make_shared<OpaqueRecord>();
    r->typeName = typeName;
    return r;
}

}  // namespace userdata_detail

using namespace userdata_detail;

// --- Opening and saving ---------------------------------------------------------

void UserData::Open() {
    // The steps depend on their order. Reconcile must finish before DeserializeObject reads the
    // save, or a half-finished pair of files would be loaded.
    ConfigSystem::Init();
    // A kill between the two files of a save must not mix their moments.
    SaveCheckpoint::Reconcile(ConfigSystem::url(), Paths::DataPath() + SaveCheckpoint::kServerStoreFile);
    SetConfig(ConfigSystem::DeserializeObject());
    // The integer division keeps whole seconds, so TICKS holds seconds and not ticks. It comes
    // after SetConfig because an earlier stamp would land in the store being replaced.
    SetAttr(Attr::TICKS, static_cast<int64_t>(GameClock::UtcNowTicks() / GameClock::TicksPerSecond));
}

void UserData::CountLaunch() {
    // The flag sits in State and not in the store, so installing another store with SetConfig does
    // not allow a second count; only ResetForTests clears it.
    if (S().launchCounted) {
        Log::W("UserData", "CountLaunch called twice in one run; ignored");
        return;
    }
    S().launchCounted = true;
    // The record is shared with the store, so the increment needs no SetAttr. It reaches the file
    // at the next save.
    CounterInfo()->launchTimes += 1;
}

ConfigData& UserData::Config() {
    // The reference lasts only until SetConfig or ResetForTests replaces the store, so it must not
    // be kept across either.
    return *S().config;
}

void UserData::SetConfig(std::unique_ptr<ConfigData> config) {
    S().config = config ? std::move(config) : std::make_unique<ConfigData>();
    // Without this reset a property loaded from the old store, say a token count of 500, would go
    // on hiding the new store's value, and cached records would take changes that no longer reach
    // a save.
    S().cache = Caches{};
}

void UserData::SetAttr(Attr key, AttrValue value) {
    // Only the store is written here. A property whose cache is already loaded keeps returning its
    // old value, which is why the record setters below write the cache as well.
    Attrs::Set(key, std::move(value));
}

AttrValue& UserData::GetAttr(Attr key, AttrValue defaultValue) {
    // The result refers to the stored value itself, so assigning through it changes the store;
    // TryGetAttr returns a copy instead.
    return Attrs::Get(key, std::move(defaultValue));
}

AttrValue UserData::TryGetAttr(Attr key, AttrValue defaultValue) {
    return Attrs::TryGet(key, std::move(defaultValue));
}

void UserData::SaveData() {
    // The field, not the property: "not loaded" counts as positive.
    if (S().cache.curGuideID <= 0) return;
    const double t = GameClock::GameTimeSeconds();
    // After a save at 5.0 s, a call at 5.9 is dropped and one at 6.0 passes. lastTime starts at 0,
    // so calls in the first second of game time are dropped too.
    if (t - S().lastTime < 1.0) return;
    // Set before the write, so a failed save also waits out the second before the next attempt.
    S().lastTime = t;
    (void)SaveNow();  // a failure is logged and shown by the checkpoint, and written again at the next save
}

IoResult UserData::SaveNow() {
    // lastTime is left alone, so a throttled save may follow directly after this one.
    return SaveCheckpoint::Write();
}

void UserData::SetServerMirror(std::shared_ptr<IServerMirror> mirror) {
    // The default is a plain IServerMirror object rather than null, so the balance setters can
    // call the mirror unconditionally.
    S().mirror = mirror ? std::move(mirror) : std::make_shared<IServerMirror>();
}

void UserData::SetRewardQueueSource(std::shared_ptr<IRewardQueueSource> source) {
    S().queueSource = source ? std::move(source) : std::make_shared<IRewardQueueSource>();
}

IServerMirror& UserData::ServerMirror() {
    return *S().mirror;
}

void UserData::ResetForTests() {
    // Replacing State covers the store, caches, throttle time, launch flag and both seams. The two
    // doors and the static values of the last login live outside it and need their own resets.
    S() = State{};
    UserDataDoor::Reset();
    UserDataSoundDoor::Reset();
    OfflineToken = OfflineTime = OfflineChips = RewardNum = RewardType = 0;
    weight.clear();
}

// --- Plain properties -------------------------------------------------------------

int32_t UserData::PhysicalCountTime() {
    return Attrs::LoadInt(S().cache.physicalCountTime, Attr::PHYSICAL_COUNT_TIME, 300);
}
void UserData::SetPhysicalCountTime(int32_t v) {
    Attrs::StoreInt(S().cache.physicalCountTime, Attr::PHYSICAL_COUNT_TIME, v);
}
// There is no setter beside it: the value is written by CoinPhysicalResetAll as the sum of a list.
int32_t UserData::CoinPhysical() {
    return Attrs::LoadInt(S().cache.coinPhysical, Attr::PHYSICAL_COIN, 0);
}

int32_t UserData::SlotsNum() {
    return Attrs::LoadInt(S().cache.slotsNum, Attr::SLOTSNUM, 0);
}
// Raises no event; AddSlotsNum writes through here and then notifies. The roulette pair works the
// same way.
void UserData::SetSlotsNum(int32_t v) {
    Attrs::StoreInt(S().cache.slotsNum, Attr::SLOTSNUM, v);
}
int32_t UserData::RouletteNum() {
    return Attrs::LoadInt(S().cache.rouletteNum, Attr::ROULETTENUM, 0);
}
void UserData::SetRouletteNum(int32_t v) {
    Attrs::StoreInt(S().cache.rouletteNum, Attr::ROULETTENUM, v);
}

// kEmptyDate is both the default and the "not loaded" marker, so a time that was never set reads
// as 0 and is looked up again at the next read.
int64_t UserData::WallFreeCheckTime() {
    return Attrs::LoadDate(S().cache.wallFreeTime, Attr::WALL_FREE_TIME, kEmptyDate);
}
void UserData::SetWallFreeCheckTime(int64_t t) {
    Attrs::StoreDate(S().cache.wallFreeTime, Attr::WALL_FREE_TIME, t);
}
int64_t UserData::GetTokenByVideoTime() {
    return Attrs::LoadDate(S().cache.getTokenByVideoTime, Attr::GET_TOKEN_BY_VIDEO_TIME, kEmptyDate);
}
void UserData::SetGetTokenByVideoTime(int64_t t) {
    Attrs::StoreDate(S().cache.getTokenByVideoTime, Attr::GET_TOKEN_BY_VIDEO_TIME, t);
}
int64_t UserData::GetTokenNoVideoTime() {
    return Attrs::LoadDate(S().cache.getTokenNoVideoTime, Attr::GET_TOKEN_NO_VIDEO_TIME, kEmptyDate);
}
void UserData::SetGetTokenNoVideoTime(int64_t t) {
    Attrs::StoreDate(S().cache.getTokenNoVideoTime, Attr::GET_TOKEN_NO_VIDEO_TIME, t);
}

int32_t UserData::VibrateFlag() {
    return Attrs::LoadInt(S().cache.vibrate, Attr::VIBRATE, 0);
}
void UserData::SetVibrateFlag(int32_t v) {
    Attrs::StoreInt(S().cache.vibrate, Attr::VIBRATE, v);
}
// Reading this has an effect on saving: when no step is stored, the first read puts 0 in the
// cache, and SaveData then skips until SetCurGuideID stores a positive step.
int32_t UserData::CurGuideID() {
    return Attrs::LoadInt(S().cache.curGuideID, Attr::CURGUIDEID, 0);
}
void UserData::SetCurGuideID(int32_t v) {
    Attrs::StoreInt(S().cache.curGuideID, Attr::CURGUIDEID, v);
}
int32_t UserData::BuyPhysical() {
    return Attrs::LoadInt(S().cache.buyPhysical, Attr::BUYPHYSICAL, 0);
}
void UserData::SetBuyPhysical(int32_t v) {
    Attrs::StoreInt(S().cache.buyPhysical, Attr::BUYPHYSICAL, v);
}
int32_t UserData::TokenID() {
    return Attrs::LoadInt(S().cache.tokenID, Attr::TOKENID, 0);
}
void UserData::SetTokenID(int32_t v) {
    Attrs::StoreInt(S().cache.tokenID, Attr::TOKENID, v);
}
int32_t UserData::TokenBuy() {
    return Attrs::LoadInt(S().cache.tokenBuy, Attr::TOKENBUY, 0);
}
void UserData::SetTokenBuy(int32_t v) {
    Attrs::StoreInt(S().cache.tokenBuy, Attr::TOKENBUY, v);
}
int32_t UserData::TriggerId() {
    return Attrs::LoadInt(S().cache.triggerId, Attr::TriggerId, 0);
}
void UserData::SetTriggerId(int32_t v) {
    Attrs::StoreInt(S().cache.triggerId, Attr::TriggerId, v);
}
int32_t UserData::TriggerDetailId() {
    return Attrs::LoadInt(S().cache.triggerDetailId, Attr::TriggerDetailId, 0);
}
void UserData::SetTriggerDetailId(int32_t v) {
    Attrs::StoreInt(S().cache.triggerDetailId, Attr::TriggerDetailId, v);
}

// --- Records ------------------------------------------------------------------------

std::shared_ptr<Account> UserData::AccountInfo() {
    return Record<Account>(S().cache.accountInfo, Attr::AccountInfo,
                           [] { return std::make_shared<Account>(); });
}
void UserData::SetAccountInfo(std::shared_ptr<Account> v) {
    // The cache takes its copy before v is moved into the store; the other way round it would get
    // an empty pointer. Passing null empties both, and the next read creates a fresh default
    // record. The other record setters follow the same order.
    S().cache.accountInfo = v;
    SetAttr(Attr::AccountInfo, std::move(v));
}

// The type is written with its full name because inside the class the plain name means this
// method.
std::shared_ptr<::tumbla::CounterInfo> UserData::CounterInfo() {
    bool loaded = false;
    auto& r = Record<::tumbla::CounterInfo>(
        S().cache.counterInfo, Attr::CounterInfo,
        [] { return std::make_shared<::tumbla::CounterInfo>(::tumbla::CounterInfo::Create()); }, &loaded);
    // Runs when the record enters the cache, not on later reads. The record is already the store's
    // own object, so whatever the check changes is changed in the store as well.
    if (loaded) r->CheckValue();
    return r;
}
// The cache is filled directly, so CheckValue() does not run on a non-null record given here until
// it is loaded again from a store.
void UserData::SetCounterInfo(std::shared_ptr<::tumbla::CounterInfo> v) {
    S().cache.counterInfo = v;
    SetAttr(Attr::CounterInfo, std::move(v));
}

std::shared_ptr<::tumbla::TimeInfo> UserData::TimeInfo() {
    return Record<::tumbla::TimeInfo>(S().cache.timeInfo, Attr::TimeInfo,
                                      [] { return std::make_shared<::tumbla::TimeInfo>(); });
}
void UserData::SetTimeInfo(std::shared_ptr<::tumbla::TimeInfo> v) {
    S().cache.timeInfo = v;
    SetAttr(Attr::TimeInfo, std::move(v));
}

std::shared_ptr<::tumbla::VersionInfo> UserData::VersionInfo() {
    return Record<::tumbla::VersionInfo>(S().cache.versionInfo, Attr::VersionInfo,
                                         [] { return std::make_shared<::tumbla::VersionInfo>(); });
}
void UserData::SetVersionInfo(std::shared_ptr<::tumbla::VersionInfo> v) {
    S().cache.versionInfo = v;
    SetAttr(Attr::VersionInfo, std::move(v));
}

std::shared_ptr<OpaqueRecord> UserData::SceneData() {
    return Record<OpaqueRecord>(S().cache.sceneData, Attr::SCENEDATA, [] { return MakeOpaque("SceneData"); });
}
void UserData::SetSceneData(std::shared_ptr<OpaqueRecord> v) {
    S().cache.sceneData = v;
    SetAttr(Attr::SCENEDATA, std::move(v));
}

std::shared_ptr<OpaqueRecord> UserData::LuckyEnergyData() {
    return Record<OpaqueRecord>(S().cache.luckyEnergy, Attr::LUCKYENERGYDATA,
                                [] { return MakeOpaque("LuckyEnergy"); });
}
void UserData::SetLuckyEnergyData(std::shared_ptr<OpaqueRecord> v) {
    S().cache.luckyEnergy = v;
    SetAttr(Attr::LUCKYENERGYDATA, std::move(v));
}

std::shared_ptr<OpaqueRecord> UserData::CashRules() {
    // No cache: the default is nothing, so every read consults the store.
    AttrValue& v = GetAttr(Attr::CashOutRule, std::monostate{});
    // A value of another type, including the stored "nothing", gives a null get_if and so nullptr.
    // Otherwise the caller shares the stored record.
    if (auto* r = std::get_if<std::shared_ptr<OpaqueRecord>>(&v)) return *r;
    return nullptr;
}
void UserData::SetCashRules(std::shared_ptr<OpaqueRecord> v) {
    if (v) {
        SetAttr(Attr::CashOutRule, std::move(v));
    } else {
        // Null is kept as monostate, the same value a first read stores, so an absent rule list
        // has one form in the store.
        SetAttr(Attr::CashOutRule, std::monostate{});
    }
}

}  // namespace tumbla
