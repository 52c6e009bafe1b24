#pragma once
// The lucky-energy jar (0-100): refills over local clock time and through
// rewarded videos; a full jar starts a crazy night, at most four a day.

#include <cstdint>

namespace tumbla {

class LuckyEnergy {
public:
    static constexpr int32_t kMaxPower = 100;
    static constexpr int32_t kMaxNightsPerDay = 4;

    // Once at board start: catches up the refill since the last count.
    static void InitCountTimeTask();
    static void DoCountTimer(int32_t second);
    static void AddPower(int32_t power);
    // The start of a crazy night: empties the jar and counts the night.
    static void ConsumeLuckyEnergy();
    static int32_t LuckyPower();
    // Crazy nights started today (0-4).
    static int32_t Times();
    static void ResetForTests();
};

}  // namespace tumbla
