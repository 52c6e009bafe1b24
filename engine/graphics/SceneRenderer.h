#pragma once
// Builds the render module's RenderFrame from the scene, once per frame,
// without touching GL (so it runs and is tested headless).
//
// What it collects (active objects, enabled components, tree order):
//   camera     SceneCamera::Main() rules; the render defaults without one
//   light      the first Light
//   batches    every opaque MeshRenderer, grouped by mesh + material (one
//              MeshBatch per group, drawn instanced)
//   transparent  see-through MeshRenderers, one MeshDraw each (the renderer
//              sorts them far to near)
//   sprites    SpriteRenderers with a picture
//   particles  ParticleSystems with live particles
//   ui         whatever the registered UI contributors add, in their order
//
// The frame is owned by the SceneRenderer and reused (vectors keep their
// capacity); it holds spans into particle systems, so render it before the
// next World::Frame.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/RenderFrame.h"

namespace tumbla {

class World;
class MeshRenderer;
class SpriteRenderer;
class ParticleSystem;
class SceneCamera;
class Light;

struct SceneRenderStats {
    int meshRenderers = 0;
    int batches = 0;       // opaque groups
    int transparent = 0;   // see-through mesh draws
    int sprites = 0;
    int particleSystems = 0;
    int particles = 0;
    int uiDraws = 0;
};

class SceneRenderer {
public:
    // Adds UI draws after the scene (canvas units, see RenderFrame.h).
    using UiContributor = std::function<void(World&, RenderFrame&, const CanvasLayout&)>;
    using ContributorId = int;

    // Process-wide list, called by every SceneRenderer in ascending `order`
    // (ties: registration order). Register at start-up, main thread.
    static ContributorId AddUiContributor(UiContributor contributor, int order = 0);
    static void RemoveUiContributor(ContributorId id);
    static void ResetForTests();

    // Fills the frame for a screen of `screenSize` pixels.
    const RenderFrame& Build(World& world, glm::vec2 screenSize);
    const RenderFrame& Frame() const { return frame; }
    const SceneRenderStats& Stats() const { return stats; }

private:
    struct BatchKey {
        MeshId mesh;
        const Image* texture;
        float values[14];  // colour, offset, scale, emissive, specular, unlit
        bool operator==(const BatchKey& o) const;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const;
    };
    static BatchKey KeyOf(const MeshRenderer& renderer);

    RenderFrame frame;
    SceneRenderStats stats;
    std::unordered_map<BatchKey, size_t, BatchKeyHash> groups;
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<SpriteRenderer*> spriteRenderers;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<Light*> lights;
};

}  // namespace tumbla
