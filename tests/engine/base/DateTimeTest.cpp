/*
 * Tests DateTime and TimeSpan, which count ticks of 100 nanoseconds, through calendar fields,
 * arithmetic, Unix time, zone conversion, formatting and parsing. Equality looks at the ticks and
 * not at the kind, so the kind is checked separately where it matters. Tests that depend on local
 * time pin the process zone with a guard first, because the conversions read that shared setting.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/base/DateTime.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Pins the process zone for one test and restores it afterwards.
class ZoneGuard {
public:
    // Saves the current TZ before overwriting it. The setting belongs to the whole process, so a
    // guard has to live until the last local conversion of its test.
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            had = true;
            // Copies the text, since the pointer from getenv may no longer be valid after setenv.
            previous = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library reread TZ; without it, conversions could go on using the earlier
        // zone.
        tzset();
    }
    ~ZoneGuard() {
        if (had)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells an unset TZ from one set to an empty string, so the destructor knows whether to
    // restore or to unset.
    bool had = false;
    std::string previous;
};

}  // namespace

TEST(DateTime, TicksMatchTheOriginalRuntimeAtYearOneAndTheUnixEpoch) {
    EXPECT_EQ(DateTime().Ticks(), 0);
    EXPECT_EQ(DateTime::MinValue().Year(), 1);
    EXPECT_EQ(DateTime::MinValue().Month(), 1);
    EXPECT_EQ(DateTime::MinValue().Day(), 1);
    EXPECT_EQ(DateTime::MinValue().DayOfWeek(), DayOfWeek::Monday);
    // 719,162 days lie between year 1 and 1970, and a day has 864,000,000,000 ticks, which gives
    // 621,355,968,000,000,000.
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), 621355968000000000);
    EXPECT_EQ(DateTime(1970, 1, 1).DayOfWeek(), DayOfWeek::Thursday);
    // A millisecond holds 10,000 ticks, so 9,999 more reach the last tick of year 9999.
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999, DateTime::MaxTicks);
    EXPECT_EQ(DateTime(2000, 2, 29).DayOfYear(), 60);
    EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);
}

TEST(DateTime, FieldsRoundTripThroughTicks) {
    const DateTime t(2026, 12, 23, 17, 4, 5, 678, DateTimeKind::Utc);
    EXPECT_EQ(t.Year(), 2026);
    EXPECT_EQ(t.Month(), 12);
    EXPECT_EQ(t.Day(), 23);
    EXPECT_EQ(t.Hour(), 17);
    EXPECT_EQ(t.Minute(), 4);
    EXPECT_EQ(t.Second(), 5);
    EXPECT_EQ(t.Millisecond(), 678);
    EXPECT_EQ(t.DayOfWeek(), DayOfWeek::Wednesday);
    // The right side has no kind while Date() keeps Utc, so this passes only because equality
    // ignores the kind.
    EXPECT_EQ(t.Date(), DateTime(2026, 12, 23));
    EXPECT_EQ(t.Date().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(t.TimeOfDay(), TimeSpan(0, 17, 4, 5, 678));
}

TEST(DateTime, ArithmeticCarriesAcrossMonthsYearsAndLeapDays) {
    const DateTime t(2024, 2, 28, 23, 30, 0);
    EXPECT_EQ(t.AddHours(1), DateTime(2024, 2, 29, 0, 30, 0));
    EXPECT_EQ(t.AddDays(2), DateTime(2024, 3, 1, 23, 30, 0));
    // 28 February is day 31 + 28 = 59 of the year, so going back 59 days lands on 31 December.
    EXPECT_EQ(t.AddMinutes(-24 * 60 * 59), DateTime(2023, 12, 31, 23, 30, 0));
    EXPECT_EQ(t.AddSeconds(1.5).Millisecond(), 500);
    // When the target month is shorter, the day is cut to its last day: 31 January becomes 29
    // February in leap year 2024. Likewise, 13 months before 31 March 2024 is 28 February 2023.
    EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
    EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
    EXPECT_EQ(DateTime(2024, 3, 31).AddMonths(-13), DateTime(2023, 2, 28));
    EXPECT_EQ(DateTime(1, 1, 1).AddTicks(1).Ticks(), 1);

    // Crosses the leap day: two days and 12 hours, or 60 hours. Days() and Hours() give the
    // separate parts 2 and 12, while the Total methods express the whole span in one unit.
    const TimeSpan d = DateTime(2024, 3, 1, 12, 0, 0) - DateTime(2024, 2, 28, 0, 0, 0);
    EXPECT_DOUBLE_EQ(d.TotalHours(), 60.0);
    EXPECT_DOUBLE_EQ(d.TotalSeconds(), 216000.0);
    EXPECT_EQ(d.Days(), 2);
    EXPECT_EQ(d.Hours(), 12);
    EXPECT_LT(DateTime(2024, 1, 1), DateTime(2024, 1, 2));
    EXPECT_EQ((DateTime(2024, 1, 1) - DateTime(2024, 1, 2)).TotalDays(), -1.0);
}

TEST(DateTime, OutOfRangeResultsAreClampedAndLogged) {
    test::LogCapture log;
    // Results past either end stop at the first or last tick instead of wrapping around.
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1).Ticks(), 0);
    EXPECT_EQ(DateTime::MaxValue().AddDays(1).Ticks(), DateTime::MaxTicks);
    EXPECT_EQ(DateTime::MinValue().AddYears(-1).Ticks(), 0);
    // Fields that form no real date, here 29 February in a common year and month 13, yield tick 0
    // rather than an exception.
    EXPECT_EQ(DateTime(2023, 2, 29).Ticks(), 0);
    EXPECT_EQ(DateTime(2023, 13, 1).Ticks(), 0);
    EXPECT_TRUE(log.Contains("[DateTime]"));
}

TEST(DateTime, UnixSecondsConvertBothWays) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0).Ticks(), DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime::FromUnixSeconds(0).Kind(), DateTimeKind::Utc);
    const DateTime t = DateTime::FromUnixSeconds(1'700'000'000);
    // 1,700,000,000 seconds are 19,675 days and 80,000 seconds, and 80,000 seconds are 22:13:20.
    EXPECT_EQ(t, DateTime(2023, 11, 14, 22, 13, 20));
    EXPECT_EQ(t.ToUnixSeconds(), 1'700'000'000);
    // Whole seconds floor, also before 1970.
    EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 500, DateTimeKind::Utc).ToUnixSeconds(), -1);
    EXPECT_EQ(DateTime(1, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc).ToUnixSeconds(), -62135596800);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(1'500).Millisecond(), 500);
    // The two clock reads can fall on either side of a second boundary, hence the tolerance of
    // one.
    const std::int64_t now = DateTime::UtcNow().ToUnixSeconds();
    EXPECT_LE(std::llabs(now - static_cast<std::int64_t>(std::time(nullptr))), 1);
}

TEST(DateTime, LocalConversionFollowsDaylightSavingChanges) {
    ZoneGuard zone("America/New_York");
    // 2024-03-10 02:00 EST clocks jump to 03:00 EDT (07:00 UTC).
    const DateTime beforeUtc(2024, 3, 10, 6, 30, 0, 0, DateTimeKind::Utc);
    // 07:30 UTC, half an hour after the change.
    const DateTime afterUtc = beforeUtc.AddHours(1);
    EXPECT_EQ(beforeUtc.ToLocalTime(), DateTime(2024, 3, 10, 1, 30, 0));
    EXPECT_EQ(afterUtc.ToLocalTime(), DateTime(2024, 3, 10, 3, 30, 0));
    EXPECT_EQ(afterUtc.ToLocalTime().Kind(), DateTimeKind::Local);
    // One real hour apart, two wall-clock hours apart.
    EXPECT_DOUBLE_EQ((afterUtc.ToLocalTime() - beforeUtc.ToLocalTime()).TotalHours(), 2.0);
    // Each local value goes back with the offset of its own side: 01:30 + 5 h = 06:30 and 03:30 +
    // 4 h = 07:30.
    EXPECT_DOUBLE_EQ(
        (afterUtc.ToLocalTime().ToUniversalTime() - beforeUtc.ToLocalTime().ToUniversalTime()).TotalHours(),
        1.0);

    // Round trips on both sides of the change, and in summer and winter.
    for (const DateTime& utc : {beforeUtc, afterUtc, DateTime(2024, 7, 1, 12, 0, 0, 0, DateTimeKind::Utc),
                                DateTime(2024, 1, 15, 3, 0, 0, 0, DateTimeKind::Utc)}) {
        EXPECT_EQ(utc.ToLocalTime().ToUniversalTime(), utc) << utc.ToString("o");
    }
    // The offset comes from the date converted, not from today: 4 hours in July, 5 hours in
    // January.
    EXPECT_EQ(DateTime(2024, 7, 1, 8, 0, 0, 0, DateTimeKind::Local).ToUniversalTime(),
              DateTime(2024, 7, 1, 12, 0, 0));
    EXPECT_EQ(DateTime(2024, 1, 1, 8, 0, 0, 0, DateTimeKind::Local).ToUniversalTime(),
              DateTime(2024, 1, 1, 13, 0, 0));

    // 2024-11-03 01:30 happens twice; it reads as standard time (EST, -5).
    EXPECT_EQ(DateTime(2024, 11, 3, 1, 30, 0, 0, DateTimeKind::Local).ToUniversalTime(),
              DateTime(2024, 11, 3, 6, 30, 0));
    // 02:30 on the spring day never happens; the offset before the change (EST) applies.
    EXPECT_EQ(DateTime(2024, 3, 10, 2, 30, 0, 0, DateTimeKind::Local).ToUniversalTime(),
              DateTime(2024, 3, 10, 7, 30, 0));
    // Unspecified is local for ToUniversalTime and UTC for ToLocalTime.
    EXPECT_EQ(DateTime(2024, 1, 1, 8, 0, 0).ToUniversalTime(), DateTime(2024, 1, 1, 13, 0, 0));
    EXPECT_EQ(DateTime(2024, 1, 1, 13, 0, 0).ToLocalTime(), DateTime(2024, 1, 1, 8, 0, 0));
    EXPECT_EQ(DateTime(2024, 1, 1, 8, 0, 0, 0, DateTimeKind::Local).ToUnixSeconds(),
              DateTime(2024, 1, 1, 13, 0, 0, 0, DateTimeKind::Utc).ToUnixSeconds());
    EXPECT_EQ(DateTime(2024, 1, 1, 8, 0, 0, 0, DateTimeKind::Local).ToString("zzz"), "-05:00");
}

TEST(DateTime, FormatsFollowTheInvariantCulture) {
    const DateTime t(2024, 3, 5, 14, 7, 9, 45, DateTimeKind::Utc);
    struct Case {
        const char* format;
        const char* expected;
    };
    // A single letter selects a whole standard layout, so "d" gives the full date, while "%d"
    // forces the custom field and gives just the day. Quotes and the backslash make the text after
    // them literal. "o" prints seven fraction digits, one for each decimal place of a tick.
    const Case cases[] = {
        {"yyyy-MM-dd HH:mm:ss", "2024-03-05 14:07:09"},
        {"hh:mm:ss tt", "02:07:09 PM"},
        {"H:m:s", "14:7:9"},
        {"yy/M/d", "24/3/5"},
        {"dddd, MMMM dd", "Tuesday, March 05"},
        {"ddd MMM", "Tue Mar"},
        {"HH:mm:ss.fff", "14:07:09.045"},
        {"ss.FFF", "09.045"},
        {"'Day' d", "Day 5"},
        {"\\h h", "h 2"},
        {"%d", "5"},
        {"G", "03/05/2024 14:07:09"},
        {"d", "03/05/2024"},
        {"T", "14:07:09"},
        {"s", "2024-03-05T14:07:09"},
        {"o", "2024-03-05T14:07:09.0450000Z"},
        {"u", "2024-03-05 14:07:09Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.ToString(c.format), c.expected) << c.format;
    EXPECT_EQ(t.ToString(), "03/05/2024 14:07:09");
    // The 12-hour clock has no hour 0, so five past midnight reads as 12 AM.
    EXPECT_EQ(DateTime(2024, 3, 5, 0, 5, 0).ToString("h tt"), "12 AM");
    std::string out;
    // "Q" is no standard format, and eight fraction digits are finer than a tick can hold.
    EXPECT_FALSE(t.TryToString("Q", out));
    EXPECT_FALSE(t.TryToString("ffffffff", out));
}

TEST(DateTime, ParsesHttpIsoAndInvariantText) {
    ZoneGuard zone("Asia/Shanghai");  // +08:00, no daylight saving
    struct Case {
        const char* text;
        DateTime expected;
        DateTimeKind kind;
    };
    // Text with a zone or offset is converted to local time; text without one keeps its fields and
    // stays Unspecified. For example, 14:07:09-05:00 is 19:07:09 UTC, which is 03:07:09 the next
    // day at +08:00.
    const Case cases[] = {
        {"Tue, 15 Nov 1994 08:12:31 GMT", DateTime(1994, 11, 15, 16, 12, 31), DateTimeKind::Local},
        {"Sunday, 06-Nov-1994 08:49:37 GMT", DateTime(1994, 11, 6, 16, 49, 37), DateTimeKind::Local},
        {"2024-03-05", DateTime(2024, 3, 5), DateTimeKind::Unspecified},
        {"2024-03-05T14:07:09", DateTime(2024, 3, 5, 14, 7, 9), DateTimeKind::Unspecified},
        {"2024-03-05T14:07:09.25Z", DateTime(2024, 3, 5, 22, 7, 9, 250), DateTimeKind::Local},
        {"2024-03-05 14:07:09-05:00", DateTime(2024, 3, 6, 3, 7, 9), DateTimeKind::Local},
        {"2024/3/5 7:08", DateTime(2024, 3, 5, 7, 8, 0), DateTimeKind::Unspecified},
        {"03/05/2024 14:07:09", DateTime(2024, 3, 5, 14, 7, 9), DateTimeKind::Unspecified},
        {"  2024-02-29 \r\n", DateTime(2024, 2, 29), DateTimeKind::Unspecified},
    };
    for (const auto& c : cases) {
        const auto got = DateTime::TryParse(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(*got, c.expected) << c.text << " -> " << got->ToString("o");
        EXPECT_EQ(got->Kind(), c.kind) << c.text;
    }
    // What the formatter writes, the parser reads back.
    const DateTime t(2031, 7, 4, 9, 30, 15, 125);
    // The default format has no fraction, so the 125 milliseconds are lost on the way.
    EXPECT_EQ(DateTime::TryParse(t.ToString()), t.AddMilliseconds(-125));
    EXPECT_EQ(DateTime::TryParse(t.ToString("yyyy-MM-dd HH:mm:ss.fff")), t);

    // Covers empty and foreign text, dates and times out of range, an unknown zone letter or month
    // name, an impossible offset, an incomplete date and year 0.
    for (const char* bad :
         {"", "garbage", "2023-02-29", "2024-13-01", "2024-01-01 25:00", "2024-01-01T10:00:00Q",
          "Tue, 15 Foo 1994 08:12:31 GMT", "2024-01-01 10:00:00 +99:00", "1/2", "0000-01-01"}) {
        EXPECT_FALSE(DateTime::TryParse(bad)) << bad;
    }
}

TEST(TimeSpan, FormatsAndComponents) {
    const TimeSpan s(1, 2, 3, 4, 500);
    EXPECT_EQ(s.ToString(), "1.02:03:04.5000000");
    EXPECT_EQ(TimeSpan(0, 5, 7).ToString(), "00:05:07");
    EXPECT_EQ((-TimeSpan(0, 5, 7)).ToString(), "-00:05:07");
    EXPECT_EQ(s.ToString("g"), "1:2:03:04.5");
    struct Case {
        TimeSpan span;
        const char* format;
        const char* expected;
    };
    // Custom span formats write no sign, so the negative span in the last row prints as "03:04"
    // and a caller has to add the minus. A colon works with or without the backslash. "ff" pads to
    // two digits, while "FF" drops trailing zeros.
    const Case cases[] = {
        {TimeSpan(3, 4, 5), "hh\\:mm\\:ss", "03:04:05"},
        {TimeSpan(3, 4, 5), "hh:mm:ss", "03:04:05"},
        {TimeSpan(3, 4, 5), "h\\:m", "3:4"},
        {s, "d\\.hh", "1.02"},
        {s, "dd' days'", "01 days"},
        {s, "ss\\.ff", "04.50"},
        {s, "ss\\.FF", "04.5"},
        {-TimeSpan(3, 4, 5), "hh\\:mm", "03:04"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.span.ToString(c.format), c.expected) << c.format;
    std::string out;
    // Hours take at most two letters, and a span has no years.
    EXPECT_FALSE(TimeSpan(1, 0, 0).TryToString("hhh", out));
    EXPECT_FALSE(TimeSpan(1, 0, 0).TryToString("yy", out));
    EXPECT_EQ(TimeSpan::FromSeconds(1.25).Ticks(), 12'500'000);
    EXPECT_EQ(TimeSpan::FromMinutes(90).Hours(), 1);
    EXPECT_EQ(TimeSpan::FromMinutes(90).Minutes(), 30);
    EXPECT_DOUBLE_EQ(TimeSpan::FromDays(1.5).TotalHours(), 36.0);
}

}  // namespace tumbla
