#include <gtest/gtest.h>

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
    EXPECT_EQ(o->extra, (std::vector<std::string>{"--level", "3"}));

    std::optional<EngineOptions> shot = ParseEngineOptions({"--screenshot", "a.png"}, &error);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->frames, 30);  // a screenshot without --frames takes frame 30
}

TEST(EngineOptions, RefusesMissingOrBadValues) {
    const std::vector<std::vector<std::string>> cases = {
        {"--script"},          {"--frames"},          {"--frames", "0"},         {"--frames", "ten"},
        {"--frames", "5x"},    {"--size", "300"},     {"--size", "0x10"},        {"--screenshot"},
        {"--script", "a", "--stdin-script"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        std::string error;
        EXPECT_FALSE(ParseEngineOptions(args, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace tumbla
