// Renders through a real window and GL context (Xvfb in CI); each test skips
// when no display is available.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/image/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/window/Window.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Gives each test a hidden window, a renderer on its context and the drawable size in pixels. A
// skip inside SetUp also skips the test body, so the bodies can use both pointers without checking
// them.
class RendererGl : public testing::Test {
protected:
    void SetUp() override {
        if (!HasDisplay()) GTEST_SKIP() << "no display";
        WindowDef def;
        def.width = 200;
        def.height = 300;
        def.hidden = true;
        def.fpsCap = 0;
        window = Window::Create(def);
        if (!window) GTEST_SKIP() << "no GL window";
        renderer = Renderer::Create();
        ASSERT_NE(renderer, nullptr);
        // The drawable size can differ from the requested 200 by 300, so the tests derive their
        // sample points and viewport from this value.
        size = window->DrawableSize();
    }
    // Reads one RGBA pixel with y counted from the bottom, as the canvas does, although image rows
    // run from the top. In a 300-row image, yFromBottom 5 reads row 294. The coordinates must lie
    // inside the image, as there is no range check.
    glm::u8vec4 At(const Image& image, int x, int yFromBottom) {
        int y = image.height - 1 - yFromBottom;
        const std::uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
        return {p[0], p[1], p[2], p[3]};
    }

    // Members are destroyed in reverse order, so the renderer goes first, while the window it was
    // created after still exists.
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    glm::ivec2 size{0};
};

TEST_F(RendererGl, UiQuadLandsWhereTheCanvasSaysAndScreenshotsAreTopDown) {
    RenderFrame frame;
    frame.camera.clearColor = {0, 0, 1, 1};
    CanvasLayout canvas = CanvasLayout::Fit(glm::vec2(size));
    UiDraw red;
    // Sized as a fraction of the canvas, so it covers the same share of the window at any scale:
    // 100 by 75 pixels in a 200 by 300 window.
    red.rect = {0, 0, canvas.size.x * 0.5f, canvas.size.y * 0.25f};  // bottom-left quarter strip
    red.color = {1, 0, 0, 1};
    frame.ui.push_back(red);
    renderer->Render(frame, size);
    ImagePtr shot = renderer->ReadPixels(size);
    ASSERT_NE(shot, nullptr);
    // Three corners tell a correct picture from a flipped one: red at the bottom left, the blue
    // clear colour at the bottom right and top left.
    EXPECT_EQ(At(*shot, 5, 5), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(At(*shot, size.x - 5, 5), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(At(*shot, 5, size.y - 5), glm::u8vec4(0, 0, 255, 255));

    test::TempDir dir;
    std::string path = (dir.Path() / "shot.png").string();
    // PNG is lossless, so the file read back must match the direct read byte for byte, row order
    // included.
    ASSERT_TRUE(renderer->SaveScreenshot(path, size));
    ImagePtr loaded = ImageCodec::Load(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->rgba, shot->rgba);
}

TEST_F(RendererGl, MasksClipAndEffectsDrawWithoutErrors) {
    RenderFrame frame;
    frame.camera.clearColor = {0, 0, 0, 1};
    CanvasLayout canvas = CanvasLayout::Fit(glm::vec2(size));
    UiDraw mask;
    mask.kind = UiDrawKind::PushMask;
    // The mask covers the left half of the canvas. The red quad below spans the full width, so red
    // to the right of the middle would mean that clipping failed.
    mask.rect = {0, 0, canvas.size.x * 0.5f, canvas.size.y};
    frame.ui.push_back(mask);
    UiDraw gray;
    gray.rect = {0, 0, canvas.size.x, canvas.size.y};
    gray.color = {1, 0, 0, 1};
    gray.effect.name = "Gray";
    frame.ui.push_back(gray);
    UiDraw pop;
    pop.kind = UiDrawKind::PopMask;
    frame.ui.push_back(pop);
    UiDraw hole;
    // Drawn after the mask is popped, so the green tint has to reach the right half as well; the
    // check on right.g depends on that.
    hole.rect = {0, 0, canvas.size.x, canvas.size.y};
    hole.effect.name = "UI/RoundHole";
    hole.effect.params = {{"_Origin", {0, 0, 20, 0}}, {"_Color", {0, 1, 0, 0.5f}}};
    frame.ui.push_back(hole);
    renderer->Render(frame, size);
    ImagePtr shot = renderer->ReadPixels(size);
    glm::u8vec4 left = At(*shot, 5, size.y / 3);
    glm::u8vec4 right = At(*shot, size.x - 5, size.y / 3);
    // Two pixels off the middle puts the sample just past the mask edge but still within the hole.
    glm::u8vec4 centre = At(*shot, size.x / 2 + 2, size.y / 2 + 2);
    // Left: gray of red (76) under half green; right: only half green; the hole shows the gray.
    EXPECT_NEAR(left.r, 38, 3);
    EXPECT_NEAR(left.g, 38 + 128, 3);
    EXPECT_NEAR(right.r, 0, 2);
    EXPECT_NEAR(right.g, 128, 3);
    EXPECT_EQ(centre.g, 0);  // centre is on the mask edge's right: black, no tint in the hole
}

TEST_F(RendererGl, TexturesFollowImageVersionsAndDieWithTheirImage) {
    // A 2 by 2 image needs 2 * 2 * 4 = 16 bytes; filling them with 255 makes it opaque white.
    auto image = std::make_shared<Image>();
    image->width = image->height = 2;
    image->rgba.assign(16, 255);
    RenderFrame frame;
    UiDraw d;
    CanvasLayout canvas = CanvasLayout::Fit(glm::vec2(size));
    d.rect = {0, 0, canvas.size.x, canvas.size.y};
    d.sprite.image = image;
    frame.ui.push_back(d);
    renderer->Render(frame, size);
    EXPECT_EQ(renderer->Stats().textureUploads, 1);
    // The same image at the same version must be served from the cache. The expected 0 also shows
    // that the upload count covers a single frame and does not add up.
    renderer->Render(frame, size);
    EXPECT_EQ(renderer->Stats().textureUploads, 0);
    for (size_t i = 0; i < image->rgba.size(); i += 4) image->rgba[i + 1] = 0;  // magenta
    // Changing the pixels is not enough: the version number is what tells the renderer to upload
    // again.
    ++image->version;
    renderer->Render(frame, size);
    EXPECT_EQ(renderer->Stats().textureUploads, 1);
    EXPECT_EQ(At(*renderer->ReadPixels(size), 10, 10), glm::u8vec4(255, 0, 255, 255));
    // Taken before the image is released, so the check holds whatever other textures the renderer
    // keeps cached.
    int cached = renderer->Stats().texturesCached;
    // The image has three owners here: the frame's copy of the draw, the local pointer and d. Each
    // must let go before the image dies and the next Render can drop its texture.
    frame.ui.clear();
    image.reset();
    d.sprite.image.reset();
    renderer->Render(frame, size);
    EXPECT_EQ(renderer->Stats().texturesCached, cached - 1);
}

TEST_F(RendererGl, InstancedAndSingleDrawsGiveTheSamePicture) {
    RenderFrame frame;
    frame.camera.position = {0, 10, 10};
    frame.camera.rotation = camera::LookRotation(frame.camera.position, {0, 0, 0});
    MeshBatch batch;
    batch.material.color = {1, 0.8f, 0.2f, 1};
    // Integer division and remainder lay the boxes out as 5 columns by 4 rows, with x from -3 to 3
    // and z from -2 to 2.5.
    for (int i = 0; i < 20; ++i)
        batch.models.push_back(
            glm::translate(glm::mat4(1.0f), {(i % 5) * 1.5f - 3.0f, 0, (i / 5) * 1.5f - 2.0f}));
    frame.batches.push_back(batch);
    renderer->SetInstancing(true);
    renderer->Render(frame, size);
    // Twenty models sharing one mesh and material collapse into one draw call; with instancing
    // off, the same batch takes one call per model.
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
    ImagePtr instanced = renderer->ReadPixels(size);
    renderer->SetInstancing(false);
    renderer->Render(frame, size);
    EXPECT_EQ(renderer->Stats().drawCalls, 20);
    ImagePtr single = renderer->ReadPixels(size);
    // The comparison is exact, so both paths have to produce identical positions, colours and
    // depth results.
    EXPECT_EQ(instanced->rgba, single->rgba);
}

TEST_F(RendererGl, SeeThroughDrawsBlendFarToNearWhateverTheirOrderInTheFrame) {
    RenderFrame frame;  // camera at the origin looking down -z
    frame.camera.clearColor = {0, 0, 0, 1};
    auto box = [](glm::vec4 color, float z) {
        MeshDraw d;
        d.mesh = builtin_mesh::Box;
        d.material.color = color;
        // Unlit keeps the output equal to the material colour, so the blend can be computed by
        // hand.
        d.material.unlit = true;
        d.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, z}), glm::vec3(2.0f));
        return d;
    };
    // Near blue listed first: drawn in list order, the far red would end on top.
    frame.transparent = {box({0, 0, 1, 0.5f}, -5.0f), box({1, 0, 0, 0.5f}, -10.0f)};
    renderer->Render(frame, size);
    // Far red at half over black gives 128; near blue at half then halves the red to 64 and adds
    // 128 of blue. The wrong order would swap the two numbers.
    const glm::u8vec4 centre = At(*renderer->ReadPixels(size), size.x / 2, size.y / 2);
    EXPECT_NEAR(centre.r, 64, 3) << "red first, at half";
    EXPECT_NEAR(centre.b, 128, 3) << "then blue over it";
}

TEST(Window, HeadlessCreatesNothing) {
    WindowDef def;
    def.headless = true;
    EXPECT_EQ(Window::Create(def), nullptr);
}

}  // namespace
}  // namespace tumbla
