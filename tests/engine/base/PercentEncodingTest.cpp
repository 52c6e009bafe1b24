/*
 * Tests that percent-encoding works byte by byte and leaves alone just the unreserved characters
 * and those the caller asks to keep.
 */
#include "engine/base/PercentEncoding.h"

#include <gtest/gtest.h>

namespace tumbla {
namespace {

TEST(PercentEncoding, OnlyUnreservedAndKeptCharactersPass) {
    struct Case {
        const char* text;
        const char* keep;
        const char* expected;
    } cases[] = {
        {"AZaz09-._~", "", "AZaz09-._~"},
        {"a b+c&d=e/", "", "a%20b%2Bc%26d%3De%2F"},
        {"\xc3\xa9\n%", "", "%C3%A9%0A%25"},  // UTF-8 bytes one by one, upper-case hex
        {"name+tag@example.com", "@+", "name+tag@example.com"},
        {"name+tag@example.com", "", "name%2Btag%40example.com"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PercentEncode(c.text, c.keep), c.expected);
    }
    // The explicit length carries the zero byte; built from a plain literal, the view would end
    // after "a".
    EXPECT_EQ(PercentEncode(std::string_view("a\0b", 3)), "a%00b");
}

}  // namespace
}  // namespace tumbla
