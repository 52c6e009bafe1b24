/*
 * Builds board items from pooled objects and decides where and how tilted they start. Creat
 * handles all families but towers: it schedules the sound, fetches the object, names it after its
 * pool, then settles position and rotation. The name is what Recycle later uses to return the
 * object, so it must not be changed in between. A position of exactly (0, 0, 0) stands for no
 * position given. Fruits and cards then share a short memory of recent places, which keeps a burst
 * of drops apart.
 */
#include "game/board/ItemCreatArea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/base/Random.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/framework/ObjectPoolManager.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropWiget.h"
#include "game/board/FieldUtil.h"
#include "game/foundation/Log.h"
#include "game/core/TimerManager.h"

namespace tumbla {

ItemCreatArea* ItemCreatArea::instance = nullptr;
int ItemCreatArea::dropSoundsStarted = 0;

namespace {

constexpr float kDropSoundDelay = 0.8f;
// Fruit indices 0-12 use template Fruit0, 13-25 Fruit1 and 26-37 Fruit2.
constexpr int kFruitsPerTemplate = 13;
// The points of the fruit and card diagonal: steps -10 up to 9.
constexpr int kFirstPlaceStep = -10;
constexpr int kEndPlaceStep = 10;
// Tokens and coins made on the drop line land a little to either side of
// the asked place and start tipped a little to one side: a flat token
// falling onto a pin's top balances there, tips off slowly and often falls
// asleep on the way; a tipped one meets the pin with its rim and turns off.
constexpr float kDropLineJitter = 0.6f;
constexpr float kDropTiltMinDegrees = 8.0f;
constexpr float kDropTiltMaxDegrees = 20.0f;


}  // namespace

void ItemCreatArea::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    leftNode = context.FindHandle(f.value("leftNode", ""));
    rightNode = context.FindHandle(f.value("rightNode", ""));
    pusherTablePos = board_fields::Vec3(f, "pusherTablePos", pusherTablePos);
    towerPos = board_fields::Vec3(f, "towerPos", towerPos);
    // Cleared first, so reading the fields again replaces the pile instead of adding to it.
    firstPile.clear();
    if (auto it = f.find("firstPile"); it != f.end() && it->is_array()) {
        for (const auto& e : *it) {
            const bool ok = e.is_array() && e.size() == 8 &&
                            std::all_of(e.begin(), e.end(), [](const nlohmann::json& v) { return v.is_number(); });
            if (!ok) {
                Log::W("ItemCreatArea", "a first-pile entry is not [tier, x, y, z, qx, qy, qz, qw]; skipped");
                continue;
            }
            // The field stores w last but glm's constructor takes it first, hence e[7] in front.
            const glm::quat q(e[7].get<float>(), e[4].get<float>(), e[5].get<float>(), e[6].get<float>());
            // An all-zero quaternion cannot be normalized, so it becomes no rotation.
            firstPile.push_back({e[0].get<int32_t>(), {e[1].get<float>(), e[2].get<float>(), e[3].get<float>()},
                                 glm::length(q) > 0.0f ? glm::normalize(q) : glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
        }
    }
}

int ItemCreatArea::CreatFirstPile() {
    int made = 0;
    for (const PileItem& item : firstPile) {
        GameObject* obj = Creat(ItemType::Token, item.tier, DropSound::Silent, item.pos);
        if (!obj) continue;
        // Set after Creat, which writes a rotation of its own and may have tipped the token.
        obj->transform.SetLocalRotation(item.rot);
        ++made;
    }
    return made;
}

void ItemCreatArea::Awake() { instance = this; }

void ItemCreatArea::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Tower numbering starts at 1 in the names: index 0 is "tower1". A family outside the switch gives
// an empty name.
std::string ItemCreatArea::PoolName(ItemType type, int32_t index) {
    switch (type) {
        case ItemType::Token: return fmt::format("Token{}", index);
        case ItemType::Coin: return fmt::format("Coin{}", index);
        case ItemType::Fruit: return fmt::format("Fruit{}", index / kFruitsPerTemplate);
        case ItemType::AmazonCard: return "AmazonCard";
        case ItemType::Tower: return fmt::format("tower{}", index + 1);
    }
    return {};
}

// The path is the family's folder plus the pool name, so fruit 20 loads "common/fruit/Fruit1".
std::string ItemCreatArea::ResourcePath(ItemType type, int32_t index) {
    const std::string name = PoolName(type, index);
    switch (type) {
        case ItemType::Token: return "common/token/" + name;
        case ItemType::Coin: return "common/coin/" + name;
        case ItemType::Fruit: return "common/fruit/" + name;
        case ItemType::AmazonCard: return "common/amazoncard/" + name;
        case ItemType::Tower: return "common/tower/" + name;
    }
    return {};
}

void ItemCreatArea::Recycle(GameObject& item) { ObjectPoolManager::RecycleObj(item.name, &item); }

GameObject* ItemCreatArea::Creat(ItemType type, int32_t index, DropSound sound, glm::vec3 pos) {
    if (type == ItemType::Tower) return nullptr;
    // Fruit indices run from 0 to 37; one outside that range is made as fruit 0.
    if (type == ItemType::Fruit && (index < 0 || index > Fruit37 - Fruit0)) index = 0;
    if (sound == DropSound::Play) {
        // Keyed by the real time of the drop; the sequence number keeps two
        // drops of one frame (a collector pass and a tap) from replacing each other.
        ++dropSoundsStarted;
        const std::string key = fmt::format("{:.4f}#{}", Time::RealtimeSinceStartup(), dropSoundsStarted);
        // The upper bound is exclusive, so the sounds are drop0 to drop3. The variant is drawn now
        // and captured, and the timer fires once after the delay.
        const int variant = EngineRandom::Range(0, 4);
        TimerManager::Start(
            key,
            [variant] {
                BoardSoundDoor::Get().PlayEffect(fmt::format("sounds/drop{}", variant));
            },
            kDropSoundDelay, 0.0f, 1);
    }
    const std::string poolName = PoolName(type, index);
    GameObject* obj = ObjectPoolManager::CreateObj(ResourcePath(type, index), poolName);
    if (!obj) return nullptr;
    obj->name = poolName;
    if (type == ItemType::Fruit) {
        // Many fruits share one template, and a pooled object may have been another fruit before,
        // so the kind is written each time: index 20 gets dropType 34.
        if (auto* w = obj->GetComponent<DropWiget>()) w->dropType = Fruit0 + index;
    }
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // Tested before the default place is filled in below, so only a position the caller gave is
    // shifted and tipped. A token dropped at its default place falls flat, although it lies on the
    // same line.
    if ((type == ItemType::Token || type == ItemType::Coin) && pos != glm::vec3(0.0f) && OnDropLine(pos)) {
        pos.x += EngineRandom::Range(-kDropLineJitter, kDropLineJitter);
        // Draws 8 to 20 degrees, then a side: 12 degrees becomes -12 when the second draw is 0.
        const float tilt = EngineRandom::Range(kDropTiltMinDegrees, kDropTiltMaxDegrees) *
                           (EngineRandom::Range(0, 2) == 0 ? -1.0f : 1.0f);
        rotation = glm::angleAxis(glm::radians(tilt), glm::vec3(0.0f, 0.0f, 1.0f));
    }
    if (pos == glm::vec3(0.0f)) {
        if (type == ItemType::AmazonCard || type == ItemType::Fruit) {
            const float r = static_cast<float>(TableDropStep());
            // With the default pusherTablePos (0, 40, 52), step -3 gives (-3, 37, 49).
            pos = pusherTablePos + glm::vec3(r);
        } else {
            GameObject* left = leftNode.Get();
            GameObject* right = rightNode.Get();
            // Height and depth come from the left node alone; the right one only bounds x. Without
            // a right node the item appears at the left node, and without a left node that end is
            // the origin.
            const glm::vec3 l = left ? left->transform.Position() : glm::vec3(0.0f);
            const glm::vec3 r = right ? right->transform.Position() : l;
            pos = {EngineRandom::Range(l.x, r.x), l.y, l.z};
        }
    }
    obj->transform.SetPosition(pos);
    // Written for every item, tipped or not, because a pooled object can still carry the rotation
    // it had when recycled.
    obj->transform.SetLocalRotation(rotation);
    obj->tag = "Untagged";
    return obj;
}

// Compares height and depth with the left node, within 0.01, and ignores x, so points beyond
// either node count too. Without a left node nothing is on the line.
bool ItemCreatArea::OnDropLine(glm::vec3 pos) const {
    GameObject* left = leftNode.Get();
    if (!left) return false;
    const glm::vec3 l = left->transform.Position();
    return std::abs(pos.y - l.y) < 0.01f && std::abs(pos.z - l.z) < 0.01f;
}

int ItemCreatArea::TableDropStep() {
    const double now = Time::GameTime();
    // Drops places a second old or more, and also those dated later than now, which would
    // otherwise linger if the game clock were set back.
    std::erase_if(recentPlaces, [now](const UsedPlace& u) { return now - u.time >= kPlaceMemorySeconds || u.time > now; });
    // Any point at least kPlaceSpacing from every recent one; when a burst
    // has taken them all, the points farthest from their neighbours.
    std::vector<int> best;
    int bestRoom = -1;
    for (int step = kFirstPlaceStep; step < kEndPlaceStep; ++step) {
        // Room is capped at kPlaceSpacing, so all points far enough away tie and are equally
        // likely. With only step 0 taken, -10 to -4 and 4 to 9 tie at room 4, leaving 13 choices.
        int room = kPlaceSpacing;
        for (const UsedPlace& u : recentPlaces) room = std::min(room, std::abs(step - u.step));
        if (room > bestRoom) {
            best.clear();
            bestRoom = room;
        }
        if (room == bestRoom) best.push_back(step);
    }
    // The list is never empty here: bestRoom starts at -1 and room is at least 0, so the first
    // step always enters it.
    const int step = best[static_cast<size_t>(EngineRandom::Range(0, static_cast<int>(best.size())))];
    // The chosen step is remembered even when it was closer than the spacing, so the next call in
    // the burst avoids it as well.
    recentPlaces.push_back({step, now});
    return step;
}

GameObject* ItemCreatArea::CreatTower(int32_t index, glm::vec3) {
    GameObject* obj = ObjectPoolManager::CreateObj(ResourcePath(ItemType::Tower, index), PoolName(ItemType::Tower, index));
    if (!obj) return nullptr;
    // Named after its pool like the other items, so Recycle can return it.
    obj->name = PoolName(ItemType::Tower, index);
    obj->transform.SetPosition(towerPos);
    obj->SetActive(true);
    return obj;
}

ItemCreatArea::~ItemCreatArea() {
    if (instance == this) instance = nullptr;
}

}  // namespace tumbla
