/*
 * Pins down the parsing and escaping helpers for web requests and the reading of DevServerConfig
 * from JSON, mostly through edge cases.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "devserver/core/DevServerConfig.h"
#include "devserver/core/HttpUtil.h"

namespace tumbla::httputil {
namespace {

TEST(HttpUtil, ParsesFormsWithEscapesAndRepeatedNames) {
    // The first value of a repeated name wins, a name without "=" is present with an empty value,
    // and broken escapes such as "%zz" stay as written.
    auto form = ParseForm("a=1&b=x+y%21&c=&d&a=2&e=%zz%4");
    EXPECT_EQ(form["a"], "1");
    EXPECT_EQ(form["b"], "x y!");
    EXPECT_EQ(form["c"], "");
    EXPECT_EQ(form.count("d"), 1u);
    EXPECT_EQ(form["e"], "%zz%4");
    // The name and value contain the separators themselves, so the round trip works only if
    // UrlEncode escapes them.
    EXPECT_EQ(ParseForm(UrlEncode("k'; --") + "=" + UrlEncode("v&=%+"))["k'; --"], "v&=%+");
}

TEST(HttpUtil, EscapesHtmlAndParsesNumbersStrictly) {
    EXPECT_EQ(HtmlEscape("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(ParseInt("42"), 42);
    EXPECT_EQ(ParseInt("-7"), -7);
    // Twenty nines exceed the 64-bit range and must give no value rather than a wrapped one; a
    // leading plus is refused although a minus is accepted.
    for (const char* bad : {"", "4 2", "42;", "0x10", "99999999999999999999", "+1"}) {
        EXPECT_FALSE(ParseInt(bad).has_value()) << bad;
    }
    EXPECT_EQ(ParseDecimal("0.0123"), 0.0123);
    EXPECT_FALSE(ParseDecimal("1e3").has_value());
    EXPECT_FALSE(ParseDecimal("nan").has_value());
    EXPECT_EQ(SixDecimals(2.5), "2.500000");
}

TEST(DevServerConfig, ReadsSettingsAndKeepsDefaultsForBadValues) {
    auto tree = nlohmann::json::parse(R"({
        "crypto": {"aesKey": "0123456789abcdef", "aesIv": "fedcba9876543210", "signKey": "k"},
        "devserver": {"energyPerChips": {"chips": 100, "energy": 10}, "countryByAddress": {"127.0.0.1": "DE"},
                      "verifyCodeTtlSeconds": "600", "configDir": "/tmp/x"}
    })");
    auto c = DevServerConfig::FromJson(tree);
    EXPECT_EQ(c.energyLotChips, 100);
    EXPECT_EQ(c.energyLotEnergy, 10);
    EXPECT_EQ(c.countryByAddress["127.0.0.1"], "DE");
    EXPECT_EQ(c.verifyCodeTtlSeconds, 600);  // a string is not a number: default kept
    EXPECT_EQ(c.configDir, "/tmp/x/");
    EXPECT_EQ(c.Validate(), "");
    // An empty tree still yields a configuration; it is Validate that reports it as unusable.
    EXPECT_NE(DevServerConfig::FromJson(nlohmann::json::object()).Validate(), "");
}

}  // namespace
}  // namespace tumbla::httputil
