// Balances, energy, reward queues and counts, with their caps, events and
// the mirror into the local server's store.
#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "engine/base/Random.h"
#include "game/core/ConstStr.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/GameSound.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"
#include "game/state/UserData.h"

#include <cmath>
#include "game/state/UserDataInternal.h"

namespace tumbla {
using namespace userdata_detail;

namespace {

// The lower limit wins: a coinLimit of 50 gives 50, one of 150 gives 98. It is worked out at each
// call, so a changed limit applies from the next SetCoin, while an amount already cached is not
// capped again.
float CoinCap() {
    return std::min(UserData::CounterInfo()->coinLimit, UserData::CoinHardCap);
}
int32_t CardCap() {
    return std::min(UserData::CounterInfo()->amazionLimit, UserData::AmazonCardHardCap);
}

IntArray NewArray(int32_t n) {
    return std::make_shared<std::vector<int32_t>>(static_cast<size_t>(n), 0);
}

// The queue is the store's own deque, so tiers added or removed here are saved with it. The size
// is tested before serving: the call that takes the eleventh-last tier leaves 10, and the
// following call asks for more. If that request fails, the remaining 10 are still served and the
// next request comes at 0.
int32_t NextFromQueue(IntQueue queue, int32_t requestType) {
    const size_t n = queue->size();
    if (n == 0 || n == 10 || n == 100 || n == 200) {
        const TokenChipQueueAnswer answer = S().queueSource->GetTokenChipQueue(requestType);
        if (answer.code == 0) {
            // The source numbers its answers from 1 and the queue holds tiers from 0, so ids 3, 1
            // are queued as 2, 0.
            for (int32_t id : answer.ids) queue->push_back(id - 1);
        }
    }
    // Reached when the source failed or sent nothing. The result is the same as for a real tier 0,
    // so a caller cannot tell the two apart.
    if (queue->empty()) return 0;
    const int32_t v = queue->front();
    queue->pop_front();
    return v;
}

}  // namespace

// --- Balances -----------------------------------------------------------------------

int32_t UserData::Token() {
    return Attrs::LoadInt(S().cache.token, Attr::TOKEN, 0);
}

// The mirror is told on each set, so balance changes should come through here and not through
// SetAttr.
void UserData::SetToken(int32_t value) {
    Attrs::StoreInt(S().cache.token, Attr::TOKEN, value);
    S().mirror->SetToken(value);
}

void UserData::AddToken(float coin) {
    // The cast drops the fraction on either side of zero: 2.9 adds 2 and -2.9 takes away 2.
    SetToken(Token() + static_cast<int32_t>(coin));
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
}

float UserData::Coin() {
    if (S().cache.coin == kFloatMarker) {
        float& stored = Attrs::Typed<float>(Attr::COIN, 0.0f);
        // stored refers into the store, so the cap is written back there too: a saved 120 with a
        // coinLimit of 100 becomes 98 in both the store and the cache.
        stored = std::min(stored, CoinCap());
        S().cache.coin = stored;
    }
    return S().cache.coin;
}

void UserData::SetCoin(float value) {
    const float v = std::min(value, CoinCap());
    S().cache.coin = v;
    // v has to stay a float, since Coin() asks the store for that type.
    SetAttr(Attr::COIN, v);
    // Rounded: 1.05 dollars in a float is 1.0499999, which truncates to 104.
    S().mirror->SetCoinChips(static_cast<int32_t>(std::lround(static_cast<double>(v) * 100.0)));
}

void UserData::AddCoin(float coin) {
    // The cap applies to the sum, so 97.5 plus 1 ends at 98 when coinLimit allows it. The event is
    // raised even if the cap swallowed the whole amount.
    SetCoin(Coin() + coin);
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
}

int32_t UserData::AmazonCard() {
    if (S().cache.amazonCard == kIntMarker) {
        int32_t& stored = Attrs::Typed<int32_t>(Attr::AMAZON_CARD, 0);
        // Same write-back as in Coin(): a saved 50 with a limit of 60 becomes 48 in the store as
        // well as in the cache.
        stored = std::min(stored, CardCap());
        S().cache.amazonCard = stored;
    }
    return S().cache.amazonCard;
}

void UserData::SetAmazonCard(int32_t value) {
    const int32_t v = std::min(value, CardCap());
    Attrs::StoreInt(S().cache.amazonCard, Attr::AMAZON_CARD, v);
    S().mirror->SetAmazonCard(v);
}

void UserData::AddAmazonCard(int32_t card) {
    SetAmazonCard(AmazonCard() + card);
    EventCenter::PostDispatchEvent(EventID::UPDATE_AMAZON_CARD);
}

IntArray UserData::Fruit() {
    auto& c = S().cache.fruit;
    if (!c) {
        IntArray& stored = Attrs::Typed<IntArray>(Attr::FRUIT, NewArray(FruitKinds));
        if (!stored) stored = NewArray(FruitKinds);
        // A saved array that is too short keeps its counts and gains zeros, so 30 entries become
        // 38 and kinds 0 to 37 can be indexed. A longer one is left as it is.
        if (stored->size() < static_cast<size_t>(FruitKinds)) stored->resize(FruitKinds, 0);
        c = stored;
    }
    return c;
}

void UserData::SetFruit(IntArray value) {
    // Null stands for "no fruit". The cache and the store then share the array passed in, so a
    // caller that goes on changing it changes the player's counts.
    if (!value) value = NewArray(FruitKinds);
    S().cache.fruit = value;
    SetAttr(Attr::FRUIT, value);
    S().mirror->SetFruit(value);
}

int32_t UserData::FruitCollectTypeCount() {
    const auto fruit = Fruit();
    // Counts kinds and not pieces: counts of 2, 0 and 1 give 2.
    return static_cast<int32_t>(std::count_if(fruit->begin(), fruit->end(), [](int32_t n) { return n > 0; }));
}

void UserData::AddFruit(int32_t idx) {
    auto fruit = Fruit();
    // The bound is the array's real size, because SetFruit accepts an array of any length.
    if (idx < 0 || idx >= static_cast<int32_t>(fruit->size())) {
        Log::W("UserData", "{0}", fmt::format("AddFruit: no fruit kind {}", idx));
        return;
    }
    (*fruit)[static_cast<size_t>(idx)] += 1;
    // The count was raised in the shared array, so the store is already up to date when the event
    // goes out. The mirror is given only the kind.
    EventCenter::PostDispatchEvent(EventID::UPDATEFRUIT);
    S().mirror->AddFruit(idx);
}

void UserData::FruitResetAll(const std::vector<FruitNum>& nums) {
    auto fruit = Fruit();
    // Clearing first means that kinds absent from nums end at 0. If a type appears twice, the
    // later entry wins.
    std::fill(fruit->begin(), fruit->end(), 0);
    for (const FruitNum& f : nums) {
        // Type 1 goes to slot 0 and type 38 to slot 37; with 38 slots, types 0 and 39 are logged
        // and skipped while the rest still apply.
        const int32_t i = f.type - 1;  // types are 1-based
        if (i < 0 || i >= static_cast<int32_t>(fruit->size())) {
            Log::W("UserData", "{0}", fmt::format("FruitResetAll: no fruit type {}", f.type));
            continue;
        }
        (*fruit)[static_cast<size_t>(i)] = f.num;
    }
    EventCenter::PostDispatchEvent(EventID::UPDATEFRUIT);
}

// --- Energy -------------------------------------------------------------------------

IntArray UserData::Physical() {
    auto& c = S().cache.physical;
    if (!c) {
        IntArray& stored = Attrs::Typed<IntArray>(Attr::PHYSICAL, NewArray(PhysicalSlots));
        if (!stored) stored = NewArray(PhysicalSlots);
        // Pads short saved arrays with zeros, so the loops and index checks that use PhysicalSlots
        // stay in bounds.
        if (stored->size() < static_cast<size_t>(PhysicalSlots)) stored->resize(PhysicalSlots, 0);
        c = stored;
    }
    return c;
}

int32_t UserData::PhysicalCount() {
    const auto p = Physical();
    return std::accumulate(p->begin(), p->end(), 0);
}

int64_t UserData::PhysicalTime() {
    auto& c = S().cache.physicalTime;
    // The default is the current server time, so a player with no stored time starts the refill
    // clock at this first read.
    if (c == kEmptyDate)
        c = Attrs::Typed<DateTicks>(Attr::PHYSICAL_TIME, DateTicks{GameClock::ServerNowTicks()}).ticks;
    return c;
}
void UserData::SetPhysicalTime(int64_t t) {
    Attrs::StoreDate(S().cache.physicalTime, Attr::PHYSICAL_TIME, t);
}

int32_t UserData::PhysicalConsume() {
    if (UserDataDoor::Get().IsFreeTimeRunning()) return 0;
    const int32_t count = PhysicalCount();
    if (count <= 0) return -1;
    // Draws one unit out of all units, so a tier's chance follows its count. With slots 3, 0, 2,
    // 0, 0 and r = 3, tier 0 fails (3 < 3) and leaves r = 0, tier 1 is empty and fails (0 < 0),
    // and tier 2 matches (0 < 2).
    int32_t r = EngineRandom::Range(0, count);
    const auto p = Physical();
    for (int32_t tier = 0; tier < PhysicalSlots; ++tier) {
        const int32_t inSlot = (*p)[static_cast<size_t>(tier)];
        if (r < inSlot) {
            // Going through PhysicalAdd keeps the refill clock and the event in step with the lost
            // unit.
            PhysicalAdd(tier, -1);
            return tier;
        }
        r -= inSlot;
    }
    return -1;  // unreachable while slots are non-negative
}

void UserData::PhysicalAdd(int32_t index, int32_t num) {
    // An index outside the tiers is ignored without a log line or an event.
    if (index < 0 || index >= PhysicalSlots) return;
    (*Physical())[static_cast<size_t>(index)] += num;
    // Taken after the change, so the tests below see the new total. Adding 1 to 38 gives 39 and
    // restamps the clock; adding 1 to 39 gives 40 and stops the timer. Spending 1 from 40 gives 39
    // and starts the clock, while spending 1 from 39 leaves it running.
    const int32_t count = PhysicalCount();
    if (num >= 0) {
        if (count == PhysicalRefillMax) {
            TimerManager::Stop("physical_timer");
        } else {
            SetPhysicalTime(GameClock::ServerNowTicks());
        }
    } else if (count == PhysicalRefillMax - 1) {
        // The refill clock starts when the energy leaves 40.
        SetPhysicalTime(GameClock::ServerNowTicks());
    }
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
}

void UserData::PhysicalAdd(const TokenCoinNum& num) {
    // Coins that match no tier are dropped, and then no event is raised either.
    if (auto tier = ConstStr::TokenTierOf(num.coins)) PhysicalAdd(*tier, num.num);
}

void UserData::PhysicalAdd(const std::vector<TokenCoinNum>& nums) {
    // Each matching entry raises its own event and may move the refill clock; PhysicalResetAll
    // raises one event for the whole list.
    for (const auto& n : nums) PhysicalAdd(n);
}

void UserData::PhysicalReset(const TokenCoinNum& num) {
    // Replaces the tier's count instead of adding to it, and touches neither the refill clock nor
    // the timer. The event follows even when the coins match no tier.
    if (auto tier = ConstStr::TokenTierOf(num.coins)) (*Physical())[static_cast<size_t>(*tier)] = num.num;
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
}

void UserData::PhysicalResetAll(const std::vector<TokenCoinNum>& nums) {
    auto p = Physical();
    // Tiers missing from nums end at 0, so the list has to describe the whole energy and not just
    // the changes.
    std::fill(p->begin(), p->end(), 0);
    for (const auto& n : nums) {
        if (auto tier = ConstStr::TokenTierOf(n.coins)) (*p)[static_cast<size_t>(*tier)] = n.num;
    }
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
}

void UserData::CoinPhysicalResetAll(const std::vector<ChipCoinNum>& nums) {
    // Only the total is kept: entries of 2 and 3 store 5, and an empty list stores 0.
    int32_t sum = 0;
    for (const auto& n : nums) sum += n.num;
    Attrs::StoreInt(S().cache.coinPhysical, Attr::PHYSICAL_COIN, sum);
    EventCenter::PostDispatchEvent(EventID::UPDATE_PHYSICAL);
}

// --- Reward queues -------------------------------------------------------------------

IntQueue UserData::TokenMulQueue() {
    auto& c = S().cache.tokenMulQueue;
    if (!c) {
        IntQueue& stored = Attrs::Typed<IntQueue>(Attr::TOKEN_MUL_QUEUE, std::make_shared<std::deque<int32_t>>());
        // A key can hold a null queue; the new one is assigned through the reference, so the store
        // and the cache share it.
        if (!stored) stored = std::make_shared<std::deque<int32_t>>();
        c = stored;
    }
    return c;
}

IntQueue UserData::CoinMulQueue() {
    auto& c = S().cache.coinMulQueue;
    if (!c) {
        IntQueue& stored = Attrs::Typed<IntQueue>(Attr::COIN_MUL_QUEUE, std::make_shared<std::deque<int32_t>>());
        if (!stored) stored = std::make_shared<std::deque<int32_t>>();
        c = stored;
    }
    return c;
}

int32_t UserData::GetNextTokenMul() {
    // The number picks the queue at the source: 1 asks for token tiers and 2 for coin tiers, so it
    // must match the queue passed beside it.
    return NextFromQueue(TokenMulQueue(), 1);
}
int32_t UserData::GetNextCoinMul() {
    return NextFromQueue(CoinMulQueue(), 2);
}

// --- Counts -----------------------------------------------------------------------------

void UserData::AddSlotsNum(int32_t num) {
    SetSlotsNum(SlotsNum() + num);
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_NUM);
}

void UserData::AddRouletteNum(int32_t num) {
    SetRouletteNum(RouletteNum() + num);
    EventCenter::PostDispatchEvent(EventID::ON_ADD_ROULETTE_NUM);
}

int32_t UserData::SavedCoinNum() {
    // Clamped at each read, so a stored 9 reads as 6 and a stored -2 as 0.
    return std::clamp(Attrs::LoadInt(S().cache.savedCoinNum, Attr::SAVEDCOINNUM, 0), 0, SavedCoinMax);
}

void UserData::SetSavedCoinNum(int32_t v) {
    S().cache.savedCoinNum = std::min(v, SavedCoinMax);
    SetAttr(Attr::SAVEDCOINNUM, v);
}

void UserData::AddSavedCoinNum(int32_t num) {
    if (num > 0) {
        // When full, a gain ends here with neither sound nor event. A loss skips this block and so
        // is silent but still raises the event.
        if (SavedCoinNum() == SavedCoinMax) return;
        UserDataSoundDoor::Get().PlaySound(GameSound::GAIN);
    }
    // A gain may be cut short: 4 plus 5 ends at 6. A loss stops at 0, so 2 minus 5 gives 0.
    SetSavedCoinNum(std::clamp(SavedCoinNum() + num, 0, SavedCoinMax));
    EventCenter::PostDispatchEvent(EventID::ON_SAVEDCOIN);
}

int32_t UserData::WallFreeCount() {
    return Attrs::LoadInt(S().cache.wallFreeCount, Attr::WALL_FREE_COUNT, 0);
}
void UserData::SetWallFreeCount(int32_t v) {
    Attrs::StoreInt(S().cache.wallFreeCount, Attr::WALL_FREE_COUNT, v);
    // Raised on each set, even when the value is unchanged; the free-count and token-count setters
    // below do the same.
    EventCenter::PostDispatchEvent(EventID::WALL_FREE_COUNT);
}
int32_t UserData::ShakeFreeCount() {
    return Attrs::LoadInt(S().cache.shakeFreeCount, Attr::SHAKE_FREE_COUNT, 0);
}
void UserData::SetShakeFreeCount(int32_t v) {
    Attrs::StoreInt(S().cache.shakeFreeCount, Attr::SHAKE_FREE_COUNT, v);
    EventCenter::PostDispatchEvent(EventID::SHAKE_FREE_COUNT);
}
int32_t UserData::NoBaffleFreeCount() {
    return Attrs::LoadInt(S().cache.noBaffleFreeCount, Attr::NOBAFFLE_FREE_COUNT, 0);
}
void UserData::SetNoBaffleFreeCount(int32_t v) {
    Attrs::StoreInt(S().cache.noBaffleFreeCount, Attr::NOBAFFLE_FREE_COUNT, v);
    EventCenter::PostDispatchEvent(EventID::NOBAFFLE_FREE_COUNT);
}
int32_t UserData::GetTokenByVideoCount() {
    // An absent key starts at 30 here, unlike the other counts, which start at 0.
    return Attrs::LoadInt(S().cache.getTokenByVideoCount, Attr::GET_TOKEN_BY_VIDEO_COUNT, 30);
}
void UserData::SetGetTokenByVideoCount(int32_t v) {
    Attrs::StoreInt(S().cache.getTokenByVideoCount, Attr::GET_TOKEN_BY_VIDEO_COUNT, v);
    EventCenter::PostDispatchEvent(EventID::GET_TOKEN_BY_VIDEO_COUNT);
}
int32_t UserData::GetTokenNoVideoCount() {
    return Attrs::LoadInt(S().cache.getTokenNoVideoCount, Attr::GET_TOKEN_NO_VIDEO_COUNT, 0);
}
void UserData::SetGetTokenNoVideoCount(int32_t v) {
    Attrs::StoreInt(S().cache.getTokenNoVideoCount, Attr::GET_TOKEN_NO_VIDEO_COUNT, v);
    EventCenter::PostDispatchEvent(EventID::GET_TOKEN_NO_VIDEO_COUNT);
}

}  // namespace tumbla
