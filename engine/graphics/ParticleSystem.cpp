/*
 * Wraps a ParticleEmitter as a scene component. The settings live in def, and the emitter is built
 * from them only when Play or Emit first needs it. Update then advances it each frame at the
 * owner's position. Reading new fields discards the emitter, so the next use starts from the new
 * settings.
 */
#include "engine/graphics/ParticleSystem.h"

#include <string>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/GraphicsAssets.h"

namespace tumbla {

// The emitter is left out on purpose: a copy shares no running particles and builds its own
// emitter when first played.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Component(other), def(other.def), playOnAwake(other.playOnAwake), blend(other.blend), sprite(other.sprite) {}

ParticleEmitter& ParticleSystem::Emitter() {
    if (!emitter) emitter = std::make_unique<ParticleEmitter>(def);
    return *emitter;
}

const std::vector<Particle>& ParticleSystem::Particles() const {
    // A static empty list gives the returned reference something lasting to point at while there
    // is no emitter.
    static const std::vector<Particle> none;
    return emitter ? emitter->Particles() : none;
}

void ParticleSystem::Play() {
    Emitter().Play();
}
void ParticleSystem::Stop() {
    // Stopping or clearing does not create an emitter, as there would be nothing to stop.
    if (emitter) emitter->Stop();
}
void ParticleSystem::Clear() {
    if (emitter) emitter->Clear();
}
void ParticleSystem::Emit(int count) {
    Emitter().Emit(count);
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (emitter) emitter->Update(Time::DeltaTime(), OwnerTransform().Position());
}

void ParticleSystem::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    constexpr std::string_view what = "ParticleSystem";
    fields::ReadFloat(f, "duration", def.duration, what);
    fields::ReadBool(f, "looping", def.looping, what);
    fields::ReadFloat(f, "lifetime", def.lifetime, what);
    fields::ReadFloat(f, "lifetimeRandom", def.lifetimeRandom, what);
    fields::ReadFloat(f, "speed", def.speed, what);
    fields::ReadFloat(f, "speedRandom", def.speedRandom, what);
    fields::ReadFloat(f, "coneAngle", def.coneAngle, what);
    fields::ReadVec3(f, "direction", def.direction, what);
    fields::ReadVec3(f, "gravity", def.gravity, what);
    fields::ReadFloat(f, "startSize", def.startSize, what);
    fields::ReadFloat(f, "endSize", def.endSize, what);
    fields::ReadColor(f, "startColor", def.startColor, what);
    fields::ReadColor(f, "endColor", def.endColor, what);
    fields::ReadFloat(f, "emissionRate", def.emissionRate, what);
    fields::ReadInt(f, "maxParticles", def.maxParticles, what);
    // ReadInt works on int, so the unsigned seed goes through one and back; -1 ends up as
    // 4294967295.
    int seed = static_cast<int>(def.seed);
    fields::ReadInt(f, "seed", seed, what);
    def.seed = static_cast<std::uint32_t>(seed);
    if (auto it = f.find("bursts"); it != f.end()) {
        if (it->is_array()) {
            // A list replaces the earlier bursts entirely, and an empty one removes them.
            def.bursts.clear();
            for (const nlohmann::json& b : *it) {
                // Starts fresh for each entry, so a field left out takes ParticleBurst's default,
                // not the previous entry's value.
                ParticleBurst burst;
                fields::ReadFloat(b, "time", burst.time, what);
                fields::ReadInt(b, "count", burst.count, what);
                def.bursts.push_back(burst);
            }
        } else {
            EngineLog::Write(LogSeverity::Warning, "[graphics] ParticleSystem: \"bursts\" is not a list");
        }
    }
    // A negative limit becomes 0.
    if (def.maxParticles < 0) def.maxParticles = 0;
    fields::ReadBool(f, "playOnAwake", playOnAwake, what);
    std::string blendName = "alpha";
    fields::ReadString(f, "blend", blendName, what);
    // Any text other than "additive" means alpha blending, without a warning.
    blend = blendName == "additive" ? BlendMode::Additive : BlendMode::Alpha;
    std::string atlas, name, texture;
    fields::ReadString(f, "atlas", atlas, what);
    fields::ReadString(f, "sprite", name, what);
    fields::ReadString(f, "texture", texture, what);
    if (!atlas.empty() && !name.empty()) {
        // If the sprite is not found, the current picture stays and "texture" is not tried.
        if (SpritePtr s = GraphicsAssets::FindSprite(atlas, name)) sprite = ToSpriteRef(*s);
    } else if (!texture.empty()) {
        // Only the image changes; the rect and border keep their values.
        sprite.image = GraphicsAssets::Texture(texture);
    }
    // Live particles go with it, and nothing is emitted until Play, Emit or Awake builds another.
    emitter.reset();  // rebuilt from the new def
}

}  // namespace tumbla
