/*
 * Implements calendar dates as a count of 100-nanosecond ticks since 0001-01-01 plus a kind, UTC
 * or local. Year, month and day are not stored: they are computed from the day number by a pair of
 * conversion functions that are each other's inverse. Arithmetic works on the ticks and ends in a
 * constructor that clamps to the calendar range, so results out of range become the nearest limit
 * with a warning. Conversion between local time and UTC asks the system for the zone's offset at a
 * given instant. Unix times are derived from the UTC value.
 */
#include "engine/base/DateTime.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

constexpr std::int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;
// Days from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = 719'162;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so a leap day falls at the very end of a year and does
    // not shift the months after it.
    y -= m <= 2;
    // The calendar repeats every 400 years, or 146097 days. Subtracting 399 first makes the
    // division round down for negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // (153 * n + 2) / 5 gives the days before the nth month after March. For 1 May, n is 2 and the
    // result 308 / 5 = 61, the 31 days of March plus the 30 of April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. That date itself gives 4 *
    // 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int year;
    int month;
    int day;
};

// The inverse of DaysFromCivil, using the same years that start in March.
constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so far before dividing by 365, which leaves a year of the era from 0
    // to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 61 gives 307 / 153 = 2, which is May, and then day 61 - 61 + 1
    // = 1. Months 10 and 11 are January and February, so the year returned is one higher for them.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Ties the epoch constant to the algorithm at compile time: adding kEpochDays must make 0001-01-01
// day zero.
static_assert(DaysFromCivil(1, 1, 1) == -kEpochDays);

// C++ division rounds toward zero, which is wrong for instants before 1970: one tick before the
// epoch belongs to second -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Several callers pass -1 or MaxTicks + 1 on purpose to say "too early" or "too late" and leave
// the choice of limit and the warning to this function.
std::int64_t Clamp(std::int64_t ticks, const char* what) {
    if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) {
        EngineLog::Write(LogSeverity::Warning, std::string("[DateTime] ") + what + " out of range; clamped");
        return ticks < DateTime::MinTicks ? DateTime::MinTicks : DateTime::MaxTicks;
    }
    return ticks;
}

// Adds with overflow check, then clamps to the calendar range.
std::int64_t AddClamped(std::int64_t ticks, std::int64_t delta) {
    std::int64_t out = 0;
    // The true sum does not fit in 64 bits, so the sign of delta decides which limit Clamp will
    // choose.
    if (__builtin_add_overflow(ticks, delta, &out)) out = delta < 0 ? -1 : DateTime::MaxTicks + 1;
    return Clamp(out, "result");
}

std::int64_t RoundTicks(double value, double scale) {
    const double t = std::round(value * scale);
    // Converting a double outside the int64 range is undefined, hence the bounds just inside it.
    // Written with a negation, the test also catches NaN, which ends in the positive branch. The
    // halved limits are still larger than the whole calendar, yet adding them to a valid tick
    // count cannot overflow.
    if (!(t > -9.2e18 && t < 9.2e18))
        return t < 0 ? std::numeric_limits<std::int64_t>::min() / 2
                     : std::numeric_limits<std::int64_t>::max() / 2;
    return static_cast<std::int64_t>(t);
}

struct ZoneInfo {
    long offsetSeconds;  // east of UTC
    bool dst;
};

// The local zone's offset at a UTC instant given in Unix seconds.
ZoneInfo OffsetAt(std::int64_t unixSeconds) {
    const auto t = static_cast<time_t>(unixSeconds);
    struct tm parts {};
    // When the system cannot convert the instant, local time is taken to equal UTC.
    if (!localtime_r(&t, &parts)) return {0, false};
    return {parts.tm_gmtoff, parts.tm_isdst > 0};
}

}  // namespace

TimeSpan TimeSpan::FromMilliseconds(double ms) {
    return TimeSpan(RoundTicks(ms, TicksPerMillisecond));
}
TimeSpan TimeSpan::FromSeconds(double s) {
    return TimeSpan(RoundTicks(s, TicksPerSecond));
}
TimeSpan TimeSpan::FromMinutes(double m) {
    return TimeSpan(RoundTicks(m, TicksPerMinute));
}
TimeSpan TimeSpan::FromHours(double h) {
    return TimeSpan(RoundTicks(h, TicksPerHour));
}
TimeSpan TimeSpan::FromDays(double d) {
    return TimeSpan(RoundTicks(d, TicksPerDay));
}

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) : ticks(Clamp(ticks, "ticks")), kind(kind) {}

DateTime::DateTime(int year, int month, int day, DateTimeKind kind)
    : DateTime(year, month, day, 0, 0, 0, 0, kind) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind(kind) {
    // DaysInMonth returns 0 for a bad month, so no day would pass it. Second 60 is refused: leap
    // seconds cannot be represented.
    const bool ok = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                    day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
                    second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
    if (!ok) {
        EngineLog::Write(LogSeverity::Warning, "[DateTime] invalid date " + std::to_string(year) + "-" +
                                                   std::to_string(month) + "-" + std::to_string(day) + " " +
                                                   std::to_string(hour) + ":" + std::to_string(minute) + ":" +
                                                   std::to_string(second) + "; using the empty date");
        // The kind passed in is kept; only the ticks fall back to zero.
        ticks = 0;
        return;
    }
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochDays;
    ticks = days * kTicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
            second * kTicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::UtcNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    // The cast cuts the clock's finer digits off to whole 100-nanosecond ticks, counted from the
    // Unix epoch.
    const auto hundredNs =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
    return DateTime(UnixEpochTicks + hundredNs.count(), DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}
DateTime DateTime::Today() {
    return Now().Date();
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    constexpr std::int64_t limit = (MaxTicks - UnixEpochTicks) / kTicksPerSecond;
    // The range is tested before the multiplication, which could overflow for large input. Values
    // outside it go to the constructor as a marker to be clamped.
    if (seconds < -UnixEpochTicks / kTicksPerSecond || seconds > limit) {
        return DateTime(seconds < 0 ? -1 : MaxTicks + 1, DateTimeKind::Utc);
    }
    return DateTime(UnixEpochTicks + seconds * kTicksPerSecond, DateTimeKind::Utc);
}

DateTime DateTime::FromUnixMilliseconds(std::int64_t ms) {
    constexpr std::int64_t limit = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerMillisecond;
    if (ms < -UnixEpochTicks / TimeSpan::TicksPerMillisecond || ms > limit) {
        return DateTime(ms < 0 ? -1 : MaxTicks + 1, DateTimeKind::Utc);
    }
    return DateTime(UnixEpochTicks + ms * TimeSpan::TicksPerMillisecond, DateTimeKind::Utc);
}

bool DateTime::IsLeapYear(int year) {
    // By this rule 2000 and 2024 are leap years and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

DateTime DateTime::Date() const {
    // Ticks are not negative, so the remainder is the time of day and removing it gives midnight
    // of the same day, with the kind kept.
    return DateTime(ticks - ticks % kTicksPerDay, kind);
}

int DateTime::Year() const {
    return CivilFromDays(ticks / kTicksPerDay - kEpochDays).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks / kTicksPerDay - kEpochDays).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks / kTicksPerDay - kEpochDays).day;
}

// Counts from 1: 1 March is day 61 in a leap year (31 + 29 + 1) and day 60 otherwise.
int DateTime::DayOfYear() const {
    const Civil c = CivilFromDays(ticks / kTicksPerDay - kEpochDays);
    return static_cast<int>(
               DaysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) -
               DaysFromCivil(c.year, 1, 1)) +
           1;
}

// The added 1 makes day zero, a Monday, come out as 1, which puts Sunday at 0.
tumbla::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<tumbla::DayOfWeek>((ticks / kTicksPerDay + 1) % 7);
}

// The other Add methods for fixed lengths come through here. The zone is not consulted, so adding
// a day to a local time keeps the same wall-clock time even across a daylight saving change.
DateTime DateTime::AddTicks(std::int64_t delta) const {
    return DateTime(AddClamped(ticks, delta), kind);
}
DateTime DateTime::AddMilliseconds(double ms) const {
    return AddTicks(RoundTicks(ms, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double s) const {
    return AddTicks(RoundTicks(s, kTicksPerSecond));
}
DateTime DateTime::AddMinutes(double m) const {
    return AddTicks(RoundTicks(m, TimeSpan::TicksPerMinute));
}
DateTime DateTime::AddHours(double h) const {
    return AddTicks(RoundTicks(h, TimeSpan::TicksPerHour));
}
DateTime DateTime::AddDays(double d) const {
    return AddTicks(RoundTicks(d, kTicksPerDay));
}

DateTime DateTime::AddMonths(int months) const {
    const Civil c = CivilFromDays(ticks / kTicksPerDay - kEpochDays);
    // Months are counted from year 0 in a single number. January 2024 minus one month is 24287,
    // which FloorDiv splits into year 2023 and remainder 11, so December.
    const std::int64_t total = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
    const std::int64_t year = FloorDiv(total, 12);
    const int month = static_cast<int>(total - year * 12) + 1;
    if (year < 1 || year > 9999) {
        return DateTime(year < 1 ? -1 : MaxTicks + 1, kind);
    }
    // A day the target month lacks becomes its last day: 31 January 2024 plus one month is 29
    // February. Adding months one at a time can therefore differ from adding them together.
    const int day = std::min(c.day, DaysInMonth(static_cast<int>(year), month));
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochDays;
    return DateTime(days * kTicksPerDay + ticks % kTicksPerDay, kind);
}

DateTime DateTime::AddYears(int years) const {
    // Keeps years * 12 within int; a larger step would leave the calendar from any starting year.
    if (years > 10000 || years < -10000) return DateTime(years < 0 ? -1 : MaxTicks + 1, kind);
    return AddMonths(years * 12);
}

DateTime DateTime::ToLocalTime() const {
    // Any kind other than Local is read as UTC.
    if (kind == DateTimeKind::Local) return *this;
    // The offset is looked up by whole second, but added to the full tick count, so fractions of a
    // second survive.
    const std::int64_t unixSeconds = FloorDiv(ticks - UnixEpochTicks, kTicksPerSecond);
    const ZoneInfo zone = OffsetAt(unixSeconds);
    std::int64_t local = ticks + static_cast<std::int64_t>(zone.offsetSeconds) * kTicksPerSecond;
    // Near either end of the calendar the offset can push the value out; limiting it here avoids
    // the constructor's warning.
    if (local < MinTicks) local = MinTicks;
    if (local > MaxTicks) local = MaxTicks;
    return DateTime(local, DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind == DateTimeKind::Utc) return *this;
    // Local wall-clock seconds, read as if they were UTC.
    const std::int64_t wall = FloorDiv(ticks - UnixEpochTicks, kTicksPerSecond);
    // A zone changes its offset at most once within two days, so the offsets
    // a day before and a day after are the only candidates.
    const ZoneInfo before = OffsetAt(wall - 86400);
    const ZoneInfo after = OffsetAt(wall + 86400);
    // An offset is right when the instant it leads to really has that offset.
    auto fits = [&](const ZoneInfo& z) {
        const ZoneInfo at = OffsetAt(wall - z.offsetSeconds);
        return at.offsetSeconds == z.offsetSeconds;
    };
    long offset = before.offsetSeconds;
    const bool beforeFits = fits(before);
    const bool afterFits = fits(after);
    // Both fit when clocks go back. If +2 h changes to +1 h at 01:00 UTC, local 02:30 is either
    // 00:30 or 01:30 UTC, and the standard-time reading 01:30 is taken. In the opposite change
    // neither fits: 02:30 is skipped, and the earlier offset +1 h gives 01:30 UTC, shown locally
    // as 03:30.
    if (beforeFits && afterFits && before.offsetSeconds != after.offsetSeconds) {
        offset = before.dst ? after.offsetSeconds : before.offsetSeconds;  // repeated hour: standard time
    } else if (beforeFits) {
        offset = before.offsetSeconds;
    } else if (afterFits) {
        offset = after.offsetSeconds;
    }  // else: a skipped hour; keep the offset in force before the change
    std::int64_t utc = ticks - static_cast<std::int64_t>(offset) * kTicksPerSecond;
    if (utc < MinTicks) utc = MinTicks;
    if (utc > MaxTicks) utc = MaxTicks;
    return DateTime(utc, DateTimeKind::Utc);
}

std::int64_t DateTime::ToUnixSeconds() const {
    // Goes through UTC first, so a local value gives the same instant. Rounding down makes half a
    // second before 1970 come out as -1.
    return FloorDiv(ToUniversalTime().ticks - UnixEpochTicks, kTicksPerSecond);
}

std::int64_t DateTime::ToUnixMilliseconds() const {
    return FloorDiv(ToUniversalTime().ticks - UnixEpochTicks, TimeSpan::TicksPerMillisecond);
}

}  // namespace tumbla
