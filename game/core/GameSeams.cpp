/*
 * Gives callers a usable object for each start-up seam, whether or not one is installed. The
 * accessors read the pointers held by Current and go through OrDefault, so a seam installed later
 * takes effect on the next call. The A/B name functions turn the numeric enums into text.
 */
#include "game/core/GameSeams.h"

namespace tumbla {
namespace {

template <class I>
I& OrDefault(const std::shared_ptr<I>& installed) {
    // One fallback exists per interface type and lives until the program ends.
    static I fallback;
    return installed ? *installed : fallback;
}

}  // namespace

std::string_view ABTestTypeName(ABTestType type) {
    switch (type) {
        case ABTestType::AB_PHYSICAL_AD_LIMIT: return "AB_PHYSICAL_AD_LIMIT";
        case ABTestType::AB_BALLOON: return "AB_BALLOON";
    }
    return "";
}

std::string_view ABTestStateName(ABTestState state) {
    static constexpr std::string_view names[] = {"Random", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    // A negative value becomes a huge index here, so it also falls back to "Random"; state 1 gives
    // "A".
    const auto i = static_cast<size_t>(state);
    return i < std::size(names) ? names[i] : std::string_view("Random");
}

Routine ILanguageStartup::LoadLanguageConfig() {
    // Makes this a coroutine that finishes without loading anything.
    co_return;
}

GameSeams& GameSeams::Current() {
    static GameSeams seams;
    return seams;
}
IGameStartup& GameSeams::Startup() { return OrDefault(Current().startup); }
ILanguageStartup& GameSeams::Language() { return OrDefault(Current().language); }
IABTestInfo& GameSeams::ABTestInfo() { return OrDefault(Current().abTestInfo); }
IAnalyticsEvents& GameSeams::Analytics() { return OrDefault(Current().analytics); }
ITarnAnalytics& GameSeams::TarnAnalytics() { return OrDefault(Current().tarnAnalytics); }
ICashServerHelper& GameSeams::CashServer() { return OrDefault(Current().cashServer); }

}  // namespace tumbla
