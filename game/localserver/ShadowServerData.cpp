/*
 * Holds the local server's balances and counters in one attribute dictionary, loaded from a save
 * file on first use, with a typed cache in front of it. Getters fill the cache from the dictionary
 * and setters update both. Init opens the store once and registers it with SaveCheckpoint, which
 * writes it together with the player's store. Saving is driven by a repeating timer, which is
 * throttled, and by application pause and quit, which are not.
 */
#include "game/localserver/ShadowServerData.h"

#include <algorithm>
#include <memory>

#include "engine/base/Paths.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"
#include "game/localserver/BehaviourUtil.h"
#include "game/state/SaveCheckpoint.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/state/AttrStore.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using ShadowServer::AttrKey;
using Attr = ShadowServer::Attr;
using ShadowServer::BehaviourUtil;

constexpr int32_t kIntMarker = ShadowServerData::kNotLoaded;
// Zero ticks is year 1 and doubles as the marker for a date not loaded yet, so a stored empty date
// is looked up again on later reads.
constexpr int64_t kEmptyDate = 0;
constexpr const char* kTag = "ShadowServer";

// Every field starts at its marker, which makes the first read go to the dictionary. A new field
// needs that start value too, or its getter would return it as if loaded.
struct Caches {
    int32_t token = kIntMarker, coin = kIntMarker, amazonCard = kIntMarker, physical = kIntMarker;
    int32_t coinPhysical = kIntMarker, getTokenByVideoCount = kIntMarker, getTokenNoVideoCount = kIntMarker;
    int32_t loginDay = kIntMarker, rouletteTime = kIntMarker, loginTime = kIntMarker;
    int32_t amazonCardInScene = kIntMarker, slotsTime = kIntMarker, enterNightTime = kIntMarker;
    int32_t rouletteRecordTime = kIntMarker;
    int64_t physicalTime = kEmptyDate, latestTime = kEmptyDate;
    IntArray fruit;
};

struct State {
    bool open = false;
    std::string path;
    std::unique_ptr<ShadowServer::ConfigData> config;
    Caches cache;
    double lastTime = 0;
    BehaviourUtil::SubscriptionId pauseId = 0, quitId = 0;
};

State& S() {
    static State state;
    return state;
}

ShadowServer::ConfigData& Store() {
    // Opens the store on demand, so callers need no start-up order. The reference holds until
    // ResetForTests destroys the config.
    ShadowServerData::Init();
    return *S().config;
}

// The local server's store as AttrStore sees it.
struct ServerStore {
    using Key = Attr;
    static constexpr int32_t kNotLoaded = ShadowServerData::kNotLoaded;
    static constexpr const char* kTag = "ShadowServer";
    static constexpr const char* kLogPrefix = "[ShadowServerData] ";
    static int32_t KeyOf(Attr key) { return AttrKey(key); }
    static AttrDic& Dic() { return Store().attrDic; }
};
using Attrs = AttrStore<ServerStore>;

IntArray NewFruit() {
    return std::make_shared<std::vector<int32_t>>(static_cast<size_t>(ShadowServerData::FruitKinds), 0);
}

}  // namespace

void ShadowServerData::Init() {
    State& s = S();
    if (s.open) return;
    // Set before the work below, so a call that comes back here during opening returns instead of
    // opening the store twice.
    s.open = true;
    s.path = Paths::DataPath() + FileName;
    s.cache = Caches{};
    s.lastTime = 0;
    s.config = ConfigSystem::DeserializeObject(s.path);
    // When nothing could be read the store starts empty; from here on config is not null, which
    // Store relies on.
    if (!s.config) s.config = std::make_unique<ShadowServer::ConfigData>();
    // The callback looks the pointer up on each call and ownership stays with State.
    SaveCheckpoint::SetServerStore(s.path, [] { return S().config.get(); });
    TimerManager::Start(TimerKey, [] { SaveData(); }, 1.0f, 10.0f, TimerManager::Endless);
    s.pauseId = BehaviourUtil::AddApplicationPause([](bool paused) {
        // Only entering the pause saves; coming back does nothing.
        if (paused) SaveNow();
    });
    s.quitId = BehaviourUtil::AddApplicationQuit([] { SaveNow(); });
}

std::string ShadowServerData::path() {
    Init();
    return S().path;
}

ShadowServer::ConfigData& ShadowServerData::Config() {
    return Store();
}

// The typed caches are not touched here. Once Coin has been read, setting Attr::COIN this way
// leaves Coin returning the old value, so keys with a property should go through its setter.
void ShadowServerData::SetAttr(Attr key, AttrValue value) {
    Attrs::Set(key, std::move(value));
}

AttrValue& ShadowServerData::GetAttr(Attr key, AttrValue defaultValue) {
    return Attrs::Get(key, std::move(defaultValue));
}

AttrValue ShadowServerData::TryGetAttr(Attr key, AttrValue defaultValue) {
    return Attrs::TryGet(key, std::move(defaultValue));
}

void ShadowServerData::SaveData() {
    Init();
    // Skips a timed save less than one second of game time after the previous one. lastTime starts
    // at 0, so the same holds while game time is still below 1.
    if (GameClock::GameTimeSeconds() - S().lastTime < 1.0) return;
    SaveNow();
}

void ShadowServerData::SaveNow() {
    Init();
    // Taken before the write, so a failed write also delays the next timed save.
    S().lastTime = GameClock::GameTimeSeconds();
    // With the player's store and the board: one moment on disk. A failure
    // is logged and shown there, and written again at the next save.
    (void)SaveCheckpoint::Write();
}

double ShadowServerData::lastTime() {
    return S().lastTime;
}

// --- Caps ---------------------------------------------------------------------------

int32_t ShadowServerData::CoinCap() {
    // Dollars become hundredths: a limit of 80 gives 8000, unless CoinHardCap is lower.
    const float limit = UserData::CounterInfo()->coinLimit;
    return std::min(static_cast<int32_t>(limit * 100.0f), CoinHardCap);
}

int32_t ShadowServerData::AmazonCardCap() {
    return std::min(UserData::CounterInfo()->amazionLimit, AmazonCardHardCap);
}

// --- Properties ---------------------------------------------------------------------

int32_t ShadowServerData::Token() {
    return Attrs::LoadInt(S().cache.token, Attr::TOKEN, 0);
}
void ShadowServerData::SetToken(int32_t v) {
    Attrs::StoreInt(S().cache.token, Attr::TOKEN, v);
}

int32_t ShadowServerData::Coin() {
    Store();
    if (S().cache.coin == kIntMarker) {
        int32_t& stored = Attrs::Typed<int32_t>(Attr::COIN, 0);
        // The cap is applied through the reference, so the dictionary entry is trimmed along with
        // the cache. It happens only on loading: if the cap drops later, the balance follows at
        // the next SetCoin.
        stored = std::min(stored, CoinCap());
        S().cache.coin = stored;
    }
    return S().cache.coin;
}
void ShadowServerData::SetCoin(int32_t chips) {
    Attrs::StoreInt(S().cache.coin, Attr::COIN, std::min(chips, CoinCap()));
}

int32_t ShadowServerData::AmazonCard() {
    Store();
    if (S().cache.amazonCard == kIntMarker) {
        int32_t& stored = Attrs::Typed<int32_t>(Attr::AMAZON_CARD, 0);
        stored = std::min(stored, AmazonCardCap());
        S().cache.amazonCard = stored;
    }
    return S().cache.amazonCard;
}
void ShadowServerData::SetAmazonCard(int32_t v) {
    Attrs::StoreInt(S().cache.amazonCard, Attr::AMAZON_CARD, std::min(v, AmazonCardCap()));
}

IntArray ShadowServerData::Fruit() {
    Store();
    auto& c = S().cache.fruit;
    if (!c) {
        // The reference lets a missing or short array be repaired inside the dictionary itself.
        // Cache and dictionary then share one array, so a caller that changes the returned array
        // changes the store, as ServerMirror::AddFruit does.
        IntArray& stored = Attrs::Typed<IntArray>(Attr::FRUIT, NewFruit());
        if (!stored) stored = NewFruit();
        if (stored->size() < static_cast<size_t>(FruitKinds)) stored->resize(FruitKinds, 0);
        c = stored;
    }
    return c;
}
void ShadowServerData::SetFruit(IntArray v) {
    // Opening comes first because Init clears the caches; opening later, through SetAttr, would
    // wipe the array cached below.
    Store();
    if (!v) v = NewFruit();
    // The caller's array is kept, not copied, and may be lengthened here. ServerMirror::SetFruit
    // passes a copy for that reason.
    if (v->size() < static_cast<size_t>(FruitKinds)) v->resize(FruitKinds, 0);
    S().cache.fruit = v;
    SetAttr(Attr::FRUIT, v);
}

int32_t ShadowServerData::Physical() {
    // A new store starts with full energy. The setter does not limit the value, unlike
    // SetCoinPhysical, which holds its own to 0 to PhysicalMax.
    return Attrs::LoadInt(S().cache.physical, Attr::PHYSICAL, PhysicalMax);
}
void ShadowServerData::SetPhysical(int32_t v) {
    Attrs::StoreInt(S().cache.physical, Attr::PHYSICAL, v);
}

int32_t ShadowServerData::CoinPhysical() {
    return Attrs::LoadInt(S().cache.coinPhysical, Attr::PHYSICAL_COIN, PhysicalMax);
}
void ShadowServerData::SetCoinPhysical(int32_t v) {
    Attrs::StoreInt(S().cache.coinPhysical, Attr::PHYSICAL_COIN, std::clamp(v, 0, PhysicalMax));
}

DateTime ShadowServerData::PhysicalTime() {
    Store();
    if (S().cache.physicalTime == kEmptyDate) {
        S().cache.physicalTime = Attrs::Typed<DateTicks>(Attr::PHYSICAL_TIME, DateTicks{ShadowServer::NetTimeUtil::Now().Ticks()}).ticks;
    }
    return DateTime(S().cache.physicalTime);
}
void ShadowServerData::SetPhysicalTime(DateTime v) {
    Attrs::StoreDate(S().cache.physicalTime, Attr::PHYSICAL_TIME, v.Ticks());
}

int32_t ShadowServerData::GetTokenByVideoCount() {
    return Attrs::LoadInt(S().cache.getTokenByVideoCount, Attr::GET_TOKEN_BY_VIDEO_COUNT, 30);
}
void ShadowServerData::SetGetTokenByVideoCount(int32_t v) {
    Attrs::StoreInt(S().cache.getTokenByVideoCount, Attr::GET_TOKEN_BY_VIDEO_COUNT, v);
}
int32_t ShadowServerData::GetTokenNoVideoCount() {
    return Attrs::LoadInt(S().cache.getTokenNoVideoCount, Attr::GET_TOKEN_NO_VIDEO_COUNT, 10);
}
void ShadowServerData::SetGetTokenNoVideoCount(int32_t v) {
    Attrs::StoreInt(S().cache.getTokenNoVideoCount, Attr::GET_TOKEN_NO_VIDEO_COUNT, v);
}

int32_t ShadowServerData::LoginDay() {
    return Attrs::LoadInt(S().cache.loginDay, Attr::LoginDays, 0);
}
void ShadowServerData::SetLoginDay(int32_t v) {
    Attrs::StoreInt(S().cache.loginDay, Attr::LoginDays, v);
}

DateTime ShadowServerData::LatestTime() {
    return DateTime(Attrs::LoadDate(S().cache.latestTime, Attr::LatestTime, kEmptyDate));
}
void ShadowServerData::SetLatestTime(DateTime v) {
    Attrs::StoreDate(S().cache.latestTime, Attr::LatestTime, v.Ticks());
}

int32_t ShadowServerData::RouletteTime() {
    // Key and property names differ: roulettes are counted under SlotTime and slot draws under
    // CrazyTime. Matching them by name would mix up saved counters.
    return Attrs::LoadInt(S().cache.rouletteTime, Attr::SlotTime, 0);
}
void ShadowServerData::SetRouletteTime(int32_t v) {
    Attrs::StoreInt(S().cache.rouletteTime, Attr::SlotTime, v);
}
int32_t ShadowServerData::LoginTime() {
    return Attrs::LoadInt(S().cache.loginTime, Attr::LoginTime, 0);
}
void ShadowServerData::SetLoginTime(int32_t v) {
    Attrs::StoreInt(S().cache.loginTime, Attr::LoginTime, v);
}
int32_t ShadowServerData::AmazonCardInScene() {
    return Attrs::LoadInt(S().cache.amazonCardInScene, Attr::AmazonCardInScene, 0);
}
void ShadowServerData::SetAmazonCardInScene(int32_t v) {
    // ServerOdds::Now adds this count to the owned cards, so a negative one would hide cards the
    // player has.
    Attrs::StoreInt(S().cache.amazonCardInScene, Attr::AmazonCardInScene, std::max(v, 0));
}
int32_t ShadowServerData::SlotsTime() {
    return Attrs::LoadInt(S().cache.slotsTime, Attr::CrazyTime, 0);
}
void ShadowServerData::SetSlotsTime(int32_t v) {
    Attrs::StoreInt(S().cache.slotsTime, Attr::CrazyTime, v);
}
int32_t ShadowServerData::EnterNightTime() {
    return Attrs::LoadInt(S().cache.enterNightTime, Attr::EnterCrazyTime, 0);
}
void ShadowServerData::SetEnterNightTime(int32_t v) {
    Attrs::StoreInt(S().cache.enterNightTime, Attr::EnterCrazyTime, v);
}
int32_t ShadowServerData::RouletteRecordTime() {
    // The default is -1 because 0 is a real value: the first night may begin before any roulette.
    // ServerOdds::Now tests for -1.
    return Attrs::LoadInt(S().cache.rouletteRecordTime, Attr::RouletteRecordTime, -1);
}
void ShadowServerData::SetRouletteRecordTime(int32_t v) {
    Attrs::StoreInt(S().cache.rouletteRecordTime, Attr::RouletteRecordTime, v);
}

Balance ShadowServerData::balance() {
    Balance b;
    b.chips = Coin();
    b.coins = Token();
    b.cards = AmazonCard();
    const IntArray fruit = Fruit();
    for (size_t kind = 0; kind < fruit->size(); ++kind) {
        const int32_t n = (*fruit)[kind];
        // Kinds are reported from 1 and empty ones left out: counts 0, 3, 0, 1 become kind 2 with
        // 3 and kind 4 with 1.
        if (n > 0) b.fruit_nums.push_back(FruitNum{static_cast<int32_t>(kind) + 1, n});
    }
    return b;
}

void ShadowServerData::ResetForTests() {
    State& s = S();
    if (s.open) {
        TimerManager::Stop(TimerKey);
        BehaviourUtil::RemoveApplicationPause(s.pauseId);
        BehaviourUtil::RemoveApplicationQuit(s.quitId);
        // Unregistered before the state is replaced below, since that destroys the config the
        // callback hands out. The next access opens the store again from its file.
        SaveCheckpoint::SetServerStore({}, nullptr);
    }
    s = State{};
}

}  // namespace tumbla
