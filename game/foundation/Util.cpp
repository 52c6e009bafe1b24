/*
 * Builds short texts for durations and large numbers, and otherwise forwards to NumFormatUtil,
 * DateTime and Paths or returns fixed platform answers.
 */
#include "game/foundation/Util.h"

#include <cmath>

#include "engine/base/DateTime.h"
#include "engine/base/NumberFormat.h"
#include "engine/base/Paths.h"
#include "game/foundation/NumFormatUtil.h"

namespace tumbla {

std::string Util::ForMatTime(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const std::int64_t days = seconds / 86400;
    const std::int64_t hours = seconds % 86400 / 3600;
    const std::int64_t minutes = seconds % 3600 / 60;
    const std::int64_t secs = seconds % 60;
    // At most two neighbouring units are shown and a zero second one is dropped: 90061 gives
    // "1d1h", while 86460 gives just "1d".
    if (days > 0) return std::to_string(days) + "d" + (hours > 0 ? std::to_string(hours) + "h" : "");
    if (hours > 0) return std::to_string(hours) + "h" + (minutes > 0 ? std::to_string(minutes) + "m" : "");
    std::string out = minutes > 0 ? std::to_string(minutes) + "m" : "";
    // Seconds are left out only for whole minutes, so 60 gives "1m" but 0 still gives "0s".
    if (!(minutes > 0 && secs == 0)) out += std::to_string(secs) + "s";
    return out;
}

double Util::ToNumber(std::string_view text) {
    return NumberFormat::TryParse(text).value_or(0.0);
}

std::string Util::ToNumberWithUnit(std::string_view text) {
    static constexpr const char* units[] = {"", "K", "M", "B", "T"};
    double value = ToNumber(text);
    // The sign is set aside so the threshold below compares magnitudes, and is put back when
    // formatting.
    const bool negative = value < 0;
    value = std::fabs(value);
    // Index into units. 999.996 rounds to 1000 and so becomes "1K"; the climb ends at the last
    // unit, so 1e15 gives "1000T".
    std::size_t unit = 0;
    // Move up a unit when the shown value would round to 1000 or more.
    while (unit + 1 < std::size(units) && std::round(value * 100.0) / 100.0 >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    return NumberFormat::Format(negative ? -value : value, "0.##") + units[unit];
}

bool Util::IsMobilePhone(std::string_view text) {
    return NumFormatUtil::IsMobilePhone(text);
}
bool Util::IsEmail(std::string_view text) {
    return NumFormatUtil::IsEmail(text);
}

std::int64_t Util::GetTime() {
    return DateTime::UtcNow().ToUnixSeconds();
}

std::string Util::DataPath() {
    return Paths::DataPath();
}
std::string Util::AppContentPath() {
    return Paths::AssetPath();
}

int Util::GetRunPlatform() {
    return 4;
}
bool Util::isApplePlatform() {
    return false;
}

}  // namespace tumbla
