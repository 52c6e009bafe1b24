/*
 * Checks the localised text table: how raw bytes become numbered texts, how a country picks the
 * language file, and how the texts reach widgets. A line of the table is a number, the byte 0x02
 * and the text. The cases work on one manager singleton plus the global country and the account,
 * so the fixture resets these after each case. The language is chosen before loading, because
 * loading opens the file named after the current language.
 */
#include "game/presentation/LocalizationManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiComponents.h"
#include "game/core/AppConst.h"
#include "game/core/GlobalData.h"
#include "game/foundation/Log.h"
#include "game/presentation/LanguageHelper.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

class LocalizationTest : public ::testing::Test {
protected:
    void TearDown() override {
        LocalizationManager::ResetForTests();
        GlobalData::ResetForTests();
        UserData::ResetForTests();
    }
    LocalizationManager& loc = LocalizationManager::Instance();
};

TEST_F(LocalizationTest, ReadsCrLfLinesSkipsEmptyOnesAndExpandsEscapesOnlyWhenFetched) {
    std::string error;
    // The literal is split after \x02 because a hex escape swallows the hex digits that follow it,
    // and the a of the text is one.
    ASSERT_TRUE(loc.Read("1\x02" "a\\tb\r\n\r\n2\x02line one\\nline two\r\n3\x02\r\n"
                         "4\x02" "keeps\nbare LF and {0}/{1}\r\n",
                         &error))
        << error;
    // Five lines go in, one of them empty, so four entries remain.
    EXPECT_EQ(loc.StringDict().size(), 4u);
    EXPECT_EQ(loc.StringDict().at(1), "a\\tb") << "stored as written";
    // The two characters backslash and t come out as the wide space U+3000, not as a tab.
    EXPECT_EQ(loc.Get(1), "a\u3000b");
    EXPECT_EQ(loc.Get(2), "line one\nline two");
    EXPECT_EQ(loc.Get(3), "");
    EXPECT_EQ(loc.Get(4), "keeps\nbare LF and {0}/{1}") << "only CR LF separates lines";
    EXPECT_EQ(LanguageHelper::GetText(4, "x", 7), "keeps\nbare LF and x/7");
    // Key 3 has an empty text but exists, so fetching it does not count as missing.
    EXPECT_TRUE(loc.MissingKeys().empty());
}

TEST_F(LocalizationTest, ADuplicateKeyOrANonNumericLineFailsTheWholeFile) {
    struct Case {
        const char* content;
        const char* why;
    };
    // The first line is valid in each case and the second breaks the file; digits followed by a
    // letter or preceded by a space are refused too.
    for (Case c : {Case{"1\x02one\r\n1\x02" "again\r\n", "repeats"},
                   Case{"1\x02one\r\nhello\x02world\r\n", "no numeric key"},
                   Case{"1\x02one\r\n12a\x02text\r\n", "no numeric key"},
                   Case{"1\x02one\r\n\x02text\r\n", "no numeric key"},
                   Case{"1\x02one\r\n 2\x02text\r\n", "no numeric key"}}) {
        std::string error;
        EXPECT_FALSE(loc.Read(c.content, &error)) << c.content;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_TRUE(loc.StringDict().empty()) << "no half table";
    }
}

TEST_F(LocalizationTest, AMissingKeyLogsAndAnswersEmpty) {
    ASSERT_TRUE(loc.Read("1\x02one\r\n"));
    Log::logLevel = Log::LogLevel::Verbose;
    test::LogCapture log;
    log.Expect("Key not exits:4021");
    EXPECT_EQ(loc.Get(4021), "");
    EXPECT_EQ(loc.MissingKeys(), std::set<int>{4021});
    EXPECT_EQ(loc.Dump()["missingKeys"], nlohmann::json::array({4021}));
}

TEST_F(LocalizationTest, TheCountryChoosesTheFile) {
    struct Case {
        const char* accountCountry;
        const char* globalCountry;
        const char* language;
    };
    // The account's country wins and the global one counts only when that is empty: DE with JP
    // gives English. The match is case sensitive, so jp gives English as well.
    for (Case c : {Case{"JP", "", "Chinese"}, Case{"", "JP", "Chinese"}, Case{"FR", "", "English"},
                   Case{"DE", "JP", "English"}, Case{"", "", "English"}, Case{"jp", "", "English"}}) {
        auto account = std::make_shared<Account>();
        account->country = c.accountCountry;
        UserData::SetAccountInfo(account);
        GlobalData::country = c.globalCountry;
        loc.InitLanguage();
        EXPECT_EQ(AppConst::sysLanguage, c.language) << c.accountCountry << "/" << c.globalCountry;
        ASSERT_TRUE(loc.LoadFile());
        EXPECT_NE(loc.LoadedFile().find(std::string(c.language) + ".bytes"), std::string::npos);
    }
    GlobalData::country = "JP";
    UserData::SetAccountInfo(std::make_shared<Account>());
    loc.InitLanguage();
    ASSERT_TRUE(loc.LoadFile());
    EXPECT_EQ(loc.Get(1062), "ルール");
}

// Has no behaviour of its own; the loading routine just needs a component to run on.
class RoutineHost : public Component {};

TEST_F(LocalizationTest, AMissingFileLeavesAnEmptyTableAndTheLoginStillOpens) {
    Log::logLevel = Log::LogLevel::Verbose;
    test::LogCapture log;
    log.Expect("not loaded");
    log.Expect("Key not exits:1062");
    // A filled table goes in first, so the empty one at the end shows that a failed load clears
    // the old texts.
    ASSERT_TRUE(loc.Read("1062\x02Rule\r\n"));
    AppConst::sysLanguage = "Klingon";
    int opened = 0;
    loc.SetLoginOpener([&] { ++opened; });
    TestHost host;
    host.GetWorld().CreateObject("host").AddComponent<RoutineHost>().StartRoutine(loc.LoadLanguageConfig());
    host.StepFrames(2);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(loc.StringDict().empty());
    EXPECT_EQ(loc.Get(1062), "");
}

TEST_F(LocalizationTest, TextWidgetsTakeTheirKeysTextAndFollowALanguageChange) {
    RegisterUiComponents();
    RegisterLanguageComponents();
    ASSERT_TRUE(loc.LoadFile());  // English
    TestHost host;
    auto make = [&](int key) {
        auto t = std::make_shared<ObjectTemplate>();
        t->name = "label";
        t->components.push_back({"Text", true, {{"text", "as laid out"}}});
        // With key 0 the helper leaves the laid-out text alone.
        t->components.push_back({"LanguageHelper", true, {{"textKey", key}}});
        GameObject* o = host.GetWorld().Instantiate(t);
        return o ? o->GetComponent<UiText>() : nullptr;
    };
    UiText* rule = make(1062);
    UiText* untouched = make(0);
    ASSERT_TRUE(rule && untouched);
    EXPECT_EQ(rule->text, "Rule");
    EXPECT_EQ(untouched->text, "as laid out");

    // Switching the country loads the other table and refreshes labels that already exist, with no
    // frame stepped in between.
    loc.ApplyCountry("JP");
    EXPECT_EQ(AppConst::sysLanguage, "Chinese");
    EXPECT_EQ(rule->text, "ルール");
    EXPECT_EQ(untouched->text, "as laid out");
}

}  // namespace
}  // namespace tumbla
