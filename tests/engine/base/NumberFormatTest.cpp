/*
 * Tests how numbers become text and back, and how composite formats insert such text into a
 * sentence. Most tests run a table of value, format and expected string, and print the failing
 * row. Floating-point values are first reduced to a short decimal form and then rounded, whereas
 * integers keep every digit. The Try functions report a bad format through an empty result, while
 * NumberFormat::Format returns text in any case.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "engine/base/CompositeFormat.h"
#include "engine/base/NumberFormat.h"

namespace tumbla {

TEST(NumberFormat, DoublesMatchTheOriginalNotation) {
    struct Case {
        double value;
        const char* format;
        const char* expected;
    };
    // In custom patterns "0" forces a digit and "#" shows one only if needed, so zero under "#.##"
    // is empty. A comma after the last digit place divides by 1,000: 1234567 becomes "1,235K".
    // Semicolons separate the patterns for positive, negative and zero values. A value that rounds
    // to zero loses its minus sign.
    const Case cases[] = {
        {1234567.891, "N0", "1,234,568"},
        {1234567.891, "N", "1,234,567.89"},
        {-1234.5, "N1", "-1,234.5"},
        {999.5, "N0", "1,000"},
        {0.125, "F2", "0.13"},  // halves away from zero
        {2.5, "F0", "3"},
        {-2.5, "F0", "-3"},
        {1.005, "F2", "1.01"},  // 1.00499999... in binary, 1.005 in 15 digits
        {0.285, "0.##", "0.29"},
        {2.675, "F2", "2.68"},
        {0.1 + 0.2, "F17", "0.30000000000000000"},
        {123456789.987654321, "F6", "123456789.987654"},
        {3.14159, "F2", "3.14"},
        {98.0, "F2", "98.00"},
        {-0.001, "F2", "0.00"},  // no negative zero
        {12.3456, "0.##", "12.35"},
        {12.0, "0.##", "12"},
        {12.1, "0.##", "12.1"},
        {0.5, "0.##", "0.5"},
        {0.0, "0.##", "0"},
        {-0.004, "0.##", "0"},
        {0.0001234, "0.######", "0.000123"},
        {1.5e-7, "0.######", "0"},
        {3.0, "00", "03"},
        {123.0, "00", "123"},
        {7.6, "00", "08"},
        {1234567.0, "#,##0.00", "1,234,567.00"},
        {0.0, "#,##0", "0"},
        {0.0, "#.##", ""},
        {0.256, "0%", "26%"},
        {0.256, "0.0%", "25.6%"},
        {1234567.0, "#,##0,K", "1,235K"},
        {12.0, "'$'0.00", "$12.00"},
        {5.0, "0;(0);zero", "5"},
        {-5.0, "0;(0);zero", "(5)"},
        {0.0, "0;(0);zero", "zero"},
        {0.25, "P0", "25 %"},
        {0.1 + 0.2, "", "0.3"},
        {1e20, "", "1E+20"},
        {123456.0, "G", "123456"},
        {0.00001, "G", "1E-05"},
        {1.0 / 3.0, "G5", "0.33333"},
        {1234.5678, "E2", "1.23E+003"},
        {0.1 + 0.2, "R", "0.30000000000000004"},
        {1e21, "N0", "1,000,000,000,000,000,000,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::Format(c.value, c.format), c.expected)
            << c.value << " \"" << c.format << "\"";
    }
    EXPECT_EQ(NumberFormat::Format(std::numeric_limits<double>::quiet_NaN(), "F2"), "NaN");
    EXPECT_EQ(NumberFormat::Format(-std::numeric_limits<double>::infinity(), "N0"), "-Infinity");
}

TEST(NumberFormat, FloatsFormatTheirShortDecimalMeaning) {
    EXPECT_EQ(NumberFormat::Format(0.1f, ""), "0.1");
    EXPECT_EQ(NumberFormat::Format(1.0f / 3.0f, ""), "0.3333333");
    EXPECT_EQ(NumberFormat::Format(97.995f, "F2"), "98.00");           // 97.995f is 97.99500274...
    // Floats are cut to 7 digits, giving 0.285 and then 0.29. Widened to double and cut to 15
    // digits, the value would stay below the half and give 0.28.
    EXPECT_EQ(NumberFormat::Format(0.285f, "0.##"), "0.29");           // 0.284999996... in binary
    EXPECT_EQ(NumberFormat::Format(16777216.0f, "N0"), "16,777,220");  // 7 digits, as the runtime showed it
    EXPECT_EQ(NumberFormat::Format(0.125f, "F2"), "0.13");
    EXPECT_EQ(NumberFormat::Format(12.5f, "0.##"), "12.5");
}

TEST(NumberFormat, IntegersAreExact) {
    struct Case {
        std::int64_t value;
        const char* format;
        const char* expected;
    };
    // The largest value here lies beyond what a double holds exactly, so a detour through double
    // would change its last digits. The smallest has no positive counterpart in 64 bits, so simply
    // negating it would overflow. Hex shows the two's complement bits.
    const Case cases[] = {
        {1000000, "N0", "1,000,000"},
        {1000000, "N", "1,000,000.00"},
        {-1234, "N0", "-1,234"},
        {5, "D3", "005"},
        {-5, "D3", "-005"},
        {3, "00", "03"},
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {-1, "X", "FFFFFFFFFFFFFFFF"},
        {42, "", "42"},
        {42, "F1", "42.0"},
        {7, "0.##", "7"},
        {std::numeric_limits<std::int64_t>::min(), "", "-9223372036854775808"},
        {9223372036854775807, "N0", "9,223,372,036,854,775,807"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::Format(c.value, c.format), c.expected)
            << c.value << " \"" << c.format << "\"";
    }
    // The argument's own width counts: 32 bits give eight digits, not sixteen. The precision is a
    // minimum and cuts nothing off.
    EXPECT_EQ(NumberFormat::Format(std::int32_t{-1}, "x2"), "ffffffff");
    EXPECT_EQ(NumberFormat::Format(std::int32_t{10}, "x2"), "0a");
    EXPECT_EQ(NumberFormat::Format(std::uint64_t{18446744073709551615u}, ""), "18446744073709551615");
}

TEST(NumberFormat, InvalidStandardFormatsAreRejected) {
    // "D" and "X" apply to integers only.
    EXPECT_FALSE(NumberFormat::TryFormat(1.5, "D2"));
    EXPECT_FALSE(NumberFormat::TryFormat(1.5, "X"));
    EXPECT_FALSE(NumberFormat::TryFormat(std::int64_t{1}, "Q3"));
    EXPECT_FALSE(NumberFormat::TryFormat(1.5, "F200"));
    // Format has no way to report failure, so it hands back the format text itself.
    EXPECT_EQ(NumberFormat::Format(1.5, "D2"), "D2");
}

TEST(NumberFormat, ParsesInvariantDecimals) {
    EXPECT_EQ(NumberFormat::TryParse(" 1,234.5 "), 1234.5);
    EXPECT_EQ(NumberFormat::TryParse("-0.25"), -0.25);
    EXPECT_EQ(NumberFormat::TryParse("+7"), 7.0);
    EXPECT_EQ(NumberFormat::TryParse(".5"), 0.5);
    // Exponents, hex and a leading comma are refused, although general number parsers often accept
    // the first two.
    for (const char* bad : {"", "  ", "abc", "1.2.3", "1e5", "0x10", "12a", "-", ",5"}) {
        EXPECT_FALSE(NumberFormat::TryParse(bad)) << bad;
    }
}

TEST(CompositeFormat, ItemsAlignmentsAndEscapes) {
    const std::array<FormatArg, 5> args{FormatArg(7), FormatArg(3.14159), FormatArg("tok"), FormatArg(true),
                                        FormatArg(TimeSpan(1, 2, 3))};
    struct Case {
        const char* format;
        const char* expected;
    };
    // A positive width pads on the left and a negative one on the right. Doubled braces stand for
    // literal ones, so "{{{0}}}" is a brace, the item and a brace. A number format on a string is
    // ignored.
    const Case cases[] = {
        {"{0}", "7"},
        {"{0:00}", "07"},
        {"00:<color=#00EBFC>{0:00}</color>", "00:<color=#00EBFC>07</color>"},
        {"{1:F2}|{1:0.#}", "3.14|3.1"},
        {"[{2,5}][{2,-5}]", "[  tok][tok  ]"},
        {"{3} {2:N0}", "True tok"},
        {"{4:hh\\:mm\\:ss}", "01:02:03"},
        {"{{{0}}}", "{7}"},
        {"{ 0 , 3 }", "  7"},
    };
    for (const auto& c : cases) {
        // A refused format shows up as a readable mismatch instead of a read from an empty
        // optional.
        EXPECT_EQ(CompositeFormat::TryFormat(c.format, args).value_or("<failed>"), c.expected) << c.format;
    }
    // "{5}" is one past the last argument, and "{1:D2}" fails because the item's own format does
    // not fit a double.
    for (const char* bad : {"{5}", "{0", "0}", "{a}", "{0:D2", "{1:D2}", "{-1}", "{0,x}"}) {
        EXPECT_FALSE(CompositeFormat::TryFormat(bad, args)) << bad;
    }
}

}  // namespace tumbla
