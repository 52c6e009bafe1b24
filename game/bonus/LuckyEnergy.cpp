/*
 * Fills the lucky-energy jar by 10 points per 4320 s, empties it when a night starts and counts
 * the nights of the day. No copy stays in memory: the methods load the record, change it and store
 * it back, so a record held across a call that stores is stale. InitCountTimeTask pays for the
 * time since lastRecoverTime, then the timer of DoCountTimer carries on through AddPower. A full
 * jar stops that timer, and ConsumeLuckyEnergy starts it again, at once or after a wait.
 */
#include "game/bonus/LuckyEnergy.h"

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "game/board/BoardDoors.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/GameSound.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"
#include "game/localserver/ServerAudit.h"
#include "game/state/AttrValue.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "LuckyEnergy";
constexpr int64_t kTicksPerSecond = GameClock::TicksPerSecond;
constexpr int64_t kHalfDaySeconds = 43200;

bool SameDay(int64_t a, int64_t b) { return GameClock::DateOf(a) == GameClock::DateOf(b); }

// Whole seconds from `from` to `to`, rounded towards minus infinity, so a
// clock set back by a fraction of a second still counts as negative.
int64_t SecondsBetween(int64_t from, int64_t to) {
    const int64_t d = to - from;
    // One tick back gives -1; plain division would give 0 and send InitCountTimeTask into its e ==
    // 0 branch.
    return d >= 0 ? d / kTicksPerSecond : -((-d + kTicksPerSecond - 1) / kTicksPerSecond);
}

void StopCount() { TimerManager::Stop(LuckyEnergy::kCountTimer); }

void RestartCountNow() {
    // Moves lastRecoverTime to now, so the time the count stood still is not paid by the catch-up
    // at the next start.
    LuckyEnergyRecord r = LuckyEnergy::Load();
    r.lastRecoverTime = GameClock::NowTicks();
    LuckyEnergy::Store(r);
    LuckyEnergy::DoCountTimer(LuckyEnergy::kStepSeconds);
}

}  // namespace

std::string LuckyEnergyRecord::Encode(const LuckyEnergyRecord& r) {
    const nlohmann::json j{{"lastRecoverTime", r.lastRecoverTime},
                           {"lastConsumeTime", r.lastConsumeTime},
                           {"LuckyPower", r.LuckyPower},
                           {"Times", r.Times}};
    const std::vector<uint8_t> bytes = nlohmann::json::to_cbor(j);
    return std::string(bytes.begin(), bytes.end());
}

bool LuckyEnergyRecord::Decode(const std::string& bytes, LuckyEnergyRecord& out) {
    try {
        const nlohmann::json j = nlohmann::json::from_cbor(bytes);
        LuckyEnergyRecord r;
        r.lastRecoverTime = j.at("lastRecoverTime").get<int64_t>();
        r.lastConsumeTime = j.at("lastConsumeTime").get<int64_t>();
        r.LuckyPower = std::clamp(j.at("LuckyPower").get<int32_t>(), 0, LuckyEnergy::kMaxPower);
        r.Times = std::max(0, j.at("Times").get<int32_t>());
        // Assigned only once all four fields are read: a missing or mistyped field throws first
        // and leaves out untouched.
        out = r;
        return true;
    } catch (const nlohmann::json::exception& e) {
        Log::E(kTag, "the lucky-energy record does not decode: {0}", std::string(e.what()));
        return false;
    }
}

LuckyEnergyRecord LuckyEnergy::Load() {
    std::shared_ptr<OpaqueRecord> stored = UserData::LuckyEnergyData();
    LuckyEnergyRecord r;
    if (stored && !stored->bytes.empty() && LuckyEnergyRecord::Decode(stored->bytes, r)) return r;
    r = LuckyEnergyRecord{};
    // Left at 0, the catch-up would count all the time since tick 0 and fill a new jar at once.
    r.lastRecoverTime = GameClock::NowTicks();
    Store(r);
    return r;
}

void LuckyEnergy::Store(const LuckyEnergyRecord& record) {
    auto stored = std::make_shared<OpaqueRecord>();
    stored->typeName = "LuckyEnergy";
    stored->bytes = LuckyEnergyRecord::Encode(record);
    UserData::SetLuckyEnergyData(std::move(stored));
}

void LuckyEnergy::InitCountTimeTask() {
    LuckyEnergyRecord r = Load();
    const int64_t now = GameClock::NowTicks();
    const int64_t e = SecondsBetween(r.lastRecoverTime, now);
    if (e < 0) return;  // the clock went back: wait for it
    if (e == 0) {
        if (r.LuckyPower < kMaxPower) {
            r.lastRecoverTime = now;
            Store(r);
            DoCountTimer(kStepSeconds);
        }
        return;
    }
    const int64_t steps = e / kStepSeconds;
    // Capped in 64 bits before the cast, so a very long absence cannot overflow int32_t.
    if (steps > 0) AddPower(static_cast<int32_t>(std::min<int64_t>(steps * kStepPower, kMaxPower)));
    // AddPower stored its own copy; storing the old r below would undo the gain.
    r = Load();
    if (r.LuckyPower >= kMaxPower) {
        r.lastRecoverTime = now;
        Store(r);
        StopCount();
        return;
    }
    // With e = 10000, two steps are paid and rest is 1360: the timer first fires in 2960 s, and
    // lastRecoverTime is set 1360 s back so the part step still counts after a restart.
    const int64_t rest = e % kStepSeconds;
    DoCountTimer(static_cast<int32_t>(kStepSeconds - rest));
    r.lastRecoverTime = now - rest * kTicksPerSecond;
    Store(r);
}

void LuckyEnergy::DoCountTimer(int32_t second) {
    // First firing `second` s from now (delay + interval), then every step.
    TimerManager::Start(
        kCountTimer,
        [] {
            // The step is counted from here, so the catch-up at the next
            // start does not pay this step a second time.
            LuckyEnergyRecord r = Load();
            r.lastRecoverTime = GameClock::NowTicks();
            // Stored before AddPower, which loads the record afresh; stored after it, this copy
            // would wipe out the gain.
            Store(r);
            AddPower(kStepPower);
        },
        static_cast<float>(second - kStepSeconds), static_cast<float>(kStepSeconds), TimerManager::Endless);
}

void LuckyEnergy::AddPower(int32_t power) {
    LuckyEnergyRecord r = Load();
    const int64_t now = GameClock::NowTicks();
    // Times belongs to the day of lastConsumeTime, so it is cleared on the first call on another
    // date.
    if (!SameDay(now, r.lastConsumeTime)) r.Times = 0;
    // Once four nights are counted today, power from any caller is dropped, and no sound or event
    // follows.
    if (r.Times > kMaxNightsPerDay - 1) {
        Store(r);
        return;
    }
    if (r.LuckyPower >= kMaxPower) {
        Store(r);
        StopCount();
        return;
    }
    BoardSoundDoor::Get().PlayEffect(GameSound::GAIN);
    r.LuckyPower = std::clamp(r.LuckyPower + power, 0, kMaxPower);
    Store(r);
    // The clamp above makes the equality test enough: 95 + 10 gives exactly 100.
    if (r.LuckyPower == kMaxPower) StopCount();
    EventCenter::PostDispatchEvent(EventID::LuckyEnergyChanged, EventPayload(1));
}

// Does not test that the jar is full; that is up to the caller.
void LuckyEnergy::ConsumeLuckyEnergy() {
    LuckyEnergyRecord r = Load();
    const int64_t now = GameClock::NowTicks();
    bool restartNow = false;
    // A lastConsumeTime of 0 means no night yet and must not pass for an earlier night today.
    if (SameDay(r.lastConsumeTime, now) && r.lastConsumeTime != 0) {
        ++r.Times;
        if (r.Times == kMaxNightsPerDay) {
            // After the fourth night the count waits for noon: at 10:00 sinceMidnight is 36000, so
            // the delay is 7200 s. After noon the difference is negative and becomes 0.
            const int64_t sinceMidnight = (now - GameClock::DateOf(now)) / kTicksPerSecond;
            const int64_t delay = kHalfDaySeconds - sinceMidnight;
            TimerManager::Start(kRefreshTimer, RestartCountNow, static_cast<float>(std::max<int64_t>(delay, 0)),
                                0.0f, 1);
        } else {
            restartNow = true;
        }
    } else {
        r.Times = 1;
        // The jar was full, so its count had stopped: it starts again here
        // too, or the jar would stay empty for the rest of the session.
        restartNow = true;
    }
    r.lastConsumeTime = now;
    r.LuckyPower = 0;
    Store(r);
    // A crazy night: its prizes come through the slots it grants (counted there).
    ShadowServer::ServerAudit::RecordPrize("luckyEnergy", 0, 0, 0);
    // Must follow Store(r): RestartCountNow loads the record and sets lastRecoverTime, which a
    // later store of r would put back.
    if (restartNow) RestartCountNow();
    EventCenter::PostDispatchEvent(EventID::LuckyEnergyChanged);
}

int32_t LuckyEnergy::LuckyPower() { return Load().LuckyPower; }

int32_t LuckyEnergy::Times() {
    const LuckyEnergyRecord r = Load();
    // Reports 0 on a new day without writing; the stored count is cleared by AddPower or replaced
    // by the next night.
    return SameDay(GameClock::NowTicks(), r.lastConsumeTime) ? r.Times : 0;
}

void LuckyEnergy::ResetForTests() {
    TimerManager::Stop(kCountTimer);
    TimerManager::Stop(kRefreshTimer);
}

}  // namespace tumbla
