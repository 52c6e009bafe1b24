/*
 * Steps particle emitters through chosen time intervals and checks the particle counts, ages,
 * colours and velocities that result. Each test fills in a definition, calls Play and then
 * advances the emitter with Update, so results depend on the sum of the steps and not on a real
 * clock. Most expectations can be worked out by hand from the burst times, lifetime and duration.
 */
#include "engine/render/Particles.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace tumbla {
namespace {

// The two bursts ask for 60 particles against a cap of 50. Speed is zero, which leaves gravity as
// the sole cause of motion.
ParticleSystemDef BurstDef() {
    ParticleSystemDef def;
    def.bursts = {{0.0f, 30}, {0.5f, 30}};
    def.maxParticles = 50;
    def.lifetime = 1.0f;
    def.duration = 1.0f;
    def.gravity = {0, -10, 0};
    def.speed = 0.0f;
    def.startColor = {1, 1, 1, 1};
    def.endColor = {1, 0, 0, 0};
    return def;
}

TEST(ParticleEmitter, BurstsFireOnTimeAndTheCapHolds) {
    ParticleEmitter e(BurstDef());
    e.Play();
    e.Update(0.1f, {0, 0, 0});
    EXPECT_EQ(e.Particles().size(), 30u);
    e.Update(0.3f, {0, 0, 0});
    EXPECT_EQ(e.Particles().size(), 30u);
    e.Update(0.2f, {0, 0, 0});  // crosses 0.5 s: second burst, capped at 50
    EXPECT_EQ(e.Particles().size(), 50u);
    // At 0.61 s no particle has reached its 1 s lifetime, so no slot is free and the extra ten
    // must not appear.
    e.Emit(10);
    e.Update(0.01f, {0, 0, 0});
    EXPECT_EQ(e.Particles().size(), 50u);
}

TEST(ParticleEmitter, ParticlesAgeFallAndFadeThenDie) {
    ParticleEmitter e(BurstDef());
    e.Play();
    // A zero-length step still fires the burst due at time 0, so its particles enter the loop
    // below with age 0.
    e.Update(0.0f, {0, 5, 0});
    ASSERT_EQ(e.Particles().size(), 30u);
    for (int i = 0; i < 25; ++i) e.Update(0.02f, {0, 5, 0});  // 0.5 s; second burst adds 20
    const Particle& p = e.Particles().front();
    EXPECT_NEAR(p.age, 0.5f, 1e-4f);
    EXPECT_LT(p.position.y, 5.0f - 1.0f);  // about 1.25 below after 0.5 s at g = 10
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-3f);
    // Another 1.2 s brings the clock to 1.7 s, past the 1.5 s at which the second burst's
    // particles expire.
    for (int i = 0; i < 60; ++i) e.Update(0.02f, {0, 5, 0});
    EXPECT_TRUE(e.Particles().empty());
    EXPECT_FALSE(e.IsAlive());  // not looping: stopped after its duration
}

TEST(ParticleEmitter, ClearStopAndLoopingBehave) {
    ParticleSystemDef def = BurstDef();
    def.looping = true;
    def.bursts = {{0.0f, 5}};
    ParticleEmitter e(def);
    e.Play();
    e.Update(0.1f, {});
    EXPECT_EQ(e.Particles().size(), 5u);
    // Clear removes the live particles but leaves the emitter playing, as the next burst shows.
    e.Clear();
    EXPECT_TRUE(e.Particles().empty());
    e.Update(1.0f, {});  // wraps into the next cycle: the burst fires again
    EXPECT_EQ(e.Particles().size(), 5u);
    e.Stop();
    e.Update(2.5f, {});
    EXPECT_TRUE(e.Particles().empty());
    EXPECT_FALSE(e.IsAlive());
}

TEST(ParticleEmitter, SameSeedGivesSameParticlesAndConeLimitsDirections) {
    ParticleSystemDef def;
    def.bursts = {{0.0f, 40}};
    def.speed = 5.0f;
    def.speedRandom = 2.0f;
    def.coneAngle = 20.0f;
    // Without gravity the velocity stays as it was at spawn, so speed can be checked against 5
    // plus or minus 2.
    def.gravity = {0, 0, 0};
    def.seed = 99;
    ParticleEmitter a(def), b(def);
    a.Play();
    b.Play();
    a.Update(0.1f, {});
    b.Update(0.1f, {});
    ASSERT_EQ(a.Particles().size(), b.Particles().size());
    for (size_t i = 0; i < a.Particles().size(); ++i) {
        EXPECT_EQ(a.Particles()[i].velocity, b.Particles()[i].velocity);
        glm::vec3 v = a.Particles()[i].velocity;
        float speed = glm::length(v);
        EXPECT_GE(speed, 3.0f - 1e-4f);
        EXPECT_LE(speed, 7.0f + 1e-4f);
        // The ratio is the cosine of the angle to the +y axis; within 20 degrees it is at least
        // about 0.94.
        EXPECT_GE(v.y / speed, std::cos(glm::radians(20.0f)) - 1e-4f);
    }
}

TEST(ParticleEmitter, ContinuousEmissionFollowsTheRate) {
    ParticleSystemDef def;
    def.emissionRate = 30.0f;
    def.duration = 10.0f;
    def.lifetime = 5.0f;
    def.maxParticles = 1000;
    ParticleEmitter e(def);
    e.Play();
    // Each step is worth half a particle, so the emitter has to carry the fraction over; rounding
    // down per step would emit nothing.
    for (int i = 0; i < 60; ++i) e.Update(1.0f / 60.0f, {});
    EXPECT_NEAR(static_cast<int>(e.Particles().size()), 30, 1);
}

}  // namespace
}  // namespace tumbla
