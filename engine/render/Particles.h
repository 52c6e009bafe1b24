#pragma once
// CPU particle simulation with the few behaviours the game's effects use:
// bursts at set times, continuous emission, a particle cap, play/stop/clear,
// lifetime, start speed in a cone, gravity and colour/size over life.
// Seeded: the same def, seed and step sequence give the same particles.

#include <cstdint>
#include <random>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace tumbla {

struct ParticleBurst {
    float time = 0.0f;  // seconds after Play()
    int count = 10;
};

struct ParticleSystemDef {
    float duration = 1.0f;  // one emission cycle, seconds
    bool looping = false;
    float lifetime = 1.0f;        // seconds
    float lifetimeRandom = 0.0f;  // +- seconds
    float speed = 5.0f;           // world units per second
    float speedRandom = 0.0f;     // +- units per second
    float coneAngle = 25.0f;      // degrees around `direction`; 180 = every direction
    glm::vec3 direction{0.0f, 1.0f, 0.0f};
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  // acceleration, units per second squared
    float startSize = 0.3f;
    float endSize = 0.3f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float emissionRate = 0.0f;  // particles per second; 0 = bursts only
    std::vector<ParticleBurst> bursts;
    int maxParticles = 200;
    std::uint32_t seed = 1;
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.3f;
    glm::vec4 color{1.0f};
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleSystemDef def);

    void Play();   // restarts the cycle; live particles stay
    void Stop();   // no new particles; live ones finish
    void Clear();  // removes every live particle
    // Emits `count` particles now, respecting the cap.
    void Emit(int count);

    // Advances by `dt` seconds with the emitter at `origin` (world).
    void Update(float dt, glm::vec3 origin);

    const std::vector<Particle>& Particles() const { return particles; }
    bool IsPlaying() const { return playing; }
    // Playing or with particles still alive.
    bool IsAlive() const { return playing || !particles.empty(); }
    const ParticleSystemDef& Def() const { return def; }

private:
    void Spawn(glm::vec3 origin);

    ParticleSystemDef def;
    std::vector<Particle> particles;
    std::mt19937 rng;
    bool playing = false;
    float time = 0.0f;
    float emitDebt = 0.0f;
    int pendingEmit = 0;
    size_t nextBurst = 0;
};

}  // namespace tumbla
