#pragma once
// Fits a particle effect to the screen's shape (registered as
// "UIParticleScale"). At creation it remembers every particle system on its
// object and below; at start it scales them by
//     (screen width / screen height) / (750 / 1334)
// the reference UI size (ConstStr::UI_SIZE), so an effect laid out for the
// reference screen covers the same share of a wider or narrower one.
//
// The transform scale of each system is multiplied, as the layout expects;
// and since this engine sizes particles by their definition rather than by
// the transform, the definition's sizes, speeds and gravity are multiplied
// by the same factor.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/render/Particles.h"

namespace tumbla {

class ParticleSystem;

class UIParticleScale : public Component {
public:
    // The factor for a screen of `width` x `height` pixels.
    static float ScaleFor(float width, float height);

    void Awake() override;
    void Start() override;

private:
    struct Remembered {
        ComponentRef<ParticleSystem> system;
        glm::vec3 scale{1.0f};
        ParticleSystemDef def;
    };
    std::vector<Remembered> systems;
};

}  // namespace tumbla
