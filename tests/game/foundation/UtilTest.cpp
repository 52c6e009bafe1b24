/*
 * Tables of inputs and expected texts pin down time and number formatting, and a last test
 * compares the platform helpers with a temporary directory and the system clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "game/foundation/Util.h"
#include "support/TestSupport.h"

namespace tumbla {

TEST(Util, ForMatTimeShowsAtMostTwoUnits) {
    struct Case {
        std::int64_t seconds;
        const char* expected;
    };
    // Lower units are cut off, not rounded: 359999 s is 4d 3h 59m 59s and shows as 4d3h. A zero
    // second unit is left out, and negative times show as 0s.
    const Case cases[] = {
        {90061, "1d1h"}, {86400, "1d"}, {3600, "1h"}, {3660, "1h1m"}, {3661, "1h1m"},   {61, "1m1s"},
        {60, "1m"},      {5, "5s"},     {0, "0s"},    {-30, "0s"},    {359999, "4d3h"},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::ForMatTime(c.seconds), c.expected) << c.seconds;
}

TEST(Util, NumbersFromText) {
    EXPECT_DOUBLE_EQ(Util::ToNumber("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(Util::ToNumber("1,000"), 1000.0);
    EXPECT_DOUBLE_EQ(Util::ToNumber("abc"), 0.0);
    EXPECT_DOUBLE_EQ(Util::ToNumber(""), 0.0);
    EXPECT_EQ(Util::String2Number("0012"), "0012");
    struct Case {
        const char* text;
        const char* expected;
    };
    // Rounding to two decimals can carry into the next unit: 999.999 becomes 1000 and so 1K.
    const Case cases[] = {
        {"950", "950"},       {"999.999", "1K"},  {"1234", "1.23K"}, {"1500000", "1.5M"},
        {"2000000000", "2B"}, {"-2500", "-2.5K"}, {"junk", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Util::ToNumberWithUnit(c.text), c.expected) << c.text;
}

TEST(Util, PlatformAndTime) {
    test::TempDir dir;
    EXPECT_EQ(Util::DataPath(), dir.DataPath());
    EXPECT_EQ(Util::GetRunPlatform(), 4);
    EXPECT_FALSE(Util::isApplePlatform());
    const char* oldAssets = std::getenv("TUMBLA_ASSET_DIR");
    // Copied because the later setenv may invalidate the pointer getenv returned.
    const std::string previous = oldAssets ? oldAssets : "";
    setenv("TUMBLA_ASSET_DIR", (dir.Path() / "content").c_str(), 1);
    EXPECT_EQ(Util::AppContentPath(), dir.DataPath() + "content/");
    if (oldAssets)
        setenv("TUMBLA_ASSET_DIR", previous.c_str(), 1);
    else
        unsetenv("TUMBLA_ASSET_DIR");
    // The clock may tick between the two reads, hence the one second of tolerance.
    EXPECT_LE(std::llabs(Util::GetTime() - static_cast<std::int64_t>(std::time(nullptr))), 1);
    EXPECT_TRUE(Util::IsMobilePhone("13812345678"));
    EXPECT_TRUE(Util::IsEmail("ab@cd.cc"));
}

}  // namespace tumbla
