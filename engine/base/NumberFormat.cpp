/*
 * Turns numbers into text under standard formats and custom patterns, and parses plain decimal
 * text back. Each TryFormat overload reduces its argument to a sign and a magnitude and passes it
 * to FormatReal or FormatInteger, which try the standard form first and treat other text as a
 * custom pattern. Fixed-point output works on decimal digit strings rather than on binary
 * arithmetic, so scaling moves the point and rounding looks at one digit. Custom patterns are
 * scanned twice by the same walker, once to count placeholders and once to write the output.
 * Nothing here keeps state between calls.
 */
#include "engine/base/NumberFormat.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <vector>

#include <fmt/format.h>

namespace tumbla {
namespace {

// Standard formats asking for more digits than this give no result; custom patterns are not
// checked against it.
constexpr int kMaxPrecision = 100;

// Adds one unit in the last place of a plain digit string ("1299" -> "1300").
void IncrementLastDigit(std::string& s) {
    // Carries from the right: each 9 turns into 0 and the carry moves on, until a smaller digit
    // absorbs it and the function returns.
    for (std::size_t i = s.size(); i-- > 0;) {
        if (s[i] == '9') {
            s[i] = '0';
        } else {
            ++s[i];
            return;
        }
    }
    // Reached only when no digit absorbed the carry: "999" is "000" by now and becomes "1000", so
    // the string can grow by one character.
    s.insert(s.begin(), '1');
}

// A magnitude in decimal: 0.<digits> x 10^exponent ("" is zero).
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// The value as the original runtime saw it before formatting: rounded to
// 15 significant digits for a double, 7 for a float.
Decimal ToDecimal(double a, int significant) {
    Decimal d;
    a = std::fabs(a);
    if (a == 0.0) return d;
    // One digit stands before the point, so `significant - 1` decimals give exactly `significant`
    // digits. For 1.005 at 15 digits the text is "1.00500000000000e+00".
    const std::string e = fmt::format("{:.{}e}", a, significant - 1);  // "d.ddde+XX"
    const std::size_t mark = e.find('e');
    d.digits = e.substr(0, 1) + (mark > 2 ? e.substr(2, mark - 2) : std::string());
    // The extra 1 is there because Decimal puts the point before the first digit, not after it:
    // 1.005 becomes digits "1005" with exponent 1 once the trailing zeros are dropped.
    d.exponent = std::atoi(e.c_str() + mark + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// A number cut at its point, with the sign kept apart so that it can still be dropped when all the
// digits shown are zero.
struct Digits {
    bool negative = false;
    std::string whole;     // no leading zeros; empty for zero
    std::string fraction;  // exactly the requested number of digits
};

// Tests the rounded digits, not the source value, so -0.001 at two decimals counts as zero.
bool IsZero(const Digits& d) {
    if (!d.whole.empty()) return false;
    for (char c : d.fraction) {
        if (c != '0') return false;
    }
    return true;
}

// Splits `dec` at its point and rounds to `decimals` digits, halves away from zero.
Digits ToFixed(const Decimal& dec, int decimals, bool negative) {
    Digits out;
    out.negative = negative;
    const int n = static_cast<int>(dec.digits.size());
    // Positions outside the stored digits read as '0'. That restores trimmed trailing zeros and
    // supplies the zeros after the point of small values: 0.005 is digits "5" with exponent -2, so
    // its first two fraction digits come from negative indexes.
    auto digitAt = [&](int i) { return i >= 0 && i < n ? dec.digits[static_cast<std::size_t>(i)] : '0'; };
    // Digit i of the fraction is digits[exponent + i]; digit j of the whole part is digits[j].
    std::string all;  // whole digits followed by `decimals` fraction digits
    const int wholeCount = dec.exponent > 0 ? dec.exponent : 0;
    for (int j = 0; j < wholeCount; ++j) all.push_back(digitAt(j));
    for (int i = 0; i < decimals; ++i) all.push_back(digitAt(dec.exponent + i));
    // The first dropped digit alone decides the rounding. 1.005 at two decimals collects "100",
    // sees '5' next and becomes "101", which is split below into "1" and "01".
    if (!dec.digits.empty() && digitAt(dec.exponent + decimals) >= '5') {
        // 0.5 at zero decimals has collected no digits yet; the "0" put here is then raised to
        // "1".
        if (all.empty()) all = "0";
        IncrementLastDigit(all);
    }
    // The split is counted from the end because a carry may have lengthened the string: 9.99 at
    // one decimal goes from "99" to "100", giving "10" and "0".
    const std::size_t wholeLen = all.size() - static_cast<std::size_t>(decimals);
    out.whole = all.substr(0, wholeLen);
    out.fraction = all.substr(wholeLen);
    std::size_t lead = 0;
    while (lead < out.whole.size() && out.whole[lead] == '0') ++lead;
    out.whole.erase(0, lead);
    return out;
}

// The value source: a double (already cut to its significant digits) or an exact integer.
struct Value {
    // `negative` and `isZero` describe the value before rounding; use IsZero on the resulting
    // Digits to learn whether anything but zeros is shown.
    bool negative = false;
    bool isZero = true;
    Decimal magnitude;

    // |value| * 10^shift / 1000^divide rounded to `decimals` digits; both
    // scalings only move the decimal point, so they are exact.
    Digits Fixed(int decimals, int shift = 0, int divide = 0) const {
        Decimal d = magnitude;
        // 0.256 as a percentage has shift 2, so exponent 0 becomes 2 and the digits read 25.6.
        // Zero has no digits and keeps exponent 0.
        if (!d.digits.empty()) d.exponent += shift - 3 * divide;
        return ToFixed(d, decimals, negative);
    }
};

// Negative zero is recorded as not negative, so it never picks the negative section of a custom
// pattern.
Value RealValue(double v, int significant) {
    Value out;
    out.negative = std::signbit(v) && v != 0.0;
    out.isZero = v == 0.0;
    out.magnitude = ToDecimal(v, significant);
    return out;
}

// The digits come straight from the integer, without passing through a double, so all 20 digits of
// the largest 64-bit value survive.
Value IntegerValue(bool negative, std::uint64_t magnitude) {
    Value out;
    out.negative = negative;
    out.isZero = magnitude == 0;
    if (magnitude != 0) {
        out.magnitude.digits = fmt::format("{}", magnitude);
        // Must be taken before the trailing zeros are trimmed, since it counts the whole digits:
        // 1200 becomes digits "12" with exponent 4.
        out.magnitude.exponent = static_cast<int>(out.magnitude.digits.size());
        while (out.magnitude.digits.back() == '0') out.magnitude.digits.pop_back();
    }
    return out;
}

// A comma goes in wherever the number of digits still to write is a multiple of three: "1234567"
// gets one with six left and one with three left, giving "1,234,567".
std::string Group(const std::string& whole) {
    std::string out;
    const std::size_t n = whole.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(whole[i]);
    }
    return out;
}

// Puts the pieces together for the standard formats: an empty whole part shows as "0", and the
// minus sign is left out when the shown digits are all zero.
std::string Join(const Digits& d, bool grouped) {
    std::string whole = d.whole.empty() ? "0" : d.whole;
    if (grouped) whole = Group(whole);
    std::string out = (d.negative && !IsZero(d)) ? "-" : "";
    out += whole;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

// C# style exponent: "1.5e+03" -> "1.5E+03" (G) or "1.5E+003" (E).
std::string FixExponent(std::string s, char letter, int minExpDigits) {
    const std::size_t e = s.find_first_of("eE");
    // Text in plain notation has no exponent and passes through unchanged. Otherwise the exponent
    // loses its leading zeros and is padded again to the wanted width, so "+03" becomes "+003" for
    // E.
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    char sign = '+';
    std::size_t p = e + 1;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) sign = s[p++];
    std::string exp = s.substr(p);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    while (static_cast<int>(exp.size()) < minExpDigits) exp.insert(exp.begin(), '0');
    return mantissa + letter + sign + exp;
}

// The 'g' conversion trims trailing zeros and switches to an exponent when the power of ten is
// below -4 or reaches the precision: at 15 digits, 1e15 comes out as "1E+15". Zero returns early
// so that negative zero shows no sign.
std::string General(double v, int precision, bool lower) {
    if (v == 0.0) return "0";
    std::string s = fmt::format("{:.{}g}", v, precision);
    return FixExponent(s, lower ? 'e' : 'E', 2);
}

std::string NonFinite(double v) {
    if (std::isnan(v)) return "NaN";
    return v > 0 ? "Infinity" : "-Infinity";
}

// ---- custom patterns -------------------------------------------------------

struct Section {
    // What Analyse learns about one section. For "#,##0.00" it holds 4 integer placeholders with
    // the first '0' at index 3, 2 fraction placeholders with the last '0' at index 1, and grouping
    // on.
    std::string_view text;
    int intPlaceholders = 0;
    int firstIntZero = -1;  // index among integer placeholders of the first '0'
    int fracPlaceholders = 0;
    int lastFracZero = -1;  // index among fraction placeholders of the last '0'
    bool grouping = false;
    int divide = 0;   // commas right before the point: divide by 1000 each
    int percent = 0;  // '%' signs: multiply by 100 each
    bool hasPoint = false;
};

// Walks `f`, calling visit(kind, char, literalText) per element.
// kind: 'p' placeholder, '.', ',', '%', 'l' literal text.
template <class Visit>
void Walk(std::string_view f, Visit visit) {
    // Analyse and Render both read patterns through this loop, so they agree on which characters
    // are placeholders and which are quoted or escaped text. An unclosed quote runs to the end of
    // the pattern.
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            while (j < f.size() && f[j] != c) ++j;
            visit('l', c, f.substr(i + 1, j - i - 1));
            i = j;
        } else if (c == '\\') {
            // A backslash at the very end has nothing to escape and produces no output.
            if (i + 1 < f.size()) {
                visit('l', c, f.substr(i + 1, 1));
                ++i;
            }
        } else if (c == '0' || c == '#') {
            visit('p', c, std::string_view());
        } else if (c == '.' || c == ',' || c == '%') {
            visit(c, c, std::string_view());
        } else {
            visit('l', c, f.substr(i, 1));
        }
    }
}

// A comma's meaning depends on what follows it, so commas are held as pending until the next
// integer placeholder, the point or the end of the section.
Section Analyse(std::string_view f) {
    Section s;
    s.text = f;
    bool afterPoint = false;
    int pendingCommas = 0;  // commas seen after the last integer placeholder
    Walk(f, [&](char kind, char c, std::string_view) {
        if (kind == 'p') {
            if (afterPoint) {
                if (c == '0') s.lastFracZero = s.fracPlaceholders;
                ++s.fracPlaceholders;
            } else {
                // A comma with integer placeholders on both sides switches grouping on and does
                // not scale.
                if (pendingCommas > 0 && s.intPlaceholders > 0) s.grouping = true;
                pendingCommas = 0;
                if (c == '0' && s.firstIntZero < 0) s.firstIntZero = s.intPlaceholders;
                ++s.intPlaceholders;
            }
        } else if (kind == '.' && !afterPoint) {
            afterPoint = true;
            s.hasPoint = true;
            // Commas still pending at the point scale the value: "0,,.0" divides by 1000 twice, so
            // 2500000 shows as "2.5".
            s.divide = pendingCommas;
            pendingCommas = 0;
        } else if (kind == ',' && !afterPoint) {
            ++pendingCommas;
        } else if (kind == '%') {
            ++s.percent;
        }
    });
    // Without a point, commas after the last integer placeholder scale instead: "0," shows 12000
    // as "12".
    if (!afterPoint) s.divide = pendingCommas;
    if (s.intPlaceholders == 0) s.divide = 0;
    return s;
}

Digits CustomDigits(const Value& v, const Section& s) {
    Digits d = v.Fixed(s.fracPlaceholders, 2 * s.percent, s.divide);
    // Trailing zeros beyond the last '0' placeholder are not shown.
    const std::size_t keep = static_cast<std::size_t>(s.lastFracZero + 1);
    while (d.fraction.size() > keep && d.fraction.back() == '0') d.fraction.pop_back();
    return d;
}

std::string Render(const Digits& d, const Section& s, bool withSign) {
    std::string whole = d.whole;
    // The first '0' and every integer placeholder after it must show a digit: "#00" has three
    // placeholders with the first '0' at index 1, so 7 is padded to "07".
    const int minWhole = s.firstIntZero < 0 ? 0 : s.intPlaceholders - s.firstIntZero;
    while (static_cast<int>(whole.size()) < minWhole) whole.insert(whole.begin(), '0');
    if (s.grouping) whole = Group(whole);
    // Positive when the number has more whole digits than placeholders, negative when it has
    // fewer; the loop below uses it to line the digits up on the right.
    const int extra = static_cast<int>(whole.size()) - s.intPlaceholders;

    // The sign goes before the whole section, ahead of any literal text at its start.
    std::string out = withSign && d.negative && !IsZero(d) ? "-" : "";
    bool afterPoint = false;
    int intIndex = 0;
    int fracIndex = 0;
    Walk(s.text, [&](char kind, char, std::string_view literal) {
        if (kind == 'p') {
            if (afterPoint) {
                // Placeholders whose digits were trimmed print nothing.
                if (fracIndex < static_cast<int>(d.fraction.size()))
                    out.push_back(d.fraction[static_cast<std::size_t>(fracIndex)]);
                ++fracIndex;
                return;
            }
            if (s.grouping) {
                // A grouped number is written whole at the first integer placeholder, so literal
                // text between later placeholders comes after it.
                if (intIndex == 0) out += whole;
            } else {
                // Surplus leading digits all go out at the first placeholder: 12345 through "0-00"
                // writes "12" and "3" there, then "-45".
                if (intIndex == 0 && extra > 0) out += whole.substr(0, static_cast<std::size_t>(extra));
                const int at = extra + intIndex;
                // A negative position is a placeholder with no digit to show: 5 through "##0"
                // skips two and prints at the third.
                if (at >= 0) out.push_back(whole[static_cast<std::size_t>(at)]);
            }
            ++intIndex;
        } else if (kind == '.') {
            if (!afterPoint) {
                afterPoint = true;
                // The point appears only if a fraction digit is left, so "0.##" shows 3 as "3".
                if (!d.fraction.empty()) out.push_back('.');
            } else {
                out.push_back('.');
            }
        } else if (kind == ',') {
            if (afterPoint) out.push_back(',');  // commas in the integer part group or scale
        } else if (kind == '%') {
            out.push_back('%');
        } else {
            out += literal;
        }
    });
    return out;
}

// Returns one to three sections. A ';' that is quoted or escaped does not split.
std::vector<std::string_view> SplitSections(std::string_view f) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\\') {
            ++i;
        } else if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            while (j < f.size() && f[j] != c) ++j;
            i = j;
        } else if (c == ';') {
            parts.push_back(f.substr(start, i - start));
            start = i + 1;
            // After two splits the rest of the text is the third section, further semicolons
            // included.
            if (parts.size() == 2) break;
        }
    }
    parts.push_back(f.substr(start));
    return parts;
}

std::string Custom(const Value& v, std::string_view format) {
    const auto parts = SplitSections(format);
    const bool isZeroValue = v.isZero;
    if (parts.size() == 1) {
        const Section s = Analyse(parts[0]);
        return Render(CustomDigits(v, s), s, true);
    }
    // Zero takes the third section when there is one and otherwise the first; negative values take
    // the second.
    std::size_t index = isZeroValue ? (parts.size() == 3 ? 2 : 0) : (v.negative ? 1 : 0);
    // An empty section falls back to the first, which also brings the automatic minus sign back
    // for a negative value.
    if (parts[index].empty()) index = 0;
    Section s = Analyse(parts[index]);
    Digits d = CustomDigits(v, s);
    // A value that only rounds to zero is formatted again with the zero section: 0.01 through
    // "0.0;-0.0;zero" first gives 0.0 and then shows "zero".
    if (index != 2 && parts.size() == 3 && IsZero(d) && !parts[2].empty()) {
        s = Analyse(parts[2]);
        d = CustomDigits(v, s);
        index = 2;
    }
    // A negative value shown through the first section still gets its sign.
    return Render(d, s, index == 0);
}

// ---- standard formats -------------------------------------------------------

struct Standard {
    char letter = 0;
    int precision = -1;  // -1: not given
};

// "N2" -> {N, 2}; nothing when `f` is not of the standard form (custom pattern).
std::optional<Standard> ParseStandard(std::string_view f) {
    if (f.empty() || !std::isalpha(static_cast<unsigned char>(f[0]))) return std::nullopt;
    Standard s{f[0], -1};
    if (f.size() == 1) return s;
    int p = 0;
    for (std::size_t i = 1; i < f.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(f[i]))) return std::nullopt;
        p = p * 10 + (f[i] - '0');
        // Stopping here also keeps `p` from overflowing. Longer precisions turn the text into a
        // custom pattern, while 101 to 999 stay standard and are refused by the callers.
        if (p > 999) return std::nullopt;
    }
    s.precision = p;
    return s;
}

// `defaultDigits` is the number of significant digits the source type carries, 15 or 7. NaN and
// the infinities return their names before the format is looked at.
std::optional<std::string> FormatReal(double value, std::string_view format, int defaultDigits) {
    if (!std::isfinite(value)) return NonFinite(value);
    const Value v = RealValue(value, defaultDigits);
    if (format.empty()) return General(value, defaultDigits, false);
    const auto standard = ParseStandard(format);
    if (!standard) return Custom(v, format);
    const int p = standard->precision;
    if (p > kMaxPrecision) return std::nullopt;
    switch (standard->letter) {
        case 'F':
        case 'f':
            return Join(v.Fixed(p < 0 ? 2 : p), false);
        case 'N':
        case 'n':
            return Join(v.Fixed(p < 0 ? 2 : p), true);
        case 'P':
        case 'p':
            // The shift of 2 multiplies by 100 on the decimal digits, so 0.256 gives "25.60 %".
            return Join(v.Fixed(p < 0 ? 2 : p, 2), true) + " %";
        case 'C':
        case 'c': {
            Digits d = v.Fixed(p < 0 ? 2 : p);
            const bool neg = d.negative && !IsZero(d);
            // The minus sign belongs before the currency sign, so it is remembered in `neg` and
            // cleared here to keep Join from writing it between the two.
            d.negative = false;
            return (neg ? "-\u00a4" : "\u00a4") + Join(d, true);
        }
        case 'E':
        case 'e': {
            std::string s = fmt::format("{:.{}e}", value, p < 0 ? 6 : p);
            // Negative zero would otherwise keep its minus sign.
            if (value == 0.0 && s[0] == '-') s.erase(0, 1);
            return FixExponent(s, standard->letter, 3);
        }
        case 'G':
        case 'g':
            // "G0" means the same as "G": the type's default digits.
            return General(value, p <= 0 ? defaultDigits : p, standard->letter == 'g');
        case 'R':
        case 'r':
            // fmt's default form is the shortest text that reads back as the same double, so 0.1 +
            // 0.2 shows as 0.30000000000000004 here.
            return FixExponent(fmt::format("{}", value), 'E', 2);
        default:
            return std::nullopt;
    }
}

// `magnitude` feeds the decimal formats and `twosComplement` the hexadecimal ones; `hexDigits` is
// the type's full width, 8 or 16.
std::optional<std::string> FormatInteger(bool negative, std::uint64_t magnitude, std::uint64_t twosComplement,
                                         int hexDigits, std::string_view format) {
    const Value v = IntegerValue(negative, magnitude);
    const std::string digits = fmt::format("{}", magnitude);
    const std::string sign = negative ? "-" : "";
    if (format.empty()) return sign + digits;
    const auto standard = ParseStandard(format);
    if (!standard) return Custom(v, format);
    const int p = standard->precision;
    if (p > kMaxPrecision) return std::nullopt;
    switch (standard->letter) {
        case 'D':
        case 'd':
            // The padding counts digits only and the sign is added outside it: -5 with "D3" is
            // "-005".
            return sign + fmt::format("{:0>{}}", magnitude, p < 0 ? 1 : p);
        case 'X':
        case 'x': {
            // A 32-bit -1 arrives as 0xFFFFFFFF and prints eight F's; a 64-bit one prints sixteen.
            std::string hex = standard->letter == 'X' ? fmt::format("{:X}", twosComplement)
                                                      : fmt::format("{:x}", twosComplement);
            if (negative)
                hex = hex.substr(hex.size() > static_cast<std::size_t>(hexDigits)
                                     ? hex.size() - static_cast<std::size_t>(hexDigits)
                                     : 0);
            while (static_cast<int>(hex.size()) < p) hex.insert(hex.begin(), '0');
            return hex;
        }
        case 'F':
        case 'f':
            return Join(v.Fixed(p < 0 ? 2 : p), false);
        case 'N':
        case 'n':
            return Join(v.Fixed(p < 0 ? 2 : p), true);
        case 'P':
        case 'p':
            return Join(v.Fixed(p < 0 ? 2 : p, 2), true) + " %";
        case 'G':
        case 'g':
        case 'R':
        case 'r':
            return sign + digits;
        case 'C':
        case 'c': {
            Digits d = v.Fixed(p < 0 ? 2 : p);
            // A nonzero integer cannot round to zero here, so `negative` alone decides the sign.
            d.negative = false;
            return (negative ? "-\u00a4" : "\u00a4") + Join(d, true);
        }
        case 'E':
        case 'e': {
            std::string s = fmt::format("{:.{}e}", static_cast<double>(magnitude), p < 0 ? 6 : p);
            return sign + FixExponent(s, standard->letter, 3);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> NumberFormat::TryFormat(double value, std::string_view format) {
    return FormatReal(value, format, 15);
}

std::optional<std::string> NumberFormat::TryFormat(float value, std::string_view format) {
    // These forms are handled while the value is still a float: "R" of 0.1f gives "0.1", whereas
    // the widened double would give 0.10000000149011612.
    if (format.empty() || format == "G" || format == "g" || format == "R" || format == "r") {
        if (!std::isfinite(value)) return NonFinite(value);
        if (format == "R" || format == "r") return FixExponent(fmt::format("{}", value), 'E', 2);
        return General(static_cast<double>(value), 7, format == "g");
    }
    // Other formats see the float's 7 significant digits (0.1f is 0.1, not
    // 0.100000001490116...), as the original runtime does.
    return FormatReal(static_cast<double>(value), format, 7);
}

std::optional<std::string> NumberFormat::TryFormat(std::int64_t value, std::string_view format) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic avoids signed overflow for the lowest value, whose magnitude
    // 2^63 does not fit in an int64.
    const std::uint64_t magnitude =
        negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    return FormatInteger(negative, magnitude, static_cast<std::uint64_t>(value), 16, format);
}

std::optional<std::string> NumberFormat::TryFormat(std::int32_t value, std::string_view format) {
    const bool negative = value < 0;
    // Widened first so that -2147483648 can be negated.
    const std::int64_t wide = value;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-wide) : static_cast<std::uint64_t>(wide);
    return FormatInteger(negative, magnitude, static_cast<std::uint32_t>(value), 8, format);
}

std::optional<std::string> NumberFormat::TryFormat(std::uint64_t value, std::string_view format) {
    return FormatInteger(false, value, value, 16, format);
}

// Copies the accepted characters into `clean` without the group commas, then converts that copy.
std::optional<double> NumberFormat::TryParse(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::string clean;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) clean.push_back(text[i++]);
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            clean.push_back(c);
            digits = true;
        } else if (c == ',' && !point && digits) {
            continue;
        } else if (c == '.' && !point) {
            point = true;
            clean.push_back(c);
        } else {
            return std::nullopt;
        }
    }
    // Rejects empty text, a lone sign and a lone point.
    if (!digits) return std::nullopt;
    return std::strtod(clean.c_str(), nullptr);
}

}  // namespace tumbla
