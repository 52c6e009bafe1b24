/*
 * Checks the command-line parser on its own, with no app started: accepted flags land in the
 * fields of the options, flags the engine does not know are passed on in order, and bad input
 * gives an empty optional plus an error text.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "engine/app/EngineApp.h"

namespace tumbla {
namespace {

TEST(EngineOptions, ParsesTheEngineFlagsAndLeavesTheRestToTheGame) {
    std::string error;
    std::optional<EngineOptions> o = ParseEngineOptions(
        {"--headless", "--script", "s.jsonl", "--frames", "12", "--level", "3", "--size", "300x500"}, &error);
    ASSERT_TRUE(o.has_value()) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->scriptFile, "s.jsonl");
    EXPECT_TRUE(o->ScriptMode());
    EXPECT_EQ(o->frames, 12);
    EXPECT_EQ(o->width, 300);
    EXPECT_EQ(o->height, 500);
    // The unknown flag stood between two engine flags, and its value "3" is kept right behind it,
    // so the game can parse this list by itself.
    EXPECT_EQ(o->extra, (std::vector<std::string>{"--level", "3"}));

    std::optional<EngineOptions> shot = ParseEngineOptions({"--screenshot", "a.png"}, &error);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->frames, 30);  // a screenshot without --frames takes frame 30

    // Each row lists the flags and the expected help, version and verbose values, so a flag that
    // also switched on one of the others would be caught.
    for (const auto& [flags, help, version, verbose] :
         std::vector<std::tuple<std::vector<std::string>, bool, bool, bool>>{
             {{"-h"}, true, false, false}, {{"--help"}, true, false, false},
             {{"--version"}, false, true, false}, {{"--verbose", "--headless"}, false, false, true}}) {
        std::optional<EngineOptions> parsed = ParseEngineOptions(flags, &error);
        ASSERT_TRUE(parsed.has_value()) << flags[0];
        EXPECT_EQ(parsed->help, help) << flags[0];
        EXPECT_EQ(parsed->version, version) << flags[0];
        EXPECT_EQ(parsed->verbose, verbose) << flags[0];
        EXPECT_TRUE(parsed->extra.empty()) << flags[0];
    }

    std::optional<EngineOptions> automated = ParseEngineOptions({"--auto", "wait 1; quit"}, &error);
    ASSERT_TRUE(automated.has_value()) << error;
    EXPECT_EQ(automated->autoScript, "wait 1; quit");
    EXPECT_TRUE(automated->ScriptMode());
}

TEST(EngineOptions, RefusesMissingOrBadValues) {
    // Three kinds of mistakes: a flag with nothing after it, a value that is not wholly valid
    // ("5x" has a tail, "0" frames and a width of 0 are out of range, "300" has no height), and
    // two script sources at once.
    const std::vector<std::vector<std::string>> cases = {
        {"--script"},          {"--frames"},          {"--frames", "0"},         {"--frames", "ten"},
        {"--frames", "5x"},    {"--size", "300"},     {"--size", "0x10"},        {"--screenshot"},
        {"--script", "a", "--stdin-script"}, {"--auto"}, {"--auto", "quit", "--script", "a"},
    };
    for (const auto& args : cases) {
        // Names the failing arguments in the output, since the expectations below are shared by
        // every row.
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        std::string error;
        EXPECT_FALSE(ParseEngineOptions(args, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace tumbla
