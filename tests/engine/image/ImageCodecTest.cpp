/*
 * Checks that pixels survive a PNG save and load, and that undecodable bytes or an inconsistent
 * image are reported as failures.
 */
#include <gtest/gtest.h>

#include "engine/image/ImageCodec.h"
#include "support/TestSupport.h"

namespace tumbla {

TEST(ImageCodec, PngRoundTripKeepsEveryPixel) {
    test::TempDir dir;
    Image img;
    img.width = 3;
    img.height = 2;
    for (int i = 0; i < 6; ++i) {
        // Alpha varies too: pixel 0 is (0, 255, 7, 0), so a codec that dropped the colour of
        // transparent pixels would fail.
        img.rgba.insert(img.rgba.end(), {std::uint8_t(i * 40), std::uint8_t(255 - i), 7, std::uint8_t(i * 50)});
    }
    const std::string path = (dir.Path() / "x.png").string();
    ASSERT_TRUE(ImageCodec::SavePng(img, path));
    ImagePtr back = ImageCodec::Load(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->rgba, img.rgba);
    // Equal pixels do not make the same image: the loaded one has its own id.
    EXPECT_NE(back->id, img.id);
}

TEST(ImageCodec, GarbageAndBadImagesFailWithReason) {
    std::string error;
    EXPECT_FALSE(ImageCodec::Decode("definitely not a png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ImageCodec::Decode("", &error));
    Image bad;
    bad.width = 4;
    bad.height = 4;  // no pixels
    EXPECT_TRUE(ImageCodec::EncodePng(bad).empty());
}

}  // namespace tumbla
