#pragma once
// A particle effect at the owner's position (registered as
// "ParticleSystem"), simulated on the CPU by the render module's
// ParticleEmitter in Update with the scaled frame time.
//
// Fields (defaults as in ParticleSystemDef): "duration", "looping",
// "lifetime", "lifetimeRandom", "speed", "speedRandom", "coneAngle",
// "direction", "gravity", "startSize", "endSize", "startColor", "endColor",
// "emissionRate", "bursts": [{"time": s, "count": n}], "maxParticles",
// "seed", "playOnAwake" (default true), "blend": "alpha" | "additive",
// "atlas" + "sprite" or "texture" (empty: a soft dot).

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Particles.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class ParticleSystem : public Component {
public:
    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    ParticleSystemDef def;
    bool playOnAwake = true;
    BlendMode blend = BlendMode::Alpha;
    SpriteRef sprite;

    void Play();
    void Stop();
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return emitter && emitter->IsPlaying(); }
    bool IsAlive() const { return emitter && emitter->IsAlive(); }
    int ParticleCount() const { return emitter ? static_cast<int>(emitter->Particles().size()) : 0; }
    const std::vector<Particle>& Particles() const;

    void Awake() override;
    void Update() override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

private:
    ParticleEmitter& Emitter();
    std::unique_ptr<ParticleEmitter> emitter;  // built from `def` on first use
};

}  // namespace tumbla
