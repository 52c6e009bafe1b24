// Text forms of DateTime and TimeSpan, invariant culture.

#include <cstdlib>

#include <fmt/format.h>

#include "engine/base/DateTime.h"

namespace tumbla {
namespace {

// Indexed by the DayOfWeek numbers, so Sunday has to stay first. "ddd" cuts the first three
// letters out of these same entries.
constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
// Indexed by month - 1. "MMM" takes three letters from an entry, so none may be shorter; "May" is
// exactly that long.
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Counts how often the character at f[i] repeats from there on, at least 1; i must lie inside f.
// For "yyyy-MM" at i = 0 the result is 4.
std::size_t RunLength(std::string_view f, std::size_t i) {
    std::size_t n = 1;
    while (i + n < f.size() && f[i + n] == f[i]) ++n;
    return n;
}

// Copies a quoted literal starting at f[i] (the quote); false when unterminated.
bool TakeQuoted(std::string_view f, std::size_t& i, std::string& out) {
    // Inside the quotes a backslash makes the next character literal, so the text can hold its own
    // quote mark. On success i stands just past the closing quote; on failure out keeps what was
    // copied so far.
    const char quote = f[i];
    for (++i; i < f.size(); ++i) {
        if (f[i] == '\\' && i + 1 < f.size()) {
            out.push_back(f[++i]);
        } else if (f[i] == quote) {
            ++i;
            return true;
        } else {
            out.push_back(f[i]);
        }
    }
    return false;
}

// The sign is split off before dividing, so it appears once: -12600 seconds gives a = 12600, h =
// 3, m = 30 and the text "-03:30". Widths 1 and 2 leave out the minutes ("-3", "-03").
std::string OffsetText(long seconds, std::size_t width) {
    const char sign = seconds < 0 ? '-' : '+';
    const long a = std::labs(seconds);
    const long h = a / 3600;
    const long m = (a % 3600) / 60;
    if (width == 1) return fmt::format("{}{}", sign, h);
    if (width == 2) return fmt::format("{}{:02}", sign, h);
    return fmt::format("{}{:02}:{:02}", sign, h, m);
}

// Measures the offset at the given date by converting the same instant to UTC and subtracting, so
// it follows the zone rules for that date. Positive means east of UTC. The callers answer for Utc
// values themselves and do not come here with them.
long LocalOffsetSeconds(const DateTime& t) {
    const DateTime local = t.Kind() == DateTimeKind::Local ? t : t.ToLocalTime();
    const DateTime utc = local.ToUniversalTime();
    return static_cast<long>((local.Ticks() - utc.Ticks()) / TimeSpan::TicksPerSecond);
}

// Turns a one-letter format into a pattern for FormatDateCustom; an empty view means there is no
// such format. 'GMT' and 'Z' in the r and u patterns are plain quoted text: the ticks are printed
// as stored, with no conversion, so the value should already be in UTC.
std::string_view StandardDatePattern(char c) {
    switch (c) {
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 'f':
            return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 'm':
        case 'M':
            return "MMMM dd";
        case 'o':
        case 'O':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 'r':
        case 'R':
            return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'y':
        case 'Y':
            return "yyyy MMMM";
        default:
            return {};
    }
}

// Walks the pattern run by run: the letter picks the field and the run length picks its form. Each
// branch must move i past what it used, or the loop would not end. Text is appended to out, and a
// false return can leave part of it there.
bool FormatDateCustom(const DateTime& t, std::string_view f, std::string& out) {
    const int year = t.Year();
    const int month = t.Month();
    const int day = t.Day();
    const std::int64_t fraction = t.Ticks() % TimeSpan::TicksPerSecond;  // 7 digits
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        const std::size_t n = RunLength(f, i);
        switch (c) {
            case 'd':
                if (n == 1)
                    out += fmt::format("{}", day);
                else if (n == 2)
                    out += fmt::format("{:02}", day);
                else if (n == 3)
                    out += std::string_view(kDayNames[static_cast<int>(t.DayOfWeek())], 3);
                else
                    out += kDayNames[static_cast<int>(t.DayOfWeek())];
                i += n;
                break;
            case 'M':
                if (n == 1)
                    out += fmt::format("{}", month);
                else if (n == 2)
                    out += fmt::format("{:02}", month);
                else if (n == 3)
                    out += std::string_view(kMonthNames[month - 1], 3);
                else
                    out += kMonthNames[month - 1];
                i += n;
                break;
            case 'y':
                // One or two letters keep the last two digits of the year; longer runs pad the
                // whole year with zeros to n places. 2005 gives "5", "05", "2005" and "02005" for
                // one, two, four and five letters.
                if (n == 1)
                    out += fmt::format("{}", year % 100);
                else if (n == 2)
                    out += fmt::format("{:02}", year % 100);
                else
                    out += fmt::format("{:0{}}", year, n);
                i += n;
                break;
            case 'h': {
                // On the 12-hour clock both midnight (0) and noon (12) leave remainder 0 and are
                // shown as 12; 13 becomes 1.
                int h = t.Hour() % 12;
                if (h == 0) h = 12;
                out += n == 1 ? fmt::format("{}", h) : fmt::format("{:02}", h);
                i += n;
                break;
            }
            case 'H':
                out += n == 1 ? fmt::format("{}", t.Hour()) : fmt::format("{:02}", t.Hour());
                i += n;
                break;
            case 'm':
                out += n == 1 ? fmt::format("{}", t.Minute()) : fmt::format("{:02}", t.Minute());
                i += n;
                break;
            case 's':
                out += n == 1 ? fmt::format("{}", t.Second()) : fmt::format("{:02}", t.Second());
                i += n;
                break;
            case 'f':
            case 'F': {
                // A tick is the seventh decimal of a second, so there are no digits for a longer
                // run.
                if (n > 7) return false;
                // Padding to seven places before cutting keeps the leading zeros, and the cut
                // truncates instead of rounding: 567000 ticks become "0567000", and "fff" prints
                // "056".
                std::string digits = fmt::format("{:07}", fraction).substr(0, n);
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    // With no digits left, the dot before them goes too: "ss.FFF" at exactly 9
                    // seconds gives "09", not "09.". The test looks at the end of out, so it does
                    // not matter how the dot got there.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                i += n;
                break;
            }
            case 't':
                out += n == 1 ? (t.Hour() < 12 ? "A" : "P") : (t.Hour() < 12 ? "AM" : "PM");
                i += n;
                break;
            case 'g':
                out += "A.D.";
                i += n;
                break;
            case 'z':
                out +=
                    t.Kind() == DateTimeKind::Utc ? OffsetText(0, n) : OffsetText(LocalOffsetSeconds(t), n);
                i += n;
                break;
            case 'K':
                // An Unspecified value adds nothing, so the "o" form shows the kind: "Z", an
                // offset, or neither. K has no run forms, hence the step of one.
                if (t.Kind() == DateTimeKind::Utc)
                    out += 'Z';
                else if (t.Kind() == DateTimeKind::Local)
                    out += OffsetText(LocalOffsetSeconds(t), 3);
                i += 1;
                break;
            case '\'':
            case '"':
                // TakeQuoted has already moved i past the closing quote.
                if (!TakeQuoted(f, i, out)) return false;
                break;
            case '\\':
                if (i + 1 >= f.size()) return false;
                out.push_back(f[i + 1]);
                i += 2;
                break;
            case '%':
                // "%d" is the single specifier d, not the standard format d.
                if (i + 1 >= f.size() || f[i + 1] == '%') return false;
                // The one-character slice keeps the run length at 1, whatever follows: on the 5th,
                // "%dd" prints "5" for "%d" and then "5" again for the remaining d. A quote or
                // backslash after '%' fails, because the slice holds nothing behind it.
                ++i;
                if (!FormatDateCustom(t, f.substr(i, 1), out)) return false;
                ++i;
                break;
            default:
                out.push_back(c);
                ++i;
                break;
        }
    }
    return true;
}

// Works on the absolute value and writes no sign: -90 seconds with "mm:ss" gives "01:30", so a
// caller that needs the minus has to add it. Unlike in date patterns, an unknown letter makes the
// format fail instead of being copied.
bool FormatSpanCustom(const TimeSpan& span, std::string_view f, std::string& out) {
    const TimeSpan a = span.Duration();
    const std::int64_t fraction = a.Ticks() % TimeSpan::TicksPerSecond;
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        const std::size_t n = RunLength(f, i);
        switch (c) {
            case 'd':
                if (n > 8) return false;
                // Hours hold only what is left after whole days: 26 hours print as "1.02" with
                // "d.hh", but as "02" with "hh" alone.
                out += fmt::format("{:0{}}", a.Days(), n);
                i += n;
                break;
            case 'h':
            case 'm':
            case 's': {
                if (n > 2) return false;
                const int v = c == 'h' ? a.Hours() : c == 'm' ? a.Minutes() : a.Seconds();
                out += n == 1 ? fmt::format("{}", v) : fmt::format("{:02}", v);
                i += n;
                break;
            }
            case 'f':
            case 'F': {
                if (n > 7) return false;
                std::string digits = fmt::format("{:07}", fraction).substr(0, n);
                // Only the digits are trimmed here; a dot before the run stays, so 2 seconds with
                // "s.FF" gives "2.".
                if (c == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                }
                out += digits;
                i += n;
                break;
            }
            case '\'':
            case '"':
                if (!TakeQuoted(f, i, out)) return false;
                break;
            case '\\':
                if (i + 1 >= f.size()) return false;
                out.push_back(f[i + 1]);
                i += 2;
                break;
            case '%':
                if (i + 1 >= f.size() || f[i + 1] == '%') return false;
                ++i;
                if (!FormatSpanCustom(span, f.substr(i, 1), out)) return false;
                ++i;
                break;
            case ':':
            case '.':
            case '-':
            case ' ':
                // The original runtime wants these escaped; taking them as
                // literals accepts every format it accepts and a few more.
                out.push_back(c);
                ++i;
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

std::string TimeSpan::ToString() const {
    std::string out;
    // The result can be ignored: "c" returns true before any custom formatting.
    TryToString("c", out);
    return out;
}

std::string TimeSpan::ToString(std::string_view format) const {
    std::string out;
    // A custom format can fail halfway, so the part already written is dropped.
    if (!TryToString(format, out)) out.clear();
    return out;
}

// Appends to out without clearing it. The fields come from the absolute value and the sign is
// written once in front, since otherwise every nonzero field would carry its own minus. Minus one
// and a half days in "c" form is "-1.12:00:00".
bool TimeSpan::TryToString(std::string_view format, std::string& out) const {
    const TimeSpan a = Duration();
    const std::int64_t fraction = a.Ticks() % TicksPerSecond;
    const char* sign = ticks < 0 ? "-" : "";
    if (format.empty() || format == "c" || format == "t" || format == "T") {
        out += sign;
        if (a.Days() != 0) out += fmt::format("{}.", a.Days());
        out += fmt::format("{:02}:{:02}:{:02}", a.Hours(), a.Minutes(), a.Seconds());
        if (fraction != 0) out += fmt::format(".{:07}", fraction);
        return true;
    }
    if (format == "g") {
        out += sign;
        if (a.Days() != 0) out += fmt::format("{}:", a.Days());
        out += fmt::format("{}:{:02}:{:02}", a.Hours(), a.Minutes(), a.Seconds());
        // A nonzero fraction has at least one nonzero digit, so the trimming loop stops before the
        // string is empty. Half a second gives "0:00:00.5".
        if (fraction != 0) {
            std::string digits = fmt::format("{:07}", fraction);
            while (digits.back() == '0') digits.pop_back();
            out += "." + digits;
        }
        return true;
    }
    // The fixed long form: days and all seven decimals are printed even when they are zero.
    if (format == "G") {
        out += sign;
        out += fmt::format("{}:{:02}:{:02}:{:02}.{:07}", a.Days(), a.Hours(), a.Minutes(), a.Seconds(),
                           fraction);
        return true;
    }
    // A single specifier letter goes on to the custom formatter. Other single characters are
    // refused, even ':' or '.', which count as literals in longer formats.
    if (format.size() == 1 && format[0] != 'd' && format[0] != 'h' && format[0] != 'm' && format[0] != 's' &&
        format[0] != 'f' && format[0] != 'F') {
        return false;
    }
    return FormatSpanCustom(*this, format, out);
}

std::string DateTime::ToString() const {
    return ToString("G");
}

std::string DateTime::ToString(std::string_view format) const {
    std::string out;
    if (!TryToString(format, out)) out.clear();
    return out;
}

bool DateTime::TryToString(std::string_view format, std::string& out) const {
    if (format.empty()) format = "G";
    // A single character is looked up as a standard format only, so "d" is the whole date and "%d"
    // the day number. "H" alone fails, while "%H" works.
    if (format.size() == 1) {
        std::string_view pattern = StandardDatePattern(format[0]);
        if (pattern.empty()) return false;
        if (format[0] == 'U') return false;
        return FormatDateCustom(*this, pattern, out);
    }
    return FormatDateCustom(*this, format, out);
}

}  // namespace tumbla
