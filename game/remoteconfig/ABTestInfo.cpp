/*
 * Gives each listed A/B test a group number drawn at random on first use and kept in the
 * preferences, so later runs read the same number back. A lookup asks the online configuration
 * first and falls back to this stored group. The drawn groups also sit in a process-wide map, so
 * the preferences are read once until a reset.
 */
#include "game/remoteconfig/ABTestInfo.h"

#include <optional>
#include <string>

#include "engine/base/DateTime.h"
#include "engine/base/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/remoteconfig/OnlineGameConfig.h"

namespace tumbla {
namespace {

// Empty until the first call of cache(), which uses that to tell whether the groups still have to
// be read or drawn.
std::optional<std::map<ABTestType, ABTestState>>& Cache() {
    static std::optional<std::map<ABTestType, ABTestState>> cache;
    return cache;
}

}  // namespace

const std::map<ABTestType, int32_t>& ABTestInfo::abMaxRange() {
    static const std::map<ABTestType, int32_t> range{{ABTestType::AB_PHYSICAL_AD_LIMIT, 2},
                                                     {ABTestType::AB_BALLOON, 2}};
    return range;
}

const std::map<ABTestType, ABTestState>& ABTestInfo::cache() {
    if (!Cache()) {
        // The groups' own generator, seeded by the milliseconds of the time:
        // reseeding the shared one here would make every later draw of the
        // game one of a thousand sequences, and scripted runs unrepeatable.
        SeededRandom draw(static_cast<int32_t>(DateTime::UtcNow().ToUnixMilliseconds() % 1000));
        std::map<ABTestType, ABTestState> groups;
        for (const auto& [type, count] : abMaxRange()) {
            const std::string key(ABTestTypeName(type));
            int32_t group = 0;
            if (PlayerPrefs::HasKey(key)) {
                group = PlayerPrefs::GetInt(key);
            } else {
                // The upper bound is exclusive: with 2 groups this is Next(1, 3), giving 1 or 2. 0
                // stays out.
                group = draw.Next(1, count + 1);
                PlayerPrefs::SetInt(key, group);
                PlayerPrefs::Save();
            }
            groups[type] = static_cast<ABTestState>(group);
        }
        Cache() = std::move(groups);
    }
    return *Cache();
}

ABTestState ABTestInfo::GetABTestState(ABTestType type) {
    const auto& config = OnlineGameConfig::config();
    if (config) {
        const ABTestState remote = config->ab_test.GetState(type);
        // Random in the configuration means no override, so the lookup goes on to the player's own
        // group.
        if (remote != ABTestState::Random) return remote;
    }
    const auto& groups = cache();
    auto it = groups.find(type);
    // A test without an entry in abMaxRange has no drawn group and reports Random.
    return it == groups.end() ? ABTestState::Random : it->second;
}

void ABTestInfo::ResetForTests() { Cache().reset(); }

}  // namespace tumbla
