// Reading date-time text: HTTP dates, ISO 8601 and the invariant forms.

#include <cctype>
#include <string>

#include "engine/base/DateTime.h"

namespace tumbla {
namespace {

// Lower case and three letters each, to match what Reader::Word returns and the three-letter
// comparison in ReadHttpDate.
constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};

// A forward-only cursor over text it does not own, so the characters must outlive it. A reading
// function that fails does not put the position back, which is why TryParse starts a new Reader
// for its second attempt.
class Reader {
public:
    explicit Reader(std::string_view t) : text(t) {}

    bool AtEnd() const { return pos >= text.size(); }
    // The '\0' at the end is neither digit, letter nor separator, so Take, Number and Word stop
    // there without a check of their own.
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    void SkipBlanks() {
        while (!AtEnd() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos;
        return true;
    }
    // 1..maxDigits digits; the count read goes to `count`.
    bool Number(int maxDigits, int& value, int* count = nullptr) {
        int n = 0;
        value = 0;
        // Digits beyond maxDigits stay unread: "12345" read with 4 gives 1234 and leaves the 5 for
        // the caller's next check to reject. Callers ask for at most 4 digits, which keeps value
        // far from overflow.
        while (n < maxDigits && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (text[pos++] - '0');
            ++n;
        }
        if (count) *count = n;
        return n > 0;
    }
    std::string Word() {
        std::string w;
        while (std::isalpha(static_cast<unsigned char>(Peek()))) {
            w.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos++]))));
        }
        return w;
    }

private:
    std::string_view text;
    std::size_t pos = 0;
};

// Values as read, not yet range-checked; TryParse does that. The zeros stand for midnight when the
// text has no time.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t fractionTicks = 0;
    bool hasZone = false;
    int zoneMinutes = 0;  // east of UTC
};

// "HH:mm[:ss[.f...]]"
bool ReadTime(Reader& r, Fields& f) {
    if (!r.Number(2, f.hour) || !r.Take(':') || !r.Number(2, f.minute)) return false;
    if (r.Take(':')) {
        if (!r.Number(2, f.second)) return false;
        if (r.Take('.') || r.Take(',')) {
            int digit = 0;
            int n = 0;
            // The first decimal is worth 1,000,000 ticks and each further one a tenth of that:
            // ".123" adds 1,000,000 + 200,000 + 30,000 = 1,230,000. Digits after the seventh are
            // read but dropped, and a point with no digit behind it fails.
            std::int64_t scale = TimeSpan::TicksPerSecond / 10;
            while (r.Number(1, digit)) {
                if (n++ < 7) {
                    f.fractionTicks += digit * scale;
                    scale /= 10;
                }
            }
            if (n == 0) return false;
        }
    }
    return true;
}

// "Z", "GMT", "UTC", "+hh:mm", "+hhmm", "+hh", or nothing.
bool ReadZone(Reader& r, Fields& f) {
    r.SkipBlanks();
    if (r.AtEnd()) return true;
    if (r.Take('Z') || r.Take('z')) {
        f.hasZone = true;
        return true;
    }
    const char sign = r.Peek();
    if (sign == '+' || sign == '-') {
        r.Take(sign);
        int hours = 0;
        int minutes = 0;
        int count = 0;
        if (!r.Number(4, hours, &count)) return false;
        // Four digits in a row hold both parts: "+0530" reads 530, which splits into 5 hours and
        // 30 minutes, 330 in all. "+05:30" stops at the colon with a count of 2. Three digits are
        // refused as ambiguous.
        if (count == 4) {
            minutes = hours % 100;
            hours /= 100;
        } else if (count == 2 && r.Take(':')) {
            if (!r.Number(2, minutes)) return false;
        } else if (count != 2 && count != 1) {
            return false;
        }
        if (hours > 14 || minutes > 59) return false;
        f.hasZone = true;
        f.zoneMinutes = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
        return true;
    }
    const std::string word = r.Word();
    if (word == "gmt" || word == "utc") {
        f.hasZone = true;
        return true;
    }
    return false;
}

bool ReadHttpDate(Reader& r, Fields& f) {
    // "Tue, 15 Nov 1994 08:12:31 GMT" (the weekday is optional and not checked).
    if (std::isalpha(static_cast<unsigned char>(r.Peek()))) {
        // Any word passes as the weekday, and the comma after it may be missing.
        r.Word();
        r.Take(',');
        r.SkipBlanks();
    }
    if (!r.Number(2, f.day)) return false;
    r.SkipBlanks();
    r.Take('-');
    const std::string month = r.Word();
    f.month = 0;
    for (int i = 0; i < 12; ++i) {
        // Only the first three letters count, so "Nov" and "November" both match.
        if (month.size() >= 3 && month.compare(0, 3, kMonths[i]) == 0) f.month = i + 1;
    }
    if (f.month == 0) return false;
    r.SkipBlanks();
    r.Take('-');
    if (!r.Number(4, f.year)) return false;
    r.SkipBlanks();
    // A date alone is complete; anything after it must start with a time.
    if (r.AtEnd()) return true;
    return ReadTime(r, f);
}

bool ReadNumericDate(Reader& r, Fields& f) {
    int first = 0;
    int firstDigits = 0;
    if (!r.Number(4, first, &firstDigits)) return false;
    const char sep = r.Peek();
    if (sep != '-' && sep != '/' && sep != '.') return false;
    r.Take(sep);
    int second = 0;
    int third = 0;
    if (!r.Number(2, second) || !r.Take(sep)) return false;
    // Four leading digits mean year first; otherwise the month comes first, so "03/05/2024" is
    // March 5. Month-first dates are not accepted with '-'.
    if (firstDigits == 4) {
        f.year = first;
        f.month = second;
        if (!r.Number(2, f.day)) return false;
    } else {
        if (sep == '-' || !r.Number(4, third)) return false;
        f.month = first;
        f.day = second;
        f.year = third;
    }
    if (r.Take('T') || r.Take('t')) return ReadTime(r, f);
    r.SkipBlanks();
    if (r.AtEnd()) return true;
    return ReadTime(r, f);
}

}  // namespace

std::optional<DateTime> DateTime::TryParse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    // Numeric forms first, then the HTTP form (which also covers "15-Nov-1994").
    Fields f;
    bool ok = false;
    if (std::isdigit(static_cast<unsigned char>(text.empty() ? ' ' : text.front()))) {
        Reader r(text);
        ok = ReadNumericDate(r, f) && ReadZone(r, f) && r.AtEnd();
    }
    // Both objects start afresh, since the numeric attempt may have filled some fields and moved
    // its reader. "15-Nov-1994" gets here after failing at the N.
    if (!ok) {
        f = Fields{};
        Reader r(text);
        ok = ReadHttpDate(r, f) && ReadZone(r, f) && r.AtEnd();
    }
    if (!ok) return std::nullopt;
    // Checked before construction because the constructor logs invalid fields and gives MinValue,
    // which would look like a real date. The month is tested before DaysInMonth uses it. A leap
    // second (60) is refused.
    if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
        f.day > DaysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 59) {
        return std::nullopt;
    }
    DateTime t(f.year, f.month, f.day, f.hour, f.minute, f.second, 0,
               f.hasZone ? DateTimeKind::Utc : DateTimeKind::Unspecified);
    // The zone is east of UTC, so it is subtracted: 14:07:09+08:00 takes off 480 minutes and
    // becomes 06:07:09 UTC. The fraction is added as ticks because the constructor takes only
    // milliseconds.
    t = t.AddTicks(f.fractionTicks - static_cast<std::int64_t>(f.zoneMinutes) * TimeSpan::TicksPerMinute);
    return f.hasZone ? t.ToLocalTime() : t;
}

}  // namespace tumbla
