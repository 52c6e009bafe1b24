/*
 * Looks up sprites by atlas and name, through an installed resolver or else through atlases loaded
 * on demand. Resolver, atlas cache and the record of warnings already logged share one static
 * state, which ResetForTests empties. Get is the entry point and reports misses from either route.
 */
#include "engine/ui/UiSprites.h"

#include <map>
#include <memory>
#include <set>

#include "engine/assets/SpriteAtlas.h"
#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

struct SpriteState {
    UiSprites::Resolver resolver;
    std::map<std::string, std::shared_ptr<SpriteAtlas>, std::less<>> atlases;
    std::set<std::string, std::less<>> reported;
};

SpriteState& State() {
    static SpriteState state;
    return state;
}

SpritePtr DefaultResolve(const std::string& atlas, const std::string& name) {
    SpriteState& s = State();
    auto it = s.atlases.find(atlas);
    if (it == s.atlases.end()) {
        std::string error;
        auto loaded = SpriteAtlas::Load(atlas, &error);
        if (!loaded) {
            // A failed load is not cached, so each later request tries again; only the warning is
            // limited to one per atlas.
            if (s.reported.insert(atlas).second)
                EngineLog::Write(LogSeverity::Warning, "ui: atlas " + atlas + " not loaded: " + error);
            return nullptr;
        }
        it = s.atlases.emplace(atlas, std::move(loaded)).first;
    }
    return it->second->GetSprite(name);
}

}  // namespace

SpritePtr UiSprites::Get(const std::string& atlas, const std::string& name) {
    if (name.empty()) return nullptr;
    SpriteState& s = State();
    SpritePtr sprite = s.resolver ? s.resolver(atlas, name) : DefaultResolve(atlas, name);
    if (!sprite) {
        // Shares the set with the bare atlas keys above, so an atlas that fails to load logs once
        // for itself and once for each distinct sprite asked of it.
        const std::string key = atlas + "|" + name;
        if (s.reported.insert(key).second)
            EngineLog::Write(LogSeverity::Warning, "ui: sprite " + name + " missing from " + atlas);
    }
    return sprite;
}

// Cached atlases and logged warnings survive the switch.
void UiSprites::SetResolver(Resolver resolver) { State().resolver = std::move(resolver); }

void UiSprites::ResetForTests() {
    SpriteState& s = State();
    s.resolver = nullptr;
    s.atlases.clear();
    s.reported.clear();
}

SpriteRef UiSprites::ToRef(const Sprite& sprite) {
    SpriteRef ref;
    ref.image = sprite.texture;
    ref.rect = {float(sprite.rect.x), float(sprite.rect.y), float(sprite.rect.width), float(sprite.rect.height)};
    ref.border = sprite.border;
    return ref;
}

}  // namespace tumbla
