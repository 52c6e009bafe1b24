/*
 * Runs the game configuration through its life against a local HTTP server: the built-in copy, a
 * fetch, the copy kept in preferences, and a restart that loads it. Failed and malformed answers
 * must leave the built-in copy in force. The last test writes the preference itself and follows
 * how a remote scheme overrides the locally drawn A/B group. OnlineGameConfig and ABTestInfo hold
 * static state, so the fixture resets both around a test and again to imitate a restart, while
 * preferences carry over.
 */
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/remoteconfig/ABTestInfo.h"
#include "game/remoteconfig/OnlineGameConfig.h"
#include "net/BackendTestSupport.h"

namespace tumbla::test {
namespace {

using ShadowServer::OnlineGameConfigSource;

// Mixes both kinds of line break so the stored form must differ from the body, and spells the test
// name in mixed case. The list order matters: roulette is list 0 and slots list 1 for
// ScriptedResult, with first values 9 and 4.
constexpr const char* kFetched =
    "{\r\n \"ab_test\": [ { \"name\": \"AB_Balloon\", \"state\": 2 } ],\r\n"
    " \"default_result\": [ { \"name\": \"roulette\", \"value\": [9, 8, 7, 6] },\n"
    "  { \"name\": \"slots\", \"value\": [4, 3, 2, 1] } ]\r\n}";

class OnlineGameConfigTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        OnlineGameConfig::ResetForTests();
        ABTestInfo::ResetForTests();
        SetSetting("backend.configBaseUrl", server.BaseUrl() + "/config/");
    }
    void TearDown() override {
        OnlineGameConfig::ResetForTests();
        ABTestInfo::ResetForTests();
        BackendTest::TearDown();
    }
    // A new process on the same preferences.
    void Restart() {
        // Drops the in-memory state and leaves PlayerPrefs alone, so the next config() call has to
        // work from what was stored.
        OnlineGameConfig::ResetForTests();
        ABTestInfo::ResetForTests();
    }
    // Pumps until `n` requests have come in, then a few frames more, so a
    // retry that should not happen would have.
    void FetchAndSettle(size_t n) {
        // Counted from here because the failure test calls this helper repeatedly on one server.
        const size_t before = server.Count();
        // The 3 is the total number of attempts, not retries after the first: a 404 is expected to
        // cost exactly three requests.
        OnlineGameConfig::FetchConfig(3);
        // A failed ASSERT here leaves this helper but not the calling test, which goes on to its
        // own checks. The >= lets an overshoot through to the exact count below.
        ASSERT_TRUE(PumpUntil([&] { return server.Count() >= before + n; }));
        for (int i = 0; i < 20; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(server.Count(), before + n);
    }
    CaptureServer server;
};

TEST_F(OnlineGameConfigTest, TheBuiltInCopyServesUntilAFetchAndTheFetchedOneIsInForceAtTheNextStart) {
    ASSERT_TRUE(OnlineGameConfig::config());
    EXPECT_TRUE(OnlineGameConfig::config()->isDefaultConfig);
    // The arguments are the list and the position in it, so (1, 0) is the first slots value: 2
    // built in, 4 once kFetched is in use.
    EXPECT_EQ(OnlineGameConfigSource::ScriptedResult(1, 0), 2) << "the built-in slots list";

    int fetched = 0;
    auto sub = EventCenter::Subscribe(EventID::ON_GAMECONFIG_FETCHED, [&](const EventPayload&) { ++fetched; });
    server.Answer(200, kFetched);
    FetchAndSettle(1);
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(server.Requests().back().path, "/config/gameconfig.json");
    // The fetched copy also replaces the built-in one in the running process, without waiting for
    // a restart.
    EXPECT_FALSE(OnlineGameConfig::config()->isDefaultConfig);
    EXPECT_EQ(OnlineGameConfigSource::ScriptedResult(1, 0), 4) << "the local server draws from the fetched copy";
    const std::string stored = PlayerPrefs::GetString(OnlineGameConfig::PRE_KEY);
    EXPECT_EQ(stored, OnlineGameConfig::StoredForm(kFetched));
    // Holds because each \r in kFetched is followed by \n; StoredForm would leave a lone \r in
    // place.
    EXPECT_EQ(stored.find_first_of("\r\n"), std::string::npos) << stored;

    Restart();
    const size_t before = server.Count();
    ASSERT_TRUE(OnlineGameConfig::config());
    EXPECT_FALSE(OnlineGameConfig::config()->isDefaultConfig);
    EXPECT_EQ(OnlineGameConfigSource::ScriptedResult(0, 0), 9);
    // State 2 is group B, and "AB_Balloon" matches AB_BALLOON despite its case.
    EXPECT_EQ(ABTestInfo::GetABTestState(ABTestType::AB_BALLOON), ABTestState::B);
    EXPECT_EQ(server.Count(), before) << "in force before any request";
}

TEST_F(OnlineGameConfigTest, OnlyATransportFailureIsRetriedAndNeitherFailureChangesAnything) {
    logs.Expect("FetchConfig");
    logs.Expect("Response Error");
    struct Case {
        int status;
        const char* body;
        // Requests expected in total. An HTTP error status uses up all three attempts, while a 200
        // with an unusable body ends after one, since the server did answer.
        size_t requests;
    } const cases[] = {
        {404, "missing", 3},
        {500, "", 3},
        {200, "{\"ab_test\": [", 1},
        {200, "{\"default_result\": []}", 1},                                  // no ab_test
        {200, "{\"ab_test\": [{\"name\": \"AB_BALLOON\", \"state\": 11}]}", 1},  // no such group
        {200, "{\"ab_test\": [], \"default_result\": [{\"name\": \"r\", \"value\": [1, 2]}]}", 1},
        {200, "[1, 2]", 1},
    };
    // Nothing is reset between cases, so a body wrongly accepted in one would also show up in
    // those after it.
    for (const auto& c : cases) {
        server.Answer(c.status, c.body);
        FetchAndSettle(c.requests);
        ASSERT_TRUE(OnlineGameConfig::config()) << c.body;
        EXPECT_TRUE(OnlineGameConfig::config()->isDefaultConfig) << c.body;
        // A refused body must not reach preferences either, or the next start would load it.
        EXPECT_FALSE(PlayerPrefs::HasKey(OnlineGameConfig::PRE_KEY)) << c.body;
    }
}

// Line breaks become spaces first, then pairs of spaces become one, once. "a\r\n\r\nb" turns into
// two spaces and then one, but four spaces end as two because the result is not scanned again. A
// lone \r is not treated as a line break.
TEST_F(OnlineGameConfigTest, TheStoredFormReplacesLineBreaksAndHalvesRunsOfSpacesInOnePass) {
    struct Case {
        const char* text;
        const char* stored;
    } const cases[] = {
        {"a\r\nb", "a b"}, {"a\nb", "a b"}, {"a\r\n\r\nb", "a b"}, {"a    b", "a  b"}, {"a\rb", "a\rb"},
    };
    for (const auto& c : cases) EXPECT_EQ(OnlineGameConfig::StoredForm(c.text), c.stored) << c.text;
}

TEST_F(OnlineGameConfigTest, TheDrawnGroupIsKeptAndARemoteSchemeOverridesItWhileItIsThere) {
    // The first read draws a group and saves it under the test's name, which the next checks rely
    // on.
    const ABTestState drawn = ABTestInfo::GetABTestState(ABTestType::AB_BALLOON);
    ASSERT_TRUE(drawn == ABTestState::A || drawn == ABTestState::B);
    EXPECT_EQ(PlayerPrefs::GetInt("AB_BALLOON"), static_cast<int>(drawn));
    // The override must differ from the drawn group, or the first case could pass without any
    // override.
    const ABTestState other = drawn == ABTestState::A ? ABTestState::B : ABTestState::A;

    struct Case {
        const char* schemes;
        ABTestState balloon;
    } const cases[] = {
        {R"([{"name": "ab_BALLOON", "state": %d}])", other},  // case ignored
        {R"([{"name": "AB_BALLOON", "state": 0}])", drawn},   // Random: the drawn group
        {R"([{"name": "AB_PHYSICAL_AD_LIMIT", "state": 5}])", drawn},
        {R"([])", drawn},                                     // the override removed
        {R"([{"name": "AB_BALLOON", "state": 7}, {"name": "AB_BALLOON", "state": 2}])", ABTestState::G},
    };
    for (const auto& c : cases) {
        // Only the first scheme has a %d; printf-style functions ignore surplus arguments, so the
        // others pass through unchanged. In the last scheme the first of two entries for the same
        // name wins: 7 gives G, not B.
        char schemes[160];
        std::snprintf(schemes, sizeof schemes, c.schemes, static_cast<int>(other));
        PlayerPrefs::SetString(OnlineGameConfig::PRE_KEY,
                               std::string("{\"ab_test\": ") + schemes + ", \"default_result\": []}");
        // Needed for the new text to be read, as both classes would otherwise keep what they had
        // loaded.
        Restart();
        EXPECT_EQ(ABTestInfo::GetABTestState(ABTestType::AB_BALLOON), c.balloon) << schemes;
        // The cache keeps the drawn group even while GetABTestState answers with the override,
        // which is why removing the scheme brings the drawn group back.
        EXPECT_EQ(ABTestInfo::cache().at(ABTestType::AB_BALLOON), drawn) << "never drawn again";
    }
}

}  // namespace
}  // namespace tumbla::test
