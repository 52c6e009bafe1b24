// Renders the scene through the SDL backend (Xvfb in CI); skips without a display.

#include <gtest/gtest.h>

#include "engine/app/EngineBackend.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/graphics/GraphicsComponents.h"
#include "engine/image/ImageCodec.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Rows are counted from the top and each pixel takes four bytes: in a picture 120 wide, (60, 100)
// starts at byte (100 * 120 + 60) * 4 = 48240. The caller must keep x and y inside the picture, as
// nothing is checked here.
glm::u8vec4 Pixel(const Image& image, int x, int yFromTop) {
    const std::uint8_t* p = &image.rgba[static_cast<size_t>((yFromTop * image.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

TEST(SdlBackendGl, DrawsTheSceneAndWritesTheRequestedScreenshot) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    test::TempDir dir;
    SdlBackendDef def;
    def.window.width = 120;
    def.window.height = 200;
    def.window.hidden = true;
    def.window.fpsCap = 0;
    std::unique_ptr<SdlBackend> made = SdlBackend::Create(def);
    if (!made) GTEST_SKIP() << "no GL window";
    // The host takes ownership a few lines down, so this plain pointer is kept for the screenshot
    // calls and is valid only while the host lives.
    SdlBackend* backend = made.get();
    // The component registry is shared between tests. It is emptied and filled before the scene is
    // activated, because the scene names Camera and MeshRenderer by their type strings.
    ComponentRegistry::ResetForTests();
    RegisterGraphicsComponents();
    AppHost host(AppHostDef{}, std::move(made));
    nlohmann::json scene = nlohmann::json::parse(R"({
        "name": "Gl",
        "objects": [
            {"name": "Cam", "transform": {"position": [0, 0, 10]},
             "components": [{"type": "Camera", "fields": {"clearColor": "#FF0000"}}]},
            {"name": "Box", "transform": {"scale": [2, 2, 2]},
             "components": [{"type": "MeshRenderer", "fields": {"color": "#FFFFFF", "unlit": true}}]}
        ]})");
    host.GetWorld().ActivateScene(ParseSceneTemplate(scene, "test"));

    std::string path = (dir.Path() / "shot.png").string();
    // This only places the request; the picture is taken and written during the next Step, so the
    // result is asked for after it.
    EXPECT_TRUE(backend->RequestScreenshot(path));
    host.Step(1.0f / 60.0f);
    // Two layers of answer: the optional says whether a screenshot has finished since the last
    // call, and the IoResult inside says whether the file could be written.
    std::optional<IoResult> saved = backend->TakeScreenshotResult();
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(*saved) << saved->error;
    EXPECT_FALSE(backend->TakeScreenshotResult().has_value());  // reported once

    ImagePtr image = ImageCodec::Load(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 120);
    // The box is unlit, so its white reaches the picture unshaded and can be compared exactly.
    EXPECT_EQ(Pixel(*image, 60, 100), glm::u8vec4(255, 255, 255, 255));  // the box in the middle
    EXPECT_EQ(Pixel(*image, 2, 2), glm::u8vec4(255, 0, 0, 255));        // clear colour in the corner
    EXPECT_EQ(backend->Scene().Stats().batches, 1);
    ComponentRegistry::ResetForTests();
}

// Same scene as above, but frames are drawn only when a screenshot is waiting for them.
TEST(SdlBackendGl, DrawingOnlyScreenshotsSkipsTheOtherFramesAndStillWritesAWholePicture) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    test::TempDir dir;
    SdlBackendDef def;
    def.window.width = 120;
    def.window.height = 200;
    def.window.hidden = true;
    def.window.fpsCap = 0;
    def.drawOnlyScreenshots = true;
    std::unique_ptr<SdlBackend> made = SdlBackend::Create(def);
    if (!made) GTEST_SKIP() << "no GL window";
    SdlBackend* backend = made.get();
    ComponentRegistry::ResetForTests();
    RegisterGraphicsComponents();
    AppHost host(AppHostDef{}, std::move(made));
    host.GetWorld().ActivateScene(ParseSceneTemplate(nlohmann::json::parse(R"({
        "name": "Gl",
        "objects": [
            {"name": "Cam", "transform": {"position": [0, 0, 10]},
             "components": [{"type": "Camera", "fields": {"clearColor": "#FF0000"}}]},
            {"name": "Box", "transform": {"scale": [2, 2, 2]},
             "components": [{"type": "MeshRenderer", "fields": {"color": "#FFFFFF", "unlit": true}}]}
        ]})"),
                                                     "test"));
    // No request is pending in these five steps, so the batch count has to stay at zero.
    for (int n = 0; n < 5; ++n) host.Step(1.0f / 60.0f);
    EXPECT_EQ(backend->Scene().Stats().batches, 0) << "a frame no screenshot asked for was drawn";

    const std::string path = (dir.Path() / "shot.png").string();
    EXPECT_TRUE(backend->RequestScreenshot(path));
    // The first frame drawn after the skipped ones. It has to contain both the clear colour and
    // the box, which the two pixels below check.
    host.Step(1.0f / 60.0f);
    std::optional<IoResult> saved = backend->TakeScreenshotResult();
    ASSERT_TRUE(saved.has_value());
    ASSERT_TRUE(*saved) << saved->error;
    ImagePtr image = ImageCodec::Load(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixel(*image, 60, 100), glm::u8vec4(255, 255, 255, 255));
    EXPECT_EQ(Pixel(*image, 2, 2), glm::u8vec4(255, 0, 0, 255));
    // The count rises once a frame is drawn, which shows that the zero above came from skipped
    // frames and not from a counter that never moves.
    EXPECT_EQ(backend->Scene().Stats().batches, 1);
    ComponentRegistry::ResetForTests();
}

}  // namespace
}  // namespace tumbla
