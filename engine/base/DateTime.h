#pragma once
// Calendar time with the same model as the game's original runtime: 100 ns
// ticks counted from 0001-01-01 00:00:00 (proleptic Gregorian), plus a kind
// that says whether the ticks are local, UTC or unspecified. Tick values are
// interchangeable with the ones the backends and save files carry
// (1970-01-01 UTC = 621355968000000000 ticks).
//
// Local time is the process's zone (TZ / tzset rules of the C library).
// Out-of-range arithmetic is logged and clamped to MinValue/MaxValue instead
// of throwing.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tumbla {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// Numbers as stored: Sunday = 0 ... Saturday = 6.
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// A signed duration in 100 ns ticks.
class TimeSpan {
public:
    static constexpr std::int64_t TicksPerMillisecond = 10'000;
    static constexpr std::int64_t TicksPerSecond = 10'000'000;
    static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks(ticks) {}
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : ticks(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
    constexpr TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds = 0)
        : ticks(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute +
                seconds * TicksPerSecond + milliseconds * TicksPerMillisecond) {}

    // Fractional inputs are rounded to the nearest tick.
    static TimeSpan FromTicks(std::int64_t t) { return TimeSpan(t); }
    static TimeSpan FromMilliseconds(double ms);
    static TimeSpan FromSeconds(double s);
    static TimeSpan FromMinutes(double m);
    static TimeSpan FromHours(double h);
    static TimeSpan FromDays(double d);

    constexpr std::int64_t Ticks() const { return ticks; }
    // Components (truncated toward zero, sign of the span).
    constexpr int Days() const { return static_cast<int>(ticks / TicksPerDay); }
    constexpr int Hours() const { return static_cast<int>((ticks / TicksPerHour) % 24); }
    constexpr int Minutes() const { return static_cast<int>((ticks / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return static_cast<int>((ticks / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const { return static_cast<int>((ticks / TicksPerMillisecond) % 1000); }
    double TotalDays() const { return static_cast<double>(ticks) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks) / TicksPerMillisecond; }

    constexpr TimeSpan Duration() const { return TimeSpan(ticks < 0 ? -ticks : ticks); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks); }
    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks + o.ticks); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks - o.ticks); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

    // "[-][d.]hh:mm:ss[.fffffff]" (the invariant "c" form).
    std::string ToString() const;
    // Custom formats: d..dddddddd, h/hh, m/mm, s/ss, f..fffffff, F..FFFFFFF,
    // quoted or backslash-escaped literals; ':' '.' '-' and spaces are also
    // taken as literals. Standard "c", "g", "G". Empty result on a bad
    // format (see TryToString).
    std::string ToString(std::string_view format) const;
    bool TryToString(std::string_view format, std::string& out) const;

private:
    std::int64_t ticks = 0;
};

class DateTime {
public:
    static constexpr std::int64_t MinTicks = 0;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

    // DateTime.MinValue, the "empty date": ticks 0, unspecified.
    constexpr DateTime() = default;
    // Ticks outside [MinTicks, MaxTicks] are logged and clamped.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // Invalid fields (month 13, February 30...) are logged and give MinValue.
    DateTime(int year, int month, int day, DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(); }
    static DateTime MaxValue() { return DateTime(MaxTicks); }
    static DateTime Now();     // local kind
    static DateTime UtcNow();  // UTC kind
    static DateTime Today();   // local midnight
    // A UTC instant from whole Unix seconds / milliseconds.
    static DateTime FromUnixSeconds(std::int64_t seconds);
    static DateTime FromUnixMilliseconds(std::int64_t milliseconds);

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);  // 0 for a bad month

    constexpr std::int64_t Ticks() const { return ticks; }
    constexpr DateTimeKind Kind() const { return kind; }
    DateTime Date() const;  // midnight of the same day, same kind
    TimeSpan TimeOfDay() const { return TimeSpan(ticks % TimeSpan::TicksPerDay); }
    int Year() const;
    int Month() const;
    int Day() const;
    int DayOfYear() const;
    tumbla::DayOfWeek DayOfWeek() const;
    int Hour() const { return static_cast<int>((ticks / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return static_cast<int>((ticks / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return static_cast<int>((ticks / TimeSpan::TicksPerSecond) % 60); }
    int Millisecond() const { return static_cast<int>((ticks / TimeSpan::TicksPerMillisecond) % 1000); }

    DateTime Add(TimeSpan span) const { return AddTicks(span.Ticks()); }
    DateTime AddTicks(std::int64_t delta) const;
    DateTime AddMilliseconds(double ms) const;
    DateTime AddSeconds(double s) const;
    DateTime AddMinutes(double m) const;
    DateTime AddHours(double h) const;
    DateTime AddDays(double d) const;
    DateTime AddMonths(int months) const;  // day clamped to the target month's length
    DateTime AddYears(int years) const;

    // Plain tick arithmetic: the kind is not looked at (as in the original
    // runtime); convert both sides to UTC first for a true elapsed time.
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks - other.ticks); }
    DateTime operator+(TimeSpan s) const { return AddTicks(s.Ticks()); }
    DateTime operator-(TimeSpan s) const { return AddTicks(-s.Ticks()); }
    // Compares ticks only, like the original runtime.
    bool operator==(const DateTime& o) const { return ticks == o.ticks; }
    std::strong_ordering operator<=>(const DateTime& o) const { return ticks <=> o.ticks; }

    // Zone conversion. Unspecified counts as local for ToUniversalTime and as
    // UTC for ToLocalTime. A local time that occurs twice (clocks going back)
    // is read as standard time; one that is skipped (clocks going forward)
    // uses the offset in force before the change.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    DateTime SpecifyKind(DateTimeKind k) const { return DateTime(ticks, k); }

    // Whole seconds since 1970-01-01 UTC (floor), after ToUniversalTime.
    std::int64_t ToUnixSeconds() const;
    std::int64_t ToUnixMilliseconds() const;

    // Invariant "G": "MM/dd/yyyy HH:mm:ss".
    std::string ToString() const;
    // Standard ("d", "D", "t", "T", "g", "G", "f", "F", "s", "u", "o", "M",
    // "y") or custom ("yyyy-MM-dd HH:mm:ss", "hh:mm:ss tt", ...) formats,
    // invariant culture. Empty on a bad format (see TryToString).
    std::string ToString(std::string_view format) const;
    bool TryToString(std::string_view format, std::string& out) const;

    // Reads the forms the game meets, invariant culture:
    //   HTTP dates     "Tue, 15 Nov 1994 08:12:31 GMT"
    //   ISO 8601       "2024-03-05", "2024-03-05T14:07:09.123Z", "2024-03-05 14:07:09+08:00"
    //   year first     "2024/03/05 14:07:09"
    //   invariant "G"  "03/05/2024 14:07:09" (month first)
    // A text with a zone ("GMT", "UTC", "Z", "+hh:mm") is converted to the
    // device's zone and comes back Local, as in the original runtime;
    // without one it is Unspecified. Nothing for anything else.
    static std::optional<DateTime> TryParse(std::string_view text);

private:
    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;
};

}  // namespace tumbla
