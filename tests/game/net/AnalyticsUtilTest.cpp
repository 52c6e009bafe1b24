/*
 * Checks how one logged event is written to three service files, each with its own layout and
 * value types. The fixture installs the file sinks after the base setup, each test logs through
 * AnalyticsUtil, and ReadLines parses the files back for comparison. The last two tests cover a
 * parameter without a value and the console line.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "BackendTestSupport.h"
#include "engine/base/Paths.h"
#include "game/net/AnalyticsUtil.h"
#include "services/analytics/EventLogFile.h"

namespace tumbla::test {
namespace {

// Each line holds one complete JSON document. A file that does not exist gives an empty list, so a
// test can use this to show that nothing was sent.
std::vector<nlohmann::json> ReadLines(const std::string& fileName) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(Paths::DataPath() + fileName);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class AnalyticsUtilTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        AnalyticsUtil::SetSinks(AnalyticsUtil::FileSinks());
    }
};

TEST_F(AnalyticsUtilTest, OneEventReachesTheThreeServiceFilesInTheirOwnForms) {
    // The parameters cover text, a 64-bit integer, a 32-bit integer and a double, because the
    // integer width decides the type written: 200 stays a long while 0 becomes text.
    AnalyticsUtil::Log("server_ping_time", {{"url", std::string("/v1/x")},
                                            {"net_code", int64_t{200}},
                                            {"work_code", int32_t{0}},
                                            {"ratio", 0.5}});
    const auto analytics = ReadLines(EventLogFile::kAnalytics);
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0]["event"], "server_ping_time");
    EXPECT_TRUE(analytics[0]["time"].is_number_integer());
    const nlohmann::json params = analytics[0]["params"];
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0], (nlohmann::json{{"name", "url"}, {"type", "string"}, {"value", "/v1/x"}}));
    EXPECT_EQ(params[1], (nlohmann::json{{"name", "net_code"}, {"type", "long"}, {"value", 200}}));
    // A 32-bit integer goes to the analytics service as text.
    EXPECT_EQ(params[2], (nlohmann::json{{"name", "work_code"}, {"type", "string"}, {"value", "0"}}));
    EXPECT_EQ(params[3], (nlohmann::json{{"name", "ratio"}, {"type", "double"}, {"value", 0.5}}));

    const auto social = ReadLines(EventLogFile::kSocialAppEvents);
    ASSERT_EQ(social.size(), 1u);
    // The social file keeps the number as a number, under its own name in an object instead of a
    // list of entries.
    EXPECT_EQ(social[0]["params"]["net_code"], 200);
    EXPECT_TRUE(social[0]["valueToSum"].is_null());

    const auto attribution = ReadLines(EventLogFile::kAttribution);
    ASSERT_EQ(attribution.size(), 1u);
    // The attribution file turns every value into text, so 200 becomes "200" and 0.5 becomes
    // "0.5".
    EXPECT_EQ(attribution[0]["values"],
              (nlohmann::json{{"url", "/v1/x"}, {"net_code", "200"}, {"work_code", "0"}, {"ratio", "0.5"}}));
}

TEST_F(AnalyticsUtilTest, TheShortFormsSendOneTextParameterOrNone) {
    AnalyticsUtil::Log("token_ads", "start", std::string("-1"));
    AnalyticsUtil::Log("ab_test_speed_fast");
    const auto analytics = ReadLines(EventLogFile::kAnalytics);
    ASSERT_EQ(analytics.size(), 2u);
    EXPECT_EQ(analytics[0]["params"][0], (nlohmann::json{{"name", "start"}, {"type", "string"}, {"value", "-1"}}));
    // An event without parameters still writes a line, with an empty parameter list.
    EXPECT_TRUE(analytics[1]["params"].empty());
    EXPECT_EQ(ReadLines(EventLogFile::kAttribution)[0]["values"], (nlohmann::json{{"start", "-1"}}));
    EXPECT_EQ(ReadLines(EventLogFile::kSocialAppEvents).size(), 2u);
}

TEST_F(AnalyticsUtilTest, AMissingValueSendsNothingAndLogsOneError) {
    logs.Expect("[AnalyticsUtil]:error:");
    // The first parameter is valid, yet the empty second one stops the whole event, so no file
    // receives a partial record.
    AnalyticsUtil::Log("ad_reward_fail", {{"adUnitId", std::string("u1")}, {"error", std::monostate{}}});
    EXPECT_TRUE(ReadLines(EventLogFile::kAnalytics).empty());
    EXPECT_TRUE(ReadLines(EventLogFile::kSocialAppEvents).empty());
    EXPECT_TRUE(ReadLines(EventLogFile::kAttribution).empty());
    int errors = 0;
    // The comparison adds 1 for each line containing the tag, so the total also catches an error
    // reported once per service.
    for (const auto& line : logs.Lines()) errors += line.find("[AnalyticsUtil]:error:") != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(AnalyticsUtilTest, TheConsoleLineListsTheAttributionMap) {
    AnalyticsUtil::Log("wall_ads", "success", std::string("-1"));
    // The short form's single parameter appears as one bracketed name and value pair inside the
    // braces.
    EXPECT_TRUE(logs.Contains("[AnalyticsUtil]:name:wall_ads,dic:{[success, -1]}"));
}

}  // namespace
}  // namespace tumbla::test
