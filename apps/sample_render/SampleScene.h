#pragma once
// The render sample's scene: a lit table with coins and pins, a world
// sprite, a particle burst and a full UI canvas, all built in code.

#include <memory>
#include <random>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"

namespace tumbla::sample {

struct SceneOptions {
    int coins = 300;
    int pins = 100;
    bool fullUi = true;
    bool overlay = true;  // the guide overlay with a round hole
};

class SampleScene {
public:
    SampleScene(Renderer* renderer, SceneOptions options);

    // Advances the particles and the flow light by `dt` seconds.
    void Update(float dt);
    // Drops a coin where the screen point hits the table (tap-to-drop).
    void DropCoin(glm::vec2 screen, glm::vec2 viewport);
    // Fills `frame` for a drawable of `size` pixels.
    void Fill(RenderFrame& frame, glm::vec2 size);

private:
    void BuildUi(RenderFrame& frame, glm::vec2 size);

    SceneOptions options;
    MeshId pinMesh = builtin_mesh::Cylinder;
    MeshBatch coins;
    MeshBatch pins;
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;
    ImagePtr coinTexture, woodTexture, panelImage, iconImage, starImage, checkerImage, buttonImage;
    std::unique_ptr<ParticleEmitter> burst;
    glm::vec3 burstOrigin{0.0f, 3.0f, 5.0f};
    float time = 0.0f;
    Camera camera;
};

}  // namespace tumbla::sample
