/*
 * Simulates one particle emitter on the CPU. Update first ages and moves the live particles, then
 * advances the emission clock to count what bursts, the continuous rate and Emit requests owe, and
 * finally spawns that many at the origin. Expired particles therefore free their places under the
 * cap before new ones are added, and a new particle first moves on the following Update. Random
 * numbers are drawn only while spawning, in a fixed order, which keeps runs repeatable.
 */
#include "engine/render/Particles.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

namespace tumbla {

// `def` is declared before `rng`, so the seed is already in place when the generator is built.
// Bursts are sorted because Update walks them with a cursor that only moves forward within a
// cycle.
ParticleEmitter::ParticleEmitter(ParticleSystemDef d) : def(std::move(d)), rng(def.seed) {
    std::sort(def.bursts.begin(), def.bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    def.maxParticles = std::max(0, def.maxParticles);
    particles.reserve(static_cast<size_t>(def.maxParticles));
}

void ParticleEmitter::Play() {
    playing = true;
    time = 0.0f;
    emitDebt = 0.0f;
    nextBurst = 0;
}

void ParticleEmitter::Stop() {
    playing = false;
}

void ParticleEmitter::Clear() {
    particles.clear();
    // Requests from Emit that have not been spawned yet are dropped as well.
    pendingEmit = 0;
}

void ParticleEmitter::Emit(int count) {
    pendingEmit += std::max(0, count);
}

void ParticleEmitter::Spawn(glm::vec3 origin) {
    if (static_cast<int>(particles.size()) >= def.maxParticles) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Uniform direction inside a cone around def.direction.
    glm::vec3 axis = glm::length(def.direction) > 0.0f ? glm::normalize(def.direction) : glm::vec3(0, 1, 0);
    float cosMax = std::cos(glm::radians(std::clamp(def.coneAngle, 0.0f, 180.0f)));
    // Drawing z evenly between cos(angle) and 1 spreads directions evenly over the cone's cap;
    // drawing the angle evenly would crowd them around the axis.
    float z = 1.0f - unit(rng) * (1.0f - cosMax);
    float phi = unit(rng) * glm::two_pi<float>();
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    // The helper must not be parallel to the axis, or the cross product below would be zero and
    // could not be normalised.
    glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 u = glm::normalize(glm::cross(helper, axis));
    glm::vec3 v = glm::cross(axis, u);
    glm::vec3 dir = axis * z + u * (r * std::cos(phi)) + v * (r * std::sin(phi));

    Particle p;
    p.position = origin;
    p.velocity = dir * (def.speed + (unit(rng) * 2.0f - 1.0f) * def.speedRandom);
    // The lower limit keeps age / lifetime in Update from dividing by zero.
    p.lifetime = std::max(0.01f, def.lifetime + (unit(rng) * 2.0f - 1.0f) * def.lifetimeRandom);
    p.size = def.startSize;
    p.color = def.startColor;
    particles.push_back(p);
}

void ParticleEmitter::Update(float dt, glm::vec3 origin) {
    dt = std::max(0.0f, dt);
    // Age and move the live particles, dropping the dead in place.
    size_t alive = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle p = particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += def.gravity * dt;
        p.position += p.velocity * dt;
        float t = p.age / p.lifetime;
        p.color = def.startColor + (def.endColor - def.startColor) * t;
        p.size = def.startSize + (def.endSize - def.startSize) * t;
        particles[alive++] = p;
    }
    particles.resize(alive);

    // Emit requests are honoured even when the emitter is stopped, since they bypass the cycle
    // loop.
    int toSpawn = pendingEmit;
    pendingEmit = 0;
    // Walk the cycle in pieces that end at its boundary, so bursts early in
    // the next cycle fire even when one step crosses the wrap.
    float remaining = dt;
    const float duration = std::max(def.duration, 1e-3f);
    // The limit of 64 pieces bounds the work when a long step meets a very short cycle; time left
    // over is discarded.
    for (int guard = 0; playing && guard < 64; ++guard) {
        float step = std::min(remaining, std::max(0.0f, duration - time));
        time += step;
        remaining -= step;
        while (nextBurst < def.bursts.size() && def.bursts[nextBurst].time <= time) {
            toSpawn += def.bursts[nextBurst].count;
            ++nextBurst;
        }
        if (def.emissionRate > 0.0f) {
            // The fraction is carried over: 30 per second over 0.05 s owes 1.5, so one spawns now
            // and 0.5 waits for the next step.
            emitDebt += def.emissionRate * step;
            int whole = static_cast<int>(emitDebt);
            emitDebt -= static_cast<float>(whole);
            toSpawn += whole;
        }
        if (time >= duration) {
            if (!def.looping) {
                playing = false;
                break;
            }
            time = 0.0f;
            nextBurst = 0;
            // Bursts at time 0 fire at the wrap itself, even if no time remains in this step.
            while (nextBurst < def.bursts.size() && def.bursts[nextBurst].time <= 0.0f) {
                toSpawn += def.bursts[nextBurst].count;
                ++nextBurst;
            }
        }
        if (remaining <= 0.0f) break;
    }
    for (int i = 0; i < toSpawn; ++i) Spawn(origin);
}

}  // namespace tumbla
