/*
 * Checks the triangles built for UI images and the scaling of the canvas to the window. The image
 * tests fill in a UiDraw, have BuildImageGeometry write a triangle list into a vector, and then
 * check its total area, bounds or texture coordinates rather than an exact vertex order. That
 * leaves the builder free to split shapes differently. Canvas coordinates run upwards from the
 * bottom left, while texture coordinates run downwards from the top.
 */
#include "engine/render/UiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tumbla {
namespace {

// Adds up the triangles' areas without sign, so winding does not matter, but overlapping triangles
// count twice and show up as too much area. Writing the loop test as i + 2 < size also handles an
// empty vector without unsigned underflow.
float Area(const std::vector<UiVertex>& v) {
    float area = 0.0f;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        glm::vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

// The rect spans x from 10 to 210 and y from 20 to 120, with its centre at (110, 70). The offset
// from zero exposes code that forgets the rect's position.
UiDraw Filled(FillMethod method, int origin, float amount, bool clockwise = true) {
    UiDraw d;
    d.rect = {10, 20, 200, 100};
    d.type = UiImageType::Filled;
    d.fillMethod = method;
    d.fillOrigin = origin;
    d.fillAmount = amount;
    d.fillClockwise = clockwise;
    return d;
}

TEST(UiGeometry, FilledImagesCoverTheirFillFractionOfTheRect) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        bool clockwise;
    };
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.3f, true},  {FillMethod::Horizontal, 1, 0.75f, true},
        {FillMethod::Vertical, 0, 0.5f, true},    {FillMethod::Vertical, 1, 0.1f, true},
        {FillMethod::Radial360, 2, 0.25f, true},  {FillMethod::Radial360, 0, 0.6f, false},
        {FillMethod::Radial360, 1, 0.999f, true}, {FillMethod::Radial360, 3, 0.01f, false},
        {FillMethod::Radial360, 2, 1.0f, true},   {FillMethod::Horizontal, 0, 1.7f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
        std::vector<UiVertex> v;
        BuildImageGeometry(Filled(c.method, c.origin, c.amount, c.clockwise), {1, 1}, v);
        // Amounts above 1 are clamped, so 1.7 expects the full 20000; a horizontal 0.3 expects
        // 6000.
        float expected = 200.0f * 100.0f * std::min(c.amount, 1.0f);
        // Radial fills are measured by angle; on a 2:1 rect a quarter turn from
        // the top still covers exactly a quarter, by symmetry of the halves.
        if (c.method != FillMethod::Radial360 || c.amount == 0.25f || c.amount >= 1.0f)
            EXPECT_NEAR(Area(v), expected, 1.0f);
        else
            EXPECT_GT(Area(v), 0.0f);
        // Whatever the method, no vertex may leave the rect; a radial edge has to be cut at the
        // border.
        for (const UiVertex& p : v) {
            EXPECT_GE(p.position.x, 10.0f - 1e-3f);
            EXPECT_LE(p.position.x, 210.0f + 1e-3f);
            EXPECT_GE(p.position.y, 20.0f - 1e-3f);
            EXPECT_LE(p.position.y, 120.0f + 1e-3f);
        }
    }
}

TEST(UiGeometry, EmptyFillDrawsNothingAndHorizontalFillKeepsItsOriginEdge) {
    std::vector<UiVertex> v;
    // Zero and negative amounts both have to leave the vector empty, with no zero-area triangles.
    BuildImageGeometry(Filled(FillMethod::Radial360, 0, 0.0f), {1, 1}, v);
    BuildImageGeometry(Filled(FillMethod::Horizontal, 0, -1.0f), {1, 1}, v);
    EXPECT_TRUE(v.empty());

    BuildImageGeometry(Filled(FillMethod::Horizontal, 1, 0.25f), {1, 1}, v);
    float minX = 1e9f;
    for (const UiVertex& p : v) minX = std::min(minX, p.position.x);
    EXPECT_NEAR(minX, 160.0f, 1e-3f);  // right origin: the filled part ends at the right edge
    // A partial fill crops the texture and does not squeeze it: u is 0.75 at x = 160 and reaches 1
    // at x = 210.
    for (const UiVertex& p : v) EXPECT_NEAR(p.uv.x, 0.75f + (p.position.x - 160.0f) / 200.0f, 1e-4f);
}

TEST(UiGeometry, RadialFillClockwiseFromTopStartsOnTheRight) {
    std::vector<UiVertex> v;
    // A fill of 0.2 is 72 degrees, less than half a turn, so going clockwise from the top it stays
    // right of the centre at x = 110.
    BuildImageGeometry(Filled(FillMethod::Radial360, 2, 0.2f, true), {1, 1}, v);
    ASSERT_FALSE(v.empty());
    for (const UiVertex& p : v) EXPECT_GE(p.position.x, 110.0f - 1e-3f);  // right half only
}

TEST(UiGeometry, NineSliceKeepsCornersAndShrinksBordersThatDoNotFit) {
    UiDraw d;
    d.type = UiImageType::Sliced;
    // The image object stays empty; the 40 by 40 texture size reaches the builder as a separate
    // argument.
    d.sprite.image = std::make_shared<Image>();
    d.sprite.border = {10, 10, 10, 10};
    d.rect = {0, 0, 100, 50};
    std::vector<UiVertex> v;
    BuildImageGeometry(d, {40, 40}, v);
    // Three columns by three rows give nine quads of two triangles each, 54 vertices in all.
    EXPECT_EQ(v.size(), 9u * 6u);
    EXPECT_NEAR(Area(v), 5000.0f, 1e-2f);
    // The corner quad maps the 10-pixel border to 10 canvas units.
    bool foundCorner = false;
    for (const UiVertex& p : v)
        if (std::abs(p.position.x - 10.0f) < 1e-4f && std::abs(p.position.y - 10.0f) < 1e-4f) {
            foundCorner = true;
            // Ten of 40 texture pixels is u = 0.25. The point lies 10 units above the bottom while
            // v counts from the top, so v is 1 - 0.25 = 0.75.
            EXPECT_NEAR(p.uv.x, 0.25f, 1e-4f);
            EXPECT_NEAR(p.uv.y, 0.75f, 1e-4f);
        }
    // Without this flag the loop would pass even if no vertex lay at (10, 10).
    EXPECT_TRUE(foundCorner);

    d.rect = {0, 0, 12, 50};  // borders 10 + 10 wider than 12
    v.clear();
    BuildImageGeometry(d, {40, 40}, v);
    // Borders left at 10 would overlap and give columns 10, 8 and 10 wide, 1400 in area; the right
    // answer is 12 * 50 = 600.
    EXPECT_NEAR(Area(v), 600.0f, 1e-2f);
    for (const UiVertex& p : v) EXPECT_LE(p.position.x, 12.0f + 1e-4f);
}

TEST(UiGeometry, SpriteRectMapsToItsUvsAndRotationKeepsArea) {
    UiDraw d;
    d.sprite.image = std::make_shared<Image>();
    d.sprite.rect = {32, 0, 32, 16};  // top-right quarter of a 64x64 atlas
    d.rect = {0, 0, 32, 16};
    // The result holds the left, top, right and bottom edges divided by the texture size: 32/64,
    // 0/64, 64/64 and 16/64.
    EXPECT_EQ(SpriteUvRect(d.sprite, {64, 64}), glm::vec4(0.5f, 0.0f, 1.0f, 0.25f));
    d.rotation = 30.0f;
    std::vector<UiVertex> v;
    BuildImageGeometry(d, {64, 64}, v);
    // Turning the quad must not stretch it, so the area stays 32 * 16 = 512.
    EXPECT_NEAR(Area(v), 512.0f, 1e-2f);
}

TEST(UiGeometry, CanvasFitsTheReferenceInsideAnyWindow) {
    struct Case {
        glm::vec2 window;
        float scale;
        glm::vec2 size;
    };
    // The scale is the smaller of width / 750 and height / 1334, and the canvas is the window
    // divided by it. For 540 by 960 the ratios are 0.72 and about 0.7196, so the height decides
    // and the width becomes 540 * 1334 / 960 = 750.375.
    const Case cases[] = {
        {{750, 1334}, 1.0f, {750, 1334}},
        {{540, 960}, 960.0f / 1334.0f, {750.375f, 1334}},
        {{1080, 1334}, 1.0f, {1080, 1334}},  // wider: canvas extends sideways
        {{375, 1334}, 0.5f, {750, 2668}},    // taller: canvas extends upwards
    };
    for (const Case& c : cases) {
        CanvasLayout l = CanvasLayout::Fit(c.window);
        EXPECT_NEAR(l.scale, c.scale, 1e-4f);
        EXPECT_NEAR(l.size.x, c.size.x, 0.01f);
        EXPECT_NEAR(l.size.y, c.size.y, 0.01f);
    }
    // An empty window falls back to scale 1, which avoids a later division by zero.
    EXPECT_EQ(CanvasLayout::Fit({0, 0}).scale, 1.0f);
}

}  // namespace
}  // namespace tumbla
