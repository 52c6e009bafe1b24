/*
 * Pins the helpers for formatting, CSV, e-mail and phone checks, mailto links and random picks,
 * mostly through tables of input and exact result. The tests call the helpers directly and share
 * no fixture. Two of them touch static state, the installed mail opener and the seeded
 * EngineRandom, and put it back themselves before they end. The CSV, pattern and format cases also
 * fix what happens on empty, malformed and very long text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "game/foundation/CsvUtil.h"
#include "game/foundation/DictionaryExtension.h"
#include "game/foundation/EmailUtil.h"
#include "game/foundation/ListExtension.h"
#include "game/foundation/NumFormatUtil.h"
#include "game/foundation/StringExtension.h"
#include "support/TestSupport.h"
#include "engine/base/Random.h"

namespace tumbla {

TEST(StringExtension, FormatIsSafe) {
    struct Case {
        std::string got;
        const char* expected;
    };
    // If any item cannot be filled, the whole format comes back unchanged. A null argument counts
    // as filled and prints as nothing, false prints as False, and N0 groups the digits in threes.
    const Case cases[] = {
        {StringExtension::Format("{0} + {1} = {2:F1}", 1, 2, 3.0), "1 + 2 = 3.0"},
        {StringExtension::Format("{0}"), "{0}"},           // no arguments
        {StringExtension::Format("", 5), ""},              // empty format
        {StringExtension::Format("{1}", 5), "{1}"},        // index past the arguments
        {StringExtension::Format("{0", 5), "{0"},          // unterminated item
        {StringExtension::Format("a } b", 5), "a } b"},    // lone closing brace
        {StringExtension::Format("{0:X}", 2.5), "{0:X}"},  // a format the type rejects
        {StringExtension::Format("{0}|{1}|{2}", nullptr, false, 'c'), "|False|c"},
        {StringExtension::Format("{0:N0} tokens", 1000000), "1,000,000 tokens"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(DictionaryExtension, ToCustomStringListsPairs) {
    // std::map iterates in key order, which is what makes the expected text predictable; the
    // unordered map serves only as a null pointer.
    const std::map<std::string, int> two{{"a", 1}, {"b", 2}};
    const std::map<std::string, int> none;
    const std::unordered_map<int, double>* missing = nullptr;
    EXPECT_EQ(DictionaryExtension::ToCustomString(two), "{[a, 1],[b, 2]}");
    EXPECT_EQ(DictionaryExtension::ToCustomString(none), "{}");
    EXPECT_EQ(DictionaryExtension::ToCustomString(missing), "{}");
    EXPECT_EQ(DictionaryExtension::ToCustomString(std::map<int, bool>{{7, true}}), "{[7, True]}");
}

TEST(CsvUtil, QuotedCellsKeepCommasAndDoubledQuotes) {
    // The input mixes both kinds of line end and has an empty line, which must not produce a row.
    // The outer quotes of a cell are removed and the comma inside is kept, but doubled quotes stay
    // doubled. The blank between a closing quote and the next comma is dropped.
    const auto rows =
        CsvUtil::LoadCsv("id,name,text\r\n1,\"Smith, J\",plain\n\n2, \"say \"\"hi\"\"\" ,\r\n3,,\"\"\n");
    ASSERT_TRUE(rows);
    const CsvUtil::Rows expected{
        {"id", "name", "text"},
        {"1", "Smith, J", "plain"},
        {"2", "say \"\"hi\"\"", ""},
        {"3", "", ""},
    };
    EXPECT_EQ(*rows, expected);
    const auto single = CsvUtil::LoadCsv("solo");
    ASSERT_TRUE(single);
    // The last row counts even without a line end after it.
    EXPECT_EQ(*single, (CsvUtil::Rows{{"solo"}}));
    // A quote that does not close is part of a plain cell.
    EXPECT_EQ(*CsvUtil::LoadCsv("\"open,x"), (CsvUtil::Rows{{"\"open", "x"}}));
    // Blanks before a cell are dropped, blanks after an unquoted one kept.
    EXPECT_EQ(*CsvUtil::LoadCsv(" a , b"), (CsvUtil::Rows{{"a ", "b"}}));
}

TEST(CsvUtil, EmptyTextGivesNothing) {
    EXPECT_FALSE(CsvUtil::LoadCsv(""));
    // Text made up only of line ends gives an empty optional, not a list with no rows, so callers
    // have one case to test for.
    EXPECT_FALSE(CsvUtil::LoadCsv("\r\n\n\r"));
}

TEST(NumFormatUtil, EmailPattern) {
    // Capitals are accepted, and so are blanks and tabs around the address.
    for (const char* good : {"ab@cd.cc", "john.doe@mail.example.com", "x-y_z@host-1.org",
                             "  padded@site.net \t", "A9@B9.INFO"}) {
        EXPECT_TRUE(NumFormatUtil::IsEmail(good)) << good;
    }
    for (const char* bad : {"", " ", "plain", "@b.cc", "a@b", "a@b.c", "a.@b.cc", ".a@b.cc", "a@-b.cc",
                            "a@b.toolongtld", "a@b.cc" /* every host label needs two characters */,
                            "a b@c.dd", "a@b..cc", "a@b.cc.", "a@@b.cc"}) {
        EXPECT_FALSE(NumFormatUtil::IsEmail(bad)) << bad;
    }
}

TEST(NumFormatUtil, PhonePattern) {
    for (const char* good : {"13812345678", "14012345678", "15012345678", "17012345678", "18012345678"}) {
        EXPECT_TRUE(NumFormatUtil::IsMobilePhone(good)) << good;
    }
    // The rows cover second digits outside 3, 4, 5, 7 and 8, lengths of 10 and 12, and a letter in
    // last place. Unlike the e-mail check, this one refuses a leading blank.
    for (const char* bad : {"12012345678", "1381234567", "138123456789", "16012345678", "19012345678",
                            "1381234567a", "", " 13812345678"}) {
        EXPECT_FALSE(NumFormatUtil::IsMobilePhone(bad)) << bad;
    }
}

TEST(NumFormatUtil, HostileMegabyteInputsAreAnsweredCorrectly) {
    // Inputs that make a backtracking engine take exponential time on these
    // patterns; the linear engine just answers.
    std::string nested(1 << 20, 'a');
    // Builds a.a-a-a- and so on, with a separator at each odd position. There is no @ in it, so
    // the answer must be no.
    nested[1] = '.';
    for (std::size_t i = 3; i < nested.size(); i += 2) nested[i] = '-';
    EXPECT_FALSE(NumFormatUtil::IsEmail(nested + "!"));
    std::string host = "a@";
    while (host.size() < (1u << 20)) host += "ab-cd.";
    // Only the ending decides: a last label of one letter fails, while com on the same megabyte of
    // host passes. Length alone is no reason to refuse.
    EXPECT_FALSE(NumFormatUtil::IsEmail(host + "x"));
    EXPECT_TRUE(NumFormatUtil::IsEmail(host + "com"));
    EXPECT_FALSE(NumFormatUtil::IsMobilePhone("13" + std::string(1 << 20, '5')));
}

TEST(EmailUtil, BuildsAnEncodedMailtoUriAndHandsItToTheOpener) {
    test::LogCapture log;
    std::string opened;
    // Reports through a pointer to the test's own string, because the opener itself is handed over
    // to MailOpenerDoor and is out of reach afterwards.
    struct Opener : MailOpenerDoor {
        std::string* opened;
        explicit Opener(std::string* o) : opened(o) {}
        bool Open(const std::string& uri) override {
            *opened = uri;
            return true;
        }
    };
    MailOpenerDoor::Install(std::make_unique<Opener>(&opened));
    EXPECT_TRUE(EmailUtil::Send("help@tumbla.example", "Hi & bye?", "line one\nline two"));
    // Blanks become %20 rather than +, and the line break in the body is sent as an encoded </br>.
    EXPECT_EQ(opened,
              "mailto:help@tumbla.example?subject=Hi%20%26%20bye%3F&body=line%20one%3C%2Fbr%3Eline%20two");
    // Typed text cannot add a header field.
    EXPECT_EQ(EmailUtil::BuildUri("a@b.cc?cc=evil@x.com", "s", "b"),
              "mailto:a@b.cc%3Fcc%3Devil@x.com?subject=s&body=b");
    // After this no opener is installed, so nothing can write to the local string any more and the
    // next Send has to fail with a log message.
    EmailUtil::ResetForTests();
    EXPECT_FALSE(EmailUtil::Send("a@b.cc", "s", "b"));
    EXPECT_TRUE(log.Contains("no URL opener"));
}

TEST(ListExtension, GetRandomItemCoversEveryItemAndHandlesEmptyLists) {
    EngineRandom::InitState(7);
    const std::vector<std::string> none;
    const std::vector<std::string>* absent = nullptr;
    // With nothing to pick from, the result is a default-constructed item, here an empty string; a
    // null list is treated the same way.
    EXPECT_EQ(ListExtension::GetRandomItem(none), "");
    EXPECT_EQ(ListExtension::GetRandomItem(absent), "");
    EXPECT_EQ(ListExtension::GetRandomItem(std::vector<std::string>{"only"}), "only");

    // Uniform over the whole list: each of four items turns up about a
    // quarter of the time, the last one included.
    const std::vector<int> four = {10, 20, 30, 40};
    std::map<int, int> seen;
    for (int i = 0; i < 4000; ++i) ++seen[ListExtension::GetRandomItem(four)];
    // An item never picked would have no entry, and the loop below would not miss it.
    ASSERT_EQ(seen.size(), 4u);
    // The standard deviation is about 27, so 150 leaves ample room for chance. Never picking the
    // last item would push the others to about 1333 and fail.
    for (const auto& [item, count] : seen) EXPECT_NEAR(count, 1000, 150) << item;

    // Seeded: the same seed picks the same items.
    EngineRandom::InitState(99);
    std::vector<int> first, second;
    for (int i = 0; i < 20; ++i) first.push_back(ListExtension::GetRandomItem(four));
    // The first twenty picks have advanced the generator, so it must be seeded again to replay
    // them.
    EngineRandom::InitState(99);
    for (int i = 0; i < 20; ++i) second.push_back(ListExtension::GetRandomItem(four));
    EXPECT_EQ(first, second);
    // There is no fixture here to do this, and the seeded state would otherwise carry over into
    // later tests.
    EngineRandom::ResetForTests();
}

}  // namespace tumbla
