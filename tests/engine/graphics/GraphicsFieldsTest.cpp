/*
 * Loads components from JSON fields and checks the values they end up with. Scenes are built by
 * GraphicsScene, which registers the graphics components and activates the parsed object trees;
 * the tests then fetch components by object name. Values that cannot be used leave the defaults
 * standing and are reported in the log, so a faulty scene still loads. Particle counts need a host
 * step first, while mesh and sprite fields can be read straight after loading.
 */
#include <gtest/gtest.h>

#include "GraphicsTestScene.h"
#include "engine/core/World.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SpriteRenderer.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

using test::Node;

TEST(GraphicsFields, ColoursParseFromListsAndHexAndRefuseTheRest) {
    struct Case {
        nlohmann::json value;
        bool ok;
        glm::vec4 expected;
    };
    // Three components get alpha 1. Hex pairs are divided by 255, so 80 gives 128/255, about
    // 0.502, and 40 gives 64/255, about 0.251. Lists that are too short or hold a non-number are
    // refused, as is a bare number.
    const Case cases[] = {
        {{0.5, 0.25, 1.0}, true, {0.5f, 0.25f, 1.0f, 1.0f}},
        {{0.5, 0.25, 1.0, 0.5}, true, {0.5f, 0.25f, 1.0f, 0.5f}},
        {"#FF0080", true, {1.0f, 0.0f, 128.0f / 255.0f, 1.0f}},
        {"#FF008040", true, {1.0f, 0.0f, 128.0f / 255.0f, 64.0f / 255.0f}},
        {"#FF00", false, {}},
        {"#GG0000", false, {}},
        {{1, 2}, false, {}},
        {{1, "x", 3}, false, {}},
        {42, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        // Starts at 9, which no case expects, so a component the parser forgets to write is
        // noticed.
        glm::vec4 out{9.0f};
        EXPECT_EQ(fields::ParseColor(c.value, out), c.ok);
        // What a refused value leaves in out is not checked, so callers should not rely on it.
        if (c.ok) {
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6f);
        }
    }
}

TEST(GraphicsFields, MeshRendererReadsMeshAndMaterialAndKeepsDefaultsForBadValues) {
    test::GraphicsScene scene;
    // Created before Load, because the messages checked below are logged while the fields are
    // read.
    test::LogCapture log;
    scene.Load({
        Node("Good", {{{"type", "MeshRenderer"},
                       {"fields",
                        {{"mesh", "Sphere"},
                         {"color", {1, 0, 0, 0.8}},
                         {"alpha", 0.5},
                         {"emissive", {0.1, 0.2, 0.3}},
                         {"specular", 0.6},
                         {"atlas", "SpriteAtlas/UIAtlas"},
                         {"sprite", "icn_token"}}}}}),
        Node("Bad", {{{"type", "MeshRenderer"}, {"fields", {{"mesh", "Teapot"}, {"color", "red"}, {"sprite", 3}}}}}),
        Node("Missing", {{{"type", "MeshRenderer"}, {"fields", {{"atlas", "SpriteAtlas/UIAtlas"}, {"sprite", "nope"}}}}}),
    });
    World& world = scene.GetWorld();
    MeshRenderer* good = world.Find("Good")->GetComponent<MeshRenderer>();
    EXPECT_EQ(good->mesh, builtin_mesh::Sphere);
    // The separate alpha field multiplies the colour's own: 0.8 * 0.5 = 0.4. Being below 1, it
    // also makes the renderer transparent.
    EXPECT_NEAR(good->material.color.a, 0.4f, 1e-6f);
    EXPECT_TRUE(good->IsTransparent());
    EXPECT_EQ(good->material.emissive, glm::vec3(0.1f, 0.2f, 0.3f));
    ASSERT_NE(good->material.texture, nullptr);
    // The sprite's rect is the texture window inside the atlas page.
    EXPECT_LT(good->material.textureScale.x, 1.0f);
    // The scale is the sprite's share of the page, so multiplying by the page width gives back the
    // sprite's 64 pixels whatever the page size.
    EXPECT_NEAR(good->material.textureScale.x * good->material.texture->width, 64.0f, 1e-3f);

    MeshRenderer* bad = world.Find("Bad")->GetComponent<MeshRenderer>();
    // An unknown mesh name falls back to the box, and the unreadable colour leaves the material
    // white.
    EXPECT_EQ(bad->mesh, builtin_mesh::Box);
    EXPECT_EQ(bad->material.color, glm::vec4(1.0f));
    EXPECT_TRUE(log.Contains("Teapot"));
    // A valid atlas is not enough: without the named sprite no texture is set, rather than the
    // whole page being shown.
    EXPECT_EQ(world.Find("Missing")->GetComponent<MeshRenderer>()->material.texture, nullptr);
    EXPECT_TRUE(log.Contains("no sprite nope"));
}

TEST(GraphicsFields, ParticleSystemPlaysOnAwakeUnlessToldNotTo) {
    test::GraphicsScene scene;
    nlohmann::json burst = {{"bursts", {{{"time", 0}, {"count", 12}}}}, {"maxParticles", 8}, {"blend", "additive"}};
    // A copy, so that switching off playOnAwake leaves the first set of fields unchanged.
    nlohmann::json idle = burst;
    idle["playOnAwake"] = false;
    scene.Load({Node("Auto", {{{"type", "ParticleSystem"}, {"fields", burst}}}),
                Node("Idle", {{{"type", "ParticleSystem"}, {"fields", idle}}})});
    scene.host.Step();
    World& world = scene.GetWorld();
    ParticleSystem* autoPs = world.Find("Auto")->GetComponent<ParticleSystem>();
    ParticleSystem* idlePs = world.Find("Idle")->GetComponent<ParticleSystem>();
    EXPECT_EQ(autoPs->ParticleCount(), 8);  // capped
    EXPECT_EQ(autoPs->blend, BlendMode::Additive);
    EXPECT_EQ(idlePs->ParticleCount(), 0);
    idlePs->Play();
    // Play does not have to emit at once; the burst is counted after the next step.
    scene.host.Step();
    EXPECT_EQ(idlePs->ParticleCount(), 8);
    idlePs->Stop();
    // Stop ends playback, and Clear removes the particles that are still alive.
    idlePs->Clear();
    EXPECT_EQ(idlePs->ParticleCount(), 0);
    EXPECT_FALSE(idlePs->IsPlaying());
}

TEST(GraphicsFields, SpriteRendererSizesTheQuadFromPixelsAndPivot) {
    test::GraphicsScene scene;
    scene.Load({Node("Sign",
                     {{{"type", "SpriteRenderer"},
                       {"fields", {{"atlas", "SpriteAtlas/UIAtlas"}, {"sprite", "panel_title"}, {"pixelsPerUnit", 8}}}}},
                     {1, 2, 3})});
    SpriteRenderer* s = scene.GetWorld().Find("Sign")->GetComponent<SpriteRenderer>();
    ASSERT_NE(s->sprite.image, nullptr);
    // Pixels divided by pixelsPerUnit: 256 / 8 = 32 wide and 72 / 8 = 9 high.
    EXPECT_EQ(s->WorldSize(), glm::vec2(256.0f / 8.0f, 72.0f / 8.0f));
    glm::mat4 m = s->Model();
    EXPECT_EQ(glm::vec3(m[3]), glm::vec3(1, 2, 3));  // centred pivot sits on the owner
    // With no rotation or scaling on the owner, the first matrix element is the quad's width
    // alone.
    EXPECT_FLOAT_EQ(m[0][0], 32.0f);
}

}  // namespace
}  // namespace tumbla
