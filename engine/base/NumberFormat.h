#pragma once
// Number text in the game's original notation, culture-invariant ('.' for
// the decimal point, ',' between digit groups): the standard formats
// "N2", "F0", "D3", "X2", "G", "E", "P", "C", "R" and custom patterns such as
// "0.##", "00", "#,##0.00", "0.######", "0%", with ';' sections.
//
// As in the runtime the game was designed on, a double is first cut to 15
// significant digits (a float to 7) and that decimal value is rounded, halves
// away from zero: "F2" of 1.005 is "1.01", of 0.125 "0.13"; "F0" of 2.5 is
// "3". Integers are exact. A value that rounds to zero prints without a
// minus sign. Default text (empty format) is "G15" for a double and "G7" for
// a float, so 0.1 + 0.2 shows as "0.3".
//
// Not supported: exponent markers inside custom patterns, the per-mille
// sign. Both are copied as literal text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tumbla {

class NumberFormat {
public:
    // Nothing when `format` is not valid for the type (for example "D2" or
    // "X" for a double, or an unknown standard letter like "Q3").
    static std::optional<std::string> TryFormat(double value, std::string_view format);
    static std::optional<std::string> TryFormat(float value, std::string_view format);
    static std::optional<std::string> TryFormat(std::int64_t value, std::string_view format);
    static std::optional<std::string> TryFormat(std::int32_t value, std::string_view format);
    static std::optional<std::string> TryFormat(std::uint64_t value, std::string_view format);

    // As TryFormat; an invalid format gives the format text itself back.
    template <class T>
    static std::string Format(T value, std::string_view format) {
        auto text = TryFormat(value, format);
        return text ? std::move(*text) : std::string(format);
    }

    // Parses an invariant decimal number: optional surrounding blanks, a
    // leading sign, digits with optional ',' group separators and one '.'.
    // No exponent, no hex. Nothing when the text is not such a number.
    static std::optional<double> TryParse(std::string_view text);
};

}  // namespace tumbla
