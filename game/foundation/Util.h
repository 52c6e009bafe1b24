#pragma once
// The static grab-bag UI and game code call for small things: time and
// number text, text checks, the current time, save and content folders, the
// platform code. Further members (click binding, gray-out, panel tweens,
// manager shortcuts) join as the systems they use come in: Util is a
// namespace so each of them can declare its members in a header of its own
// (UtilUi.h, UtilTween.h, ...) beside the module it needs.

#include <cstdint>
#include <string>
#include <string_view>

namespace tumbla {

namespace Util {

    // ---- text and numbers ----------------------------------------------
    // At most two units, no spaces: 90061 -> "1d1h", 3660 -> "1h1m",
    // 61 -> "1m1s", 60 -> "1m", 5 -> "5s". Negative durations read as 0.
std::string ForMatTime(std::int64_t seconds);
    // The decimal value of `text`, 0 when it does not parse.
double ToNumber(std::string_view text);
    // The value in the short unit form, "0.##" digits: 950 -> "950",
    // 1234 -> "1.23K", 1500000 -> "1.5M", then "B", "T".
std::string ToNumberWithUnit(std::string_view text);
inline std::string String2Number(std::string_view text) { return std::string(text); }
bool IsMobilePhone(std::string_view text);
bool IsEmail(std::string_view text);

    // ---- time ----------------------------------------------------------
    // Now as whole seconds since 1970-01-01 UTC.
std::int64_t GetTime();

    // ---- platform ------------------------------------------------------
    // The save folder with a trailing '/' (Paths::DataPath rules).
std::string DataPath();
    // The packaged content folder with a trailing '/' (the built assets).
std::string AppContentPath();
    // The platform code the backends expect; this desktop build reports 4
    // ("any other platform").
int GetRunPlatform();
bool isApplePlatform();
}  // namespace Util

}  // namespace tumbla
