// The simulator's statistics and its styles file.

#include <gtest/gtest.h>

#include <cmath>

#include "SimPlayer.h"
#include "SimReport.h"
#include "SimStats.h"

namespace tumbla::sim {
namespace {

// Each case gives a statistic, its degrees of freedom and the upper tail probability expected
// there. With 2 degrees the tail is exp(-x/2), so 5.991 gives exp(-2.9955), about 0.0500. A
// statistic of 0 leaves the whole distribution above it, hence 1. The tolerance of 0.0005 allows
// for critical values rounded to three decimals.
TEST(SimStats, ChiSquareTailMatchesTabulatedCriticalValues) {
    struct Case {
        double x, df, p;
    };
    // Critical values from the standard table, and both halves of the algorithm.
    for (const Case c : {Case{3.841, 1, 0.05}, Case{6.635, 1, 0.01}, Case{5.991, 2, 0.05}, Case{18.307, 10, 0.05},
                         Case{1.610, 5, 0.90}, Case{124.342, 100, 0.05}, Case{0.0, 3, 1.0}})
        EXPECT_NEAR(ChiSquareUpperTail(c.x, c.df), c.p, 0.0005) << "x " << c.x << " df " << c.df;
}

// Weights 0, 1, 3 over 1000 draws expect 0, 250 and 750. The outcome of weight 0 adds no degree of
// freedom, so two possible outcomes leave one degree.
TEST(SimStats, FitPassesAFairSampleAndFailsASkewedOneOrAnImpossibleOutcome) {
    const std::vector<int32_t> weights = {0, 1, 3};
    const FitResult fair = FitWeights(weights, {0, 250, 750});
    EXPECT_TRUE(fair.enoughData);
    EXPECT_EQ(fair.degrees, 1);
    EXPECT_NEAR(fair.p, 1.0, 1e-9);
    EXPECT_TRUE(fair.Passes(0.001));

    // The statistic is 250²/250 + 250²/750, about 333 at one degree, far beyond any usual critical
    // value.
    const FitResult skewed = FitWeights(weights, {0, 500, 500});
    EXPECT_LT(skewed.p, 1e-6);
    EXPECT_FALSE(skewed.Passes(0.001));

    // One draw of a weight 0 outcome fails the fit by itself, however well the other counts match.
    const FitResult impossible = FitWeights(weights, {1, 250, 750});
    EXPECT_TRUE(impossible.impossibleSeen);
    EXPECT_FALSE(impossible.Passes(0.001));

    // Three draws expect only 0.75 and 2.25. Such a sample passes whatever its counts are, so a
    // caller that needs a real verdict must look at enoughData as well.
    const FitResult few = FitWeights(weights, {0, 3, 0});
    EXPECT_FALSE(few.enoughData);
    EXPECT_TRUE(few.Passes(0.001)) << "too few draws to judge";
}

// The rank is p * (n - 1) in the sorted values, counted from 0. For four values and 0.5 it is 1.5,
// halfway between 2 and 3; for eleven values and 0.1 it is exactly 1, the second value. The second
// input is unsorted on purpose, and an empty one has no percentile at all.
TEST(SimStats, PercentilesInterpolate) {
    EXPECT_EQ(Percentile({}, 0.5), std::nullopt);
    EXPECT_DOUBLE_EQ(*Percentile({4, 1, 3, 2}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(*Percentile({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0.1), 2.0);
}

TEST(SimStyles, BadStylesAreRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Each text breaks one rule, and the fragment beside it must occur in the error. An hour past
    // the end of the day, such as 25, is reported with the same message as hours that fall.
    for (const Case c : {Case{"[]", "not {"}, Case{R"({"styles":[{"name":"a"}]})", "malformed"},
                         Case{R"({"styles":[{"name":"a","sessionHours":[9,8]}]})", "must rise"},
                         Case{R"({"styles":[{"name":"a","sessionHours":[25]}]})", "must rise"},
                         Case{R"({"styles":[{"name":"a","sessionHours":[]}]})", "out of range"},
                         Case{R"({"styles":[{"name":"a","sessionHours":[9],"tapsPerSession":-1}]})", "out of range"},
                         Case{R"({"styles":[{"name":"a","sessionHours":[9],"toolsPerDay":{"hammer":1}}]})", "no tool"},
                         Case{R"({"styles":[{"name":"a","sessionHours":[9],"toolsPerDay":{"wall":-1}}]})", "negative"}}) {
        // Declared inside the loop so that a message from the case before cannot satisfy this one.
        std::string error;
        EXPECT_TRUE(ParseStyles(c.text, error).empty()) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    const auto styles = ParseStyles(
        R"({"styles":[{"name":"a","sessionHours":[9, 18.5],"videosPerDay":2,"toolsPerDay":{"shake":2}}]})", error);
    // An assert, because at("a") below would throw on an empty map.
    ASSERT_EQ(styles.size(), 1u) << error;
    EXPECT_EQ(styles.at("a").sessionHours, (std::vector<double>{9, 18.5}));
    EXPECT_EQ(styles.at("a").videosPerDay, 2);
    EXPECT_EQ(styles.at("a").toolsPerDay, (std::map<std::string, int>{{"shake", 2}}));
}

// Two players of one style over two days: the losses per drop and per day,
// the tool uses, and the shares of the credited tokens.
TEST(SimReport, LossesToolsAndSharesAddUpOverPlayersAndDays) {
    auto player = [](int index, int64_t lostDay1, int64_t lostDay2, int64_t credited, int64_t slotTokens) {
        PlayerResult p;
        p.index = index;
        p.style = "s";
        Sample d1, d2;
        d1.lostBySides = lostDay1;
        // The samples hold running totals, so the second day includes the first: player 0 with
        // losses of 10 and 30 stores 10 and 40.
        d2.lostBySides = lostDay1 + lostDay2;
        p.samples = {d1, d2};
        p.dayEnds = {d1, d2};
        p.drops = 100;
        p.lostBySides = lostDay1 + lostDay2;
        p.lostSwept = 1;
        p.tools["wall"] = {{"free", 1}, {"video", 1}, {"refused", 0}};
        p.prizes["slots"] = {{"answers", 2}, {"tokens", slotTokens}, {"chips", 0}, {"energy", 0}};
        p.prizes["videoRefill"] = {{"answers", 1}, {"tokens", 0}, {"chips", 0}, {"energy", 40}};
        p.audit["creditedTokens"] = credited;
        return p;
    };
    RunInfo info;
    info.days = 2;
    const std::vector<PlayerResult> players = {player(0, 10, 30, 1000, 200), player(1, 20, 40, 500, 100)};
    // Copied out of the report, which is a temporary; the references below point into this copy
    // and stay valid with it.
    const nlohmann::json s = BuildReport(info, players)["styles"]["s"];

    const nlohmann::json& lost = s["lostItems"];
    EXPECT_DOUBLE_EQ(lost["bySides"].get<double>(), 100.0);
    EXPECT_DOUBLE_EQ(lost["swept"].get<double>(), 2.0);
    // 100 items lost by both players over 2 * 100 drops.
    EXPECT_DOUBLE_EQ(lost["bySidesPerDrop"].get<double>(), 0.5);
    // The same 100 items over 2 players * 2 days.
    EXPECT_DOUBLE_EQ(lost["bySidesPerPlayerDay"].get<double>(), 25.0);
    // The report has to take differences between day ends. The running totals 10, 40, 20, 60 would
    // give a median of 30 instead.
    EXPECT_DOUBLE_EQ(lost["bySidesPerDay"]["median"].get<double>(), 25.0) << "each day's own losses: 10, 30, 20, 40";

    // One free and one video use for each player make 4 uses over 4 player days.
    EXPECT_DOUBLE_EQ(s["tools"]["wall"]["usesPerPlayerDay"].get<double>(), 1.0);

    const nlohmann::json& c = s["credits"];
    // What the slots did not award is put down to the front edge: 1500 credited less 200 + 100
    // from the slots.
    EXPECT_DOUBLE_EQ(c["frontEdgeOwnTokens"].get<double>(), 1200.0);
    EXPECT_DOUBLE_EQ(c["shareOfCreditedTokens"]["slots"].get<double>(), 0.2);
    EXPECT_DOUBLE_EQ(c["shareOfCreditedTokens"]["frontEdge"].get<double>(), 0.8);
    EXPECT_FALSE(c["shareOfCreditedTokens"].contains("videoRefill")) << "energy is no token";
    EXPECT_DOUBLE_EQ(c["awardedBySource"]["videoRefill"]["shareOfAwardedEnergy"].get<double>(), 1.0);
    EXPECT_EQ(c["awardedBySource"]["slots"]["answers"], 4);

    // A shower still on the table: more prize tokens than credits.
    const nlohmann::json over = BuildReport(info, {player(0, 0, 0, 100, 400)})["styles"]["s"]["credits"];
    // 100 credited less 400 awarded would be -300, so the front edge is held at 0 and the slots'
    // share at 1, not 4.
    EXPECT_DOUBLE_EQ(over["shareOfCreditedTokens"]["frontEdge"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(over["shareOfCreditedTokens"]["slots"].get<double>(), 1.0);
}

}  // namespace
}  // namespace tumbla::sim
