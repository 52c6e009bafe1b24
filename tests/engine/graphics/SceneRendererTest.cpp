/*
 * Builds render frames from small scenes and checks what lands in each list. SceneRenderer::Build
 * walks the world and sorts active, enabled components: opaque meshes are grouped into batches by
 * mesh and material, see-through ones go to a separate list, and sprites, particles, camera and
 * light have their own places. The frame is handed back by reference and refilled by the next
 * Build, so results are read before building again. UI contributors are registered statically and
 * must be reset by the test that adds them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GraphicsTestScene.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneRenderer.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

using test::Node;

// Returns a list with one component, ready to be passed to Node. Keys in extra are merged last, so
// they override mesh and colour if they repeat them.
nlohmann::json Mesh(const char* mesh, nlohmann::json color, nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json fields = {{"mesh", mesh}, {"color", std::move(color)}};
    fields.update(extra);
    return {{{"type", "MeshRenderer"}, {"fields", fields}}};
}

// Camera, light, 5 gold and 2 silver coins, a table, a see-through wall, one
// disabled and one inactive renderer, an atlas sprite and a particle burst.
nlohmann::json BoardScene() {
    nlohmann::json coins = Node("Coins", nlohmann::json::array());
    for (int i = 0; i < 7; ++i) {
        // Coins 0 to 4 are gold, 5 and 6 silver. Both branches are spelled as json because the
        // conditional operator cannot find a common type for two bare braced lists.
        nlohmann::json color = i < 5 ? nlohmann::json{1.0, 0.8, 0.2} : nlohmann::json{0.8, 0.8, 0.9};
        // The children key does not exist at first; push_back turns the null it finds into an
        // array. The x position equals the index, which lets a model matrix be traced back to its
        // coin.
        coins["children"].push_back(Node("Coin" + std::to_string(i), Mesh("Cylinder", color), {i, 1, 0}));
    }
    nlohmann::json disabled = Node("Disabled", Mesh("Cylinder", {1.0, 0.8, 0.2}));
    // Switches off the component and leaves its object active, whereas the next node is inactive
    // as a whole. Both use the gold coins' mesh and colour, so wrongly including one would enlarge
    // that batch.
    disabled["components"][0]["enabled"] = false;
    nlohmann::json inactive = Node("Inactive", Mesh("Cylinder", {1.0, 0.8, 0.2}));
    inactive["active"] = false;
    return {
        Node("Cam", {{{"type", "Camera"}}}, {0, 30, 30}),
        Node("Sun", {{{"type", "Light"}, {"fields", {{"direction", {0, -2, 0}}, {"ambient", {0.1, 0.2, 0.3}}}}}}),
        coins,
        Node("Table", Mesh("Box", "#8C5230")),
        Node("Wall", Mesh("Box", {0.6, 0.8, 1.0}, {{"alpha", 0.4}})),
        disabled,
        inactive,
        Node("Sign", {{{"type", "SpriteRenderer"},
                       {"fields", {{"atlas", "SpriteAtlas/UIAtlas"}, {"sprite", "icn_token"}, {"billboard", true}}}}}),
        Node("Sparks", {{{"type", "ParticleSystem"}, {"fields", {{"bursts", {{{"time", 0}, {"count", 10}}}}}}}}),
    };
}

TEST(SceneRenderer, BuildsTheFrameCountsFromASmallScene) {
    test::GraphicsScene scene;
    scene.Load(BoardScene());
    scene.host.Step();  // particles emit in Update
    SceneRenderer renderer;
    const RenderFrame& frame = renderer.Build(scene.GetWorld(), {540, 960});
    const SceneRenderStats& s = renderer.Stats();

    EXPECT_EQ(s.meshRenderers, 9);  // 7 coins, table, wall
    EXPECT_EQ(s.batches, 3);        // gold coins, silver coins, table
    // An assertion that stops the test, since the lines below index into the list.
    ASSERT_EQ(frame.batches.size(), 3u);
    EXPECT_EQ(frame.batches[0].models.size(), 5u);
    EXPECT_EQ(frame.batches[1].models.size(), 2u);
    EXPECT_EQ(frame.batches[2].mesh, builtin_mesh::Box);
    // Opaque meshes arrive as batches, even the table with its single model, so the list of
    // separate opaque draws stays empty.
    EXPECT_TRUE(frame.opaque.empty());
    ASSERT_EQ(frame.transparent.size(), 1u);
    EXPECT_NEAR(frame.transparent[0].material.color.a, 0.4f, 1e-6f);
    ASSERT_EQ(frame.sprites.size(), 1u);
    EXPECT_TRUE(frame.sprites[0].billboard);
    EXPECT_EQ(frame.sprites[0].sprite.rect.z, 64.0f);  // the atlas sprite's own rect, not the page
    ASSERT_EQ(frame.particles.size(), 1u);
    EXPECT_EQ(frame.particles[0].particles.size(), 10u);

    EXPECT_EQ(frame.camera.position, glm::vec3(0, 30, 30));
    // The scene gives a direction of length 2, so -1 shows that it is normalised on the way into
    // the frame.
    EXPECT_NEAR(frame.light.direction.y, -1.0f, 1e-6f);
    EXPECT_EQ(frame.ambient, glm::vec3(0.1f, 0.2f, 0.3f));
    // The batch's models are the coins' world matrices, in tree order.
    EXPECT_EQ(glm::vec3(frame.batches[0].models[3][3]), glm::vec3(3, 1, 0));
}

TEST(SceneRenderer, GroupsOnlyRenderersWithTheSameMeshAndMaterial) {
    test::GraphicsScene scene;
    struct Case {
        const char* what;
        nlohmann::json second;
        size_t batches;
    };
    // A and C are always the same red cylinder and B varies. A differing B gives 2 batches and not
    // 3, because A and C must still join although B stands between them in the tree.
    const Case cases[] = {
        {"same values", Mesh("Cylinder", {1, 0, 0}), 1},
        {"other mesh", Mesh("Box", {1, 0, 0}), 2},
        {"other colour", Mesh("Cylinder", {1, 0, 0.01}), 2},
        {"emissive", Mesh("Cylinder", {1, 0, 0}, {{"emissive", {0.2, 0, 0}}}), 2},
        {"texture window", Mesh("Cylinder", {1, 0, 0}, {{"textureScale", {2, 2}}}), 2},
        {"unlit", Mesh("Cylinder", {1, 0, 0}, {{"unlit", true}}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.Load({Node("A", Mesh("Cylinder", {1, 0, 0})), Node("B", c.second), Node("C", Mesh("Cylinder", {1, 0, 0}))});
        // A fresh renderer for each case, so no batch can be left from the one before.
        SceneRenderer renderer;
        const RenderFrame& frame = renderer.Build(scene.GetWorld(), {540, 960});
        EXPECT_EQ(frame.batches.size(), c.batches);
        // The batch count alone would miss a dropped or doubled renderer; the models must still
        // add up to three.
        size_t models = 0;
        for (const MeshBatch& b : frame.batches) models += b.models.size();
        EXPECT_EQ(models, 3u);
    }
}

TEST(SceneRenderer, RebuildingReflectsChangesWithoutKeepingOldDraws) {
    test::GraphicsScene scene;
    scene.Load(BoardScene());
    SceneRenderer renderer;
    // Fills the renderer once with the full scene, so that anything left over would show up in the
    // next build.
    renderer.Build(scene.GetWorld(), {540, 960});
    World& world = scene.GetWorld();
    // Deactivating the parent takes all seven coins out, though their own flags are unchanged.
    world.Find("Coins")->SetActive(false);
    world.Find("Wall")->GetComponent<MeshRenderer>()->material.color.a = 1.0f;  // now opaque
    const RenderFrame& frame = renderer.Build(world, {540, 960});
    // Of the nine renderers the table and the wall remain. The wall, now at alpha 1, has moved
    // from the transparent list into a batch.
    EXPECT_EQ(renderer.Stats().meshRenderers, 2);
    EXPECT_EQ(frame.batches.size(), 2u);  // table, wall
    EXPECT_TRUE(frame.transparent.empty());
    world.Find("Sparks")->GetComponent<ParticleSystem>()->Clear();
    EXPECT_TRUE(renderer.Build(world, {540, 960}).particles.empty());
}

TEST(SceneRenderer, UiContributorsRunInOrderWithTheCanvasForTheScreen) {
    test::GraphicsScene scene;
    scene.Load({Node("Cam", {{{"type", "Camera"}}})});
    std::vector<std::string> calls;
    // Registered first but with order 10, so it can run last only if the order value decides. The
    // lambdas capture local variables by reference and must not outlive this test.
    SceneRenderer::AddUiContributor(
        [&](World&, RenderFrame& f, const CanvasLayout&) {
            calls.push_back("late");
            f.ui.emplace_back();
        },
        10);
    SceneRenderer::ContributorId removed =
        SceneRenderer::AddUiContributor([&](World&, RenderFrame&, const CanvasLayout&) { calls.push_back("removed"); });
    SceneRenderer::AddUiContributor(
        [&](World&, RenderFrame& f, const CanvasLayout& canvas) {
            calls.push_back("early");
            EXPECT_NEAR(canvas.scale, 960.0f / 1334.0f, 1e-5f);  // the height decides at 540x960
            f.ui.emplace_back();
        },
        -1);
    // Removal goes by the id that registration returned; the call list below would show the name
    // if the contributor still ran.
    SceneRenderer::RemoveUiContributor(removed);
    SceneRenderer renderer;
    // Each of the two remaining contributors appends one entry per build.
    EXPECT_EQ(renderer.Build(scene.GetWorld(), {540, 960}).ui.size(), 2u);
    EXPECT_EQ(renderer.Build(scene.GetWorld(), {540, 960}).ui.size(), 2u);  // cleared each frame
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "late", "early", "late"}));
    // The registrations are static and the GraphicsScene destructor does not clear them, so
    // without this later tests would call lambdas whose captured variables are gone.
    SceneRenderer::ResetForTests();
}

TEST(SceneRenderer, AnEmptyWorldGivesTheRenderDefaults) {
    test::GraphicsScene scene;
    SceneRenderer renderer;
    // No scene has been loaded, so there is no camera or light to read. Build must still return a
    // usable frame, with the field of view of a default Camera and an ambient light of 0.35.
    const RenderFrame& frame = renderer.Build(scene.GetWorld(), {540, 960});
    EXPECT_TRUE(frame.batches.empty());
    EXPECT_EQ(frame.camera.fieldOfView, Camera{}.fieldOfView);
    EXPECT_EQ(frame.ambient, glm::vec3(0.35f));
}

}  // namespace
}  // namespace tumbla
