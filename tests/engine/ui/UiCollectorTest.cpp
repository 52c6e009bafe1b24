/*
 * Checks the flat draw list that UiCollector::Collect builds from the canvases in a world: its
 * order, rectangles, colours, styles and mask markers. A test builds objects, usually under the
 * fixture's canvas, collects once and then compares the list by index, so the expectations depend
 * on draw order as well as content. The fixture's layout at scale 1 is used except in the scaling
 * test, which passes a fitted one.
 */
#include "UiTestSupport.h"

#include "engine/ui/UiCollector.h"

namespace tumbla::test {
namespace {

class UiCollectorTest : public UiFixture {
protected:
    std::vector<UiDraw> Collect(const CanvasLayout& l) {
        std::vector<UiDraw> out;
        UiCollector::Collect(world, l, out);
        return out;
    }
    std::vector<UiDraw> Collect() { return Collect(layout); }
};

TEST_F(UiCollectorTest, TheReferenceCanvasScalesToFitAndStretchesOnTheLongAxis) {
    // A 540x960 window is a little wider than 750x1334 in proportion: the
    // height fits and the canvas gains a sliver of width.
    const CanvasLayout fit = CanvasLayout::Fit({540.0f, 960.0f});
    // 540/750 is 0.72 and 960/1334 about 0.7196. The smaller ratio becomes the scale, so the whole
    // reference canvas fits, and the width grows to 750.375 units.
    EXPECT_NEAR(fit.scale, 960.0f / 1334.0f, 1e-6f);
    EXPECT_FLOAT_EQ(fit.size.y, 1334.0f);
    EXPECT_NEAR(fit.size.x, 540.0f * 1334.0f / 960.0f, 1e-2f);

    // An image anchored to the top-right corner follows it in a wider canvas.
    GameObject& o = world.CreateObject("Corner", &canvas.transform);
    RectTransform& rt = o.AddRect();
    rt.anchorMin = rt.anchorMax = rt.pivot = glm::vec2(1.0f);
    rt.sizeDelta = {100, 50};
    o.AddComponent<UiImage>();
    const CanvasLayout wide = CanvasLayout::Fit({1500.0f, 1334.0f});
    const auto draws = Collect(wide);
    ASSERT_EQ(draws.size(), 1u);
    // Fit gives scale 1 and a 1500x1334 canvas here. With anchors and pivot at 1, the lower-left
    // corner of the 100x50 image lands at 1400, 1284.
    EXPECT_NEAR(draws[0].rect.x, wide.size.x - 100.0f, 1e-3f);
    EXPECT_NEAR(draws[0].rect.y, wide.size.y - 50.0f, 1e-3f);
}

TEST_F(UiCollectorTest, GroupAlphaMultipliesDownAndFullyTransparentDrawsAreLeftOut) {
    GameObject& panel = MakeAt("Panel", nullptr, {0, 0}, {400, 400});
    panel.AddComponent<CanvasGroup>().alpha = 0.5f;
    GameObject& inner = MakeAt("Inner", &panel, {0, 0}, {200, 200});
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    UiImage& img = inner.AddComponent<UiImage>();
    img.color = {1, 0, 0, 0.8f};
    ImageAt("Invisible", nullptr, {0, 0}, {10, 10}).color.a = 0.0f;

    const auto draws = Collect();
    ASSERT_EQ(draws.size(), 1u);
    // The image's 0.8 is multiplied by both groups: 0.8 x 0.5 x 0.5 = 0.2. Red stays at 1, so a
    // group changes alpha alone.
    EXPECT_NEAR(draws[0].color.a, 0.2f, 1e-5f);
    EXPECT_EQ(draws[0].color.r, 1.0f);
}

TEST_F(UiCollectorTest, ImagesCarryTheirMaterialAndFillAndTextsTheirStyle) {
    UiImage& img = ImageAt("Bar", nullptr, {10, 10}, {300, 40});
    img.material = "Gray";
    img.type = UiImageType::Filled;
    img.fillMethod = FillMethod::Horizontal;
    img.fillAmount = 0.25f;
    UiText& text = MakeAt("Label", nullptr, {10, 60}, {300, 40}).AddComponent<UiText>();
    text.text = "<color=#FF0000>5</color> coins";
    text.fontSize = 36;
    text.align = HorizontalAlign::Center;

    const auto draws = Collect();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].kind, UiDrawKind::Image);
    EXPECT_EQ(draws[0].effect.name, "Gray");
    EXPECT_EQ(draws[0].type, UiImageType::Filled);
    EXPECT_FLOAT_EQ(draws[0].fillAmount, 0.25f);
    EXPECT_EQ(draws[1].kind, UiDrawKind::Text);
    // The colour tags arrive unparsed; the collector hands the markup on as it was set.
    EXPECT_EQ(draws[1].text, text.text);
    EXPECT_EQ(draws[1].fontSize, 36.0f);
    EXPECT_EQ(draws[1].align, HorizontalAlign::Center);
}

TEST_F(UiCollectorTest, MasksWrapTheirChildrenAndNestedMasksIntersect) {
    GameObject& outer = MakeAt("Outer", nullptr, {0, 0}, {400, 400});
    outer.AddComponent<RectMask2D>();
    // The inner mask spans 200 to 600 on both axes and the outer one ends at 400, which leaves
    // 200x200 of it.
    GameObject& inner = MakeAt("Inner", &outer, {200, 200}, {400, 400});
    inner.AddComponent<RectMask2D>();
    ImageAt("Row", &inner, {0, 0}, {50, 50});

    const auto draws = Collect();
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].kind, UiDrawKind::PushMask);
    EXPECT_EQ(draws[1].kind, UiDrawKind::PushMask);
    EXPECT_EQ(draws[1].rect, glm::vec4(200, 200, 200, 200));  // clipped by the outer mask
    EXPECT_EQ(draws[2].kind, UiDrawKind::Image);
    EXPECT_EQ(draws[3].kind, UiDrawKind::PopMask);
    EXPECT_EQ(draws[4].kind, UiDrawKind::PopMask);
}

TEST_F(UiCollectorTest, CanvasesDrawBySortingOrderAndInactiveSubtreesAreSkipped) {
    GameObject& top = world.CreateObject("Top");
    top.AddRect();
    // Order 10 puts this canvas after the fixture's, although its image is created before Base.
    top.AddComponent<Canvas>().sortingOrder = 10;
    GameObject& onTop = world.CreateObject("OnTop", &top.transform);
    onTop.AddRect();
    onTop.AddComponent<UiImage>().color = {0, 0, 1, 1};
    ImageAt("Base", nullptr, {0, 0}, {10, 10}).color = {0, 1, 0, 1};
    GameObject& hidden = MakeAt("Hidden", nullptr, {0, 0}, {10, 10});
    hidden.AddComponent<UiImage>();
    // Without this the list would hold a third draw.
    hidden.SetActive(false);

    const auto draws = Collect();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].color, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(draws[1].color, glm::vec4(0, 0, 1, 1));
}

}  // namespace
}  // namespace tumbla::test
