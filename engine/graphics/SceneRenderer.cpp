/*
 * Turns the active components of a world into one RenderFrame and counts what went in. Build goes
 * through camera, light, meshes, sprites, particles and UI, resetting each part of the reused
 * frame as it fills it. Opaque meshes are looked up by KeyOf in `groups`, which maps a key to an
 * index into frame.batches; see-through ones become single draws. The UI contributors run last,
 * from a list shared by the whole process, so they are handed a frame that already holds the
 * scene.
 */
#include "engine/graphics/SceneRenderer.h"

#include <algorithm>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/SpriteRenderer.h"

namespace tumbla {

namespace {

struct Contributor {
    SceneRenderer::ContributorId id;
    int order;
    SceneRenderer::UiContributor fn;
};

// Function-local static, so the list exists on first use even when a static initialiser in another
// source file registers a contributor.
std::vector<Contributor>& Contributors() {
    static std::vector<Contributor> list;
    return list;
}
SceneRenderer::ContributorId nextContributorId = 1;

}  // namespace

SceneRenderer::ContributorId SceneRenderer::AddUiContributor(UiContributor contributor, int order) {
    std::vector<Contributor>& list = Contributors();
    ContributorId id = nextContributorId++;
    // Finds the first entry with a higher order: with 0, 0, 10 in the list, a new 0 goes in at
    // position 2, behind its equals.
    auto at = std::upper_bound(list.begin(), list.end(), order,
                               [](int o, const Contributor& c) { return o < c.order; });
    list.insert(at, {id, order, std::move(contributor)});
    return id;
}

void SceneRenderer::RemoveUiContributor(ContributorId id) {
    std::erase_if(Contributors(), [id](const Contributor& c) { return c.id == id; });
}

void SceneRenderer::ResetForTests() {
    // Ids keep counting, so one handed out before the reset cannot match a later contributor.
    Contributors().clear();
}

bool SceneRenderer::BatchKey::operator==(const BatchKey& o) const {
    // The texture is compared by address, so equal pictures loaded as two objects give two
    // batches.
    return mesh == o.mesh && texture == o.texture && std::memcmp(values, o.values, sizeof(values)) == 0;
}

size_t SceneRenderer::BatchKeyHash::operator()(const BatchKey& k) const {
    size_t h = std::hash<MeshId>()(k.mesh) ^ (std::hash<const void*>()(k.texture) << 1);
    // Hashes the same bits that operator== compares, so equal keys have equal hashes.
    for (float v : k.values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof(bits));
        h = h * 1099511628211ull ^ bits;
    }
    return h;
}

SceneRenderer::BatchKey SceneRenderer::KeyOf(const MeshRenderer& r) {
    const Material& m = r.material;
    BatchKey k{r.mesh, m.texture.get(), {}};
    // Must have the length of BatchKey::values, as the memcpy below copies sizeof(v) bytes. A
    // material property left out here would not split batches, and the first renderer's material
    // would stand for the whole group.
    float v[14] = {m.color.r,      m.color.g,       m.color.b,       m.color.a,      m.textureOffset.x,
                   m.textureOffset.y, m.textureScale.x, m.textureScale.y, m.emissive.r, m.emissive.g,
                   m.emissive.b,   m.specular,      m.unlit ? 1.0f : 0.0f, 0.0f};
    for (float& x : v) x = x == 0.0f ? 0.0f : x;  // -0 and +0 batch together
    std::memcpy(k.values, v, sizeof(v));
    return k;
}

const RenderFrame& SceneRenderer::Build(World& world, glm::vec2 screenSize) {
    stats = {};
    SceneCamera* main = SceneCamera::MainIn(world);
    frame.camera = main ? main->Describe() : Camera{};

    lights.clear();
    world.FindComponents(lights);
    frame.light = DirectionalLight{};
    frame.ambient = glm::vec3(0.35f);
    for (Light* l : lights) {
        if (!l->IsActiveAndEnabled()) continue;
        frame.light = l->Describe();
        frame.ambient = l->ambient;
        break;
    }

    // Opaque renderers grouped into batches; the batch objects are reused
    // frame to frame so their model vectors keep their capacity.
    meshRenderers.clear();
    world.FindComponents(meshRenderers);
    groups.clear();
    size_t batchCount = 0;
    frame.opaque.clear();
    frame.transparent.clear();
    for (MeshRenderer* r : meshRenderers) {
        if (!r->IsActiveAndEnabled()) continue;
        ++stats.meshRenderers;
        glm::mat4 model = r->OwnerTransform().LocalToWorldMatrix();
        if (r->IsTransparent()) {
            frame.transparent.push_back(MeshDraw{r->mesh, r->material, model});
            continue;
        }
        // Meshes with keys A, B, A get batch 0, 1 and 0 again: try_emplace stores batchCount only
        // for a new key and otherwise returns the old index.
        auto [it, added] = groups.try_emplace(KeyOf(*r), batchCount);
        if (added) {
            if (frame.batches.size() <= batchCount) frame.batches.emplace_back();
            MeshBatch& b = frame.batches[batchCount++];
            b.mesh = r->mesh;
            b.material = r->material;
            b.models.clear();
            b.colors.clear();
            b.transparent = false;
        }
        frame.batches[it->second].models.push_back(model);
    }
    // Drops batches left over from a frame with more groups, which would otherwise stay in the
    // frame with their old models.
    frame.batches.resize(batchCount);
    stats.batches = static_cast<int>(batchCount);
    stats.transparent = static_cast<int>(frame.transparent.size());

    spriteRenderers.clear();
    world.FindComponents(spriteRenderers);
    frame.sprites.clear();
    for (SpriteRenderer* s : spriteRenderers) {
        if (!s->IsActiveAndEnabled() || !s->sprite.image) continue;
        frame.sprites.push_back(WorldSprite{s->sprite, s->Model(), s->color, s->billboard});
    }
    stats.sprites = static_cast<int>(frame.sprites.size());

    particleSystems.clear();
    world.FindComponents(particleSystems);
    frame.particles.clear();
    for (ParticleSystem* p : particleSystems) {
        if (!p->IsActiveAndEnabled() || p->ParticleCount() == 0) continue;
        frame.particles.push_back(ParticleDraw{std::span<const Particle>(p->Particles()), p->sprite, p->blend});
        ++stats.particleSystems;
        stats.particles += p->ParticleCount();
    }

    frame.ui.clear();
    if (!Contributors().empty()) {
        CanvasLayout canvas = CanvasLayout::Fit(screenSize);
        for (const Contributor& c : Contributors()) c.fn(world, frame, canvas);
    }
    stats.uiDraws = static_cast<int>(frame.ui.size());
    return frame;
}

}  // namespace tumbla
