#pragma once
// The lucky-energy jar (0-100): refills over local clock time and through
// rewarded videos; a full jar starts a crazy night, at most four a day.
//
// The record lives in the player's store (attribute LUCKYENERGYDATA, an
// opaque record of type "LuckyEnergy") as CBOR with the field names below;
// times are local-clock ticks (GameClock), 0 = never.

#include <cstdint>
#include <string>

namespace tumbla {

struct LuckyEnergyRecord {
    int64_t lastRecoverTime = 0;
    int64_t lastConsumeTime = 0;
    int32_t LuckyPower = 50;
    int32_t Times = 0;  // crazy nights started on the day of lastConsumeTime

    bool operator==(const LuckyEnergyRecord&) const = default;
    static std::string Encode(const LuckyEnergyRecord& record);
    static bool Decode(const std::string& bytes, LuckyEnergyRecord& out);
};

class LuckyEnergy {
public:
    static constexpr int32_t kMaxPower = 100;
    static constexpr int32_t kMaxNightsPerDay = 4;
    static constexpr int32_t kStepPower = 10;
    static constexpr int32_t kStepSeconds = 4320;
    static constexpr int32_t kNewPower = 50;
    static constexpr const char* kCountTimer = "DoCountTimer_LuckyEnergy";
    static constexpr const char* kRefreshTimer = "WaitRefreshCountTime";

    // Once at board start: catches up the refill since the last count.
    static void InitCountTimeTask();
    static void DoCountTimer(int32_t second);
    static void AddPower(int32_t power);
    // The start of a crazy night: empties the jar and counts the night.
    static void ConsumeLuckyEnergy();
    static int32_t LuckyPower();
    // Crazy nights started today (0-4).
    static int32_t Times();
    // The record as stored (a new one, stored, when absent or unreadable).
    static LuckyEnergyRecord Load();
    static void Store(const LuckyEnergyRecord& record);
    static void ResetForTests();
};

}  // namespace tumbla
