// Text images through SDL_ttf: no GL or display needed.

#include "engine/render/TextCache.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tumbla {
namespace {

// Bounding box and count of the matching pixels. The starting values are inverted, so the first
// match sets all four edges; with no match, maxX and maxY stay at -1 and pixels at 0.
struct Ink {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    int pixels = 0;
};

// Bounding box of pixels matching `pred` (alpha above half by default).
template <typename Pred>
Ink Measure(const Image& image, Pred pred) {
    Ink ink;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Pixels are four bytes each in row order, so p[0] to p[2] are the colour channels and
            // p[3] is alpha.
            const std::uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
            if (!pred(p)) continue;
            ++ink.pixels;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    return ink;
}

// The threshold leaves out the faint edge pixels of antialiased glyphs, which would otherwise
// widen the box.
Ink Opaque(const Image& image) {
    return Measure(image, [](const std::uint8_t* p) { return p[3] > 128; });
}

// Builds a text draw at font size 24. The width decides where lines wrap and what the alignment
// refers to.
UiDraw Text(std::string text, float width = 400.0f) {
    UiDraw d;
    d.kind = UiDrawKind::Text;
    d.rect = {0, 0, width, 100};
    d.text = std::move(text);
    d.fontSize = 24.0f;
    return d;
}

// Works on a cache with default settings. Tests are skipped when the default sans font file is
// missing, since their measurements need real glyphs.
class TextCacheTest : public testing::Test {
protected:
    void SetUp() override {
        TextCacheDef def;
        if (!std::filesystem::exists(def.sansPath)) GTEST_SKIP() << "DejaVu font not installed";
    }
    TextCache cache;
};

TEST_F(TextCacheTest, WrappingBreaksLongTextIntoLinesWithinTheWidth) {
    std::string words = "one two three four five six seven eight nine ten eleven twelve";
    UiDraw wide = Text(words, 2000);
    UiDraw narrow = Text(words, 150);
    // Same narrow width as the wrapped case but with wrapping off, so any difference in height
    // comes from the wrap flag.
    UiDraw unwrapped = Text(words, 150);
    unwrapped.wrap = false;
    ImagePtr a = cache.Get(wide, 1.0f), b = cache.Get(narrow, 1.0f), c = cache.Get(unwrapped, 1.0f);
    ASSERT_TRUE(a && b && c);
    // At scale 1 a canvas unit is one pixel, so the wrapped image is exactly as wide as the rect.
    EXPECT_EQ(b->width, 150);
    // The 2000-unit version fits on one line and serves as the line height; at 150 units the same
    // words need at least three lines.
    EXPECT_GE(b->height, a->height * 3);
    EXPECT_EQ(c->height, a->height);
    EXPECT_LT(Opaque(*b).maxX, 150);
}

TEST_F(TextCacheTest, AlignmentPlacesEachLineInsideTheRect) {
    UiDraw left = Text("ab", 300), right = Text("ab", 300), centre = Text("ab", 300);
    right.align = HorizontalAlign::Right;
    centre.align = HorizontalAlign::Center;
    Ink l = Opaque(*cache.Get(left, 1.0f)), r = Opaque(*cache.Get(right, 1.0f)),
        m = Opaque(*cache.Get(centre, 1.0f));
    EXPECT_LT(l.minX, 5);
    EXPECT_GT(r.maxX, 290);
    // The middle of the ink should sit at half of 300. The tolerance allows for the side bearings
    // of the two glyphs.
    EXPECT_NEAR((m.minX + m.maxX) / 2.0, 150.0, 4.0);
}

TEST_F(TextCacheTest, ColourAndSizeTagsShowInThePixels) {
    UiDraw d = Text("<color=#FF0000>RRRR</color><color=#0000FF>BBBB</color>");
    ImagePtr image = cache.Get(d, 1.0f);
    ASSERT_TRUE(image);
    // The thresholds accept nearly pure, nearly opaque colour, so blended edge pixels count for
    // neither word.
    Ink red = Measure(*image, [](const std::uint8_t* p) { return p[3] > 200 && p[0] > 200 && p[2] < 60; });
    Ink blue = Measure(*image, [](const std::uint8_t* p) { return p[3] > 200 && p[2] > 200 && p[0] < 60; });
    ASSERT_GT(red.pixels, 0);
    ASSERT_GT(blue.pixels, 0);
    // The red word has to end before the blue one starts, which shows that the runs are laid out
    // one after the other.
    EXPECT_LT(red.maxX, blue.minX);

    Ink small = Opaque(*cache.Get(Text("H"), 1.0f));
    Ink big = Opaque(*cache.Get(Text("<size=48>H</size>"), 1.0f));
    // Size 48 is twice the default 24, so the letter should be twice as tall; three pixels are
    // left for rounding to the pixel grid.
    EXPECT_NEAR(static_cast<double>(big.maxY - big.minY), 2.0 * (small.maxY - small.minY), 3.0);
}

TEST_F(TextCacheTest, JapaneseTextGetsGlyphsAndResultsAreCached) {
    UiDraw d = Text("日本語テキスト");
    ImagePtr first = cache.Get(d, 1.0f);
    ASSERT_TRUE(first);
    EXPECT_GT(Opaque(*first).pixels, 100);
    // This compares pointers: a repeated request must return the same image object, not an equal
    // copy.
    EXPECT_EQ(cache.Get(d, 1.0f), first);
    EXPECT_NE(cache.Get(d, 2.0f), first);  // another scale is another picture
    EXPECT_EQ(cache.Get(Text(""), 1.0f), nullptr);
    // Entries that go unused for enough frames are evicted. This holds even though first still
    // points to one of the images.
    for (int i = 0; i < 200; ++i) cache.EndFrame();
    EXPECT_EQ(cache.Size(), 0u);
}

TEST_F(TextCacheTest, BrokenUtf8AndOddMarkupStillRender) {
    // The byte strings hold values that cannot occur in UTF-8 and a three-byte character cut after
    // two bytes. The others cover an unclosed tag, a tab and a blank line; each has to yield an
    // image.
    for (const char* text :
         {"\xFF\xFE bad bytes", "<color=#FF0000>unclosed", "\xE6\x97", "tab\there\n\nblank line"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(cache.Get(Text(text), 1.0f));
    }
}

}  // namespace
}  // namespace tumbla
