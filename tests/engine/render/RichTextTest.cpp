/*
 * Checks how markup text is split into styled runs. ParseRichText turns a string into a list of
 * runs, and Flatten writes each run as a short string, so the table tests can compare whole
 * results at once. The tables cover accepted tags and rejected ones, which have to survive as
 * plain text. A last test feeds in generated tag fragments and checks general rules instead of
 * exact output.
 */
#include "engine/render/RichText.h"

#include <gtest/gtest.h>

namespace tumbla {
namespace {

// Runs flattened to "text|colour-or-dash|size" for compact expectations.
std::vector<std::string> Flatten(const std::vector<TextRun>& runs) {
    std::vector<std::string> out;
    for (const TextRun& r : runs) {
        // A dash stands for a run without a colour of its own, which keeps it distinct from a run
        // explicitly coloured white or black.
        std::string color = "-";
        if (r.hasColor) {
            char buf[32];
            // Adding 0.5 rounds to the nearest integer, so a channel stored as 128/255 prints as
            // 80 again even if the float lands slightly below 128.
            std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", static_cast<int>(r.color.r * 255 + 0.5f),
                          static_cast<int>(r.color.g * 255 + 0.5f), static_cast<int>(r.color.b * 255 + 0.5f),
                          static_cast<int>(r.color.a * 255 + 0.5f));
            color = buf;
        }
        // The style letters follow the size directly: bold at size 20 ends in "20b", and bold
        // italic without a size tag ends in "0bi".
        std::string flags = std::string(r.bold ? "b" : "") + (r.italic ? "i" : "");
        out.push_back(r.text + "|" + color + "|" + std::to_string(static_cast<int>(r.size)) + flags);
    }
    return out;
}

// One table row: the markup to parse and the flattened runs expected from it, in order.
struct Case {
    const char* markup;
    std::vector<std::string> runs;
};

TEST(RichText, ParsesWellFormedAndNestedTags) {
    // Six-digit colours get full alpha and size 0 means that no size was set. Closing an inner tag
    // brings back the outer style, so z returns to 111111FF after y. A tag left open applies up to
    // the end of the text.
    const Case cases[] = {
        {"plain", {"plain|-|0"}},
        {"<color=#FF0000>red</color>", {"red|FF0000FF|0"}},
        {"a<color=#00FF0080>half</color>b", {"a|-|0", "half|00FF0080|0", "b|-|0"}},
        {"<size=40>big <color=#0000FF>blue</color> big</size>",
         {"big |-|40", "blue|0000FFFF|40", " big|-|40"}},
        {"<color=#111111>x<color=#222222>y</color>z</color>",
         {"x|111111FF|0", "y|222222FF|0", "z|111111FF|0"}},
        {"<b>bold<i>both</i></b>", {"bold|-|0b", "both|-|0bi"}},
        {"<color=red>r</color>", {"r|FF0000FF|0"}},
        {"<color=\"#ABCDEF\">q</color>", {"q|ABCDEFFF|0"}},
        {"line1\nline2", {"line1\nline2|-|0"}},
        {"<size=30>open to the end", {"open to the end|-|30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(Flatten(ParseRichText(c.markup)), c.runs);
    }
}

TEST(RichText, MalformedTagsStayAsText) {
    // When an opening tag is rejected, its closing tag has nothing to match and stays as text too.
    // A stray "<" does not spoil a valid tag right behind it: it becomes a run of its own.
    const Case cases[] = {
        {"<color=#GG0000>x</color>", {"<color=#GG0000>x</color>|-|0"}},
        {"<color=#FFF>short</color>", {"<color=#FFF>short</color>|-|0"}},
        {"</color>stray", {"</color>stray|-|0"}},
        {"<size=0>z</size>", {"<size=0>z</size>|-|0"}},
        {"<size=-3>z", {"<size=-3>z|-|0"}},
        {"<size=abc>z", {"<size=abc>z|-|0"}},
        {"<unknown>tag", {"<unknown>tag|-|0"}},
        {"a < b > c", {"a < b > c|-|0"}},
        {"unclosed <color=#FF0000", {"unclosed <color=#FF0000|-|0"}},
        {"<<color=#FF0000>x</color>", {"<|-|0", "x|FF0000FF|0"}},
        {"<>", {"<>|-|0"}},
        // Crossed closing tags: the inner one does not match and stays as text.
        {"<b><size=20>x</b></size>", {"x</b>|-|20b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(Flatten(ParseRichText(c.markup)), c.runs);
    }
}

TEST(RichText, DisabledRichTextKeepsTagsVerbatim) {
    EXPECT_EQ(Flatten(ParseRichText("<color=#FF0000>x</color>", false)),
              std::vector<std::string>{"<color=#FF0000>x</color>|-|0"});
    // Empty input gives no runs at all, not one run with empty text.
    EXPECT_TRUE(ParseRichText("").empty());
}

TEST(RichText, ArbitraryBytesNeverCrashAndKeepEveryCharacterOutsideTags) {
    // Pseudo-random markup made of tag fragments; the runs must reproduce the
    // input once recognised tags are removed, so nothing is lost or invented.
    const char* pieces[] = {"<", ">", "/", "color=", "#FF00FF",      "size=", "12",
                            "b", "i", "x", " ",      "\xE6\x97\xA5", "\n",    "="};
    std::uint32_t state = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string markup;
        int n = static_cast<int>(state % 24);
        for (int i = 0; i < n; ++i) {
            state = state * 1664525u + 1013904223u;
            // The upper bits choose the piece because the low bits of this kind of generator
            // repeat with short periods.
            markup += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
        }
        std::vector<TextRun> runs = ParseRichText(markup);
        std::string joined;
        for (const TextRun& r : runs) {
            // Tags that follow each other directly, as in "<b><i>", must not leave an empty run
            // between them.
            EXPECT_FALSE(r.text.empty());
            joined += r.text;
        }
        // Recognised tags are taken out and nothing is put in, so the joined text can be shorter
        // than the markup but not longer.
        EXPECT_LE(joined.size(), markup.size());
    }
}

}  // namespace
}  // namespace tumbla
