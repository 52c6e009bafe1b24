/*
 * Turns contacts with collectors and walls into item removal, replacement, credit and light
 * changes. Passing a collector's trigger recycles the item and makes one of the same kind at the
 * collector's tier, with the same motion; the collector then takes its next tier, lights up and
 * tells the board. A solid contact recycles the item, after which the scoring wall or the collect
 * car adds its own result. Tiers and lights are saved by loading, editing and storing the
 * SceneData snapshot, so a change made between load and store would be overwritten.
 */
#include "game/board/CheckWall.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/BoardDoors.h"
#include "game/board/BoardVisuals.h"
#include "game/board/DropType.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/SceneData.h"
#include "game/board/TNGameSystem.h"
#include "game/core/GameSound.h"

namespace tumbla {

namespace {

constexpr float kPulseHalf = 0.1f;  // seconds up, then as long back
// Marks items made by a collector, which collectors then ignore.
const char* const kPlayerTag = "Player";

}  // namespace

void CheckWall::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    const int type = f.value("curWallType", static_cast<int>(curWallType));
    // A type outside 0-6 falls back to GetScore. The index is not limited here, so code that uses
    // it on the snapshot arrays checks its range first.
    curWallType = type >= CollectCar && type <= Tumbla4 ? static_cast<WallType>(type) : GetScore;
    index = f.value("index", index);
}

SpriteRenderer* CheckWall::NumberSprite() const {
    Transform* c = OwnerTransform().GetChild(0);
    return c ? c->Owner().GetComponent<SpriteRenderer>() : nullptr;
}
SpriteRenderer* CheckWall::BeaconSprite() const {
    Transform* c = OwnerTransform().GetChild(1);
    return c ? c->Owner().GetComponent<SpriteRenderer>() : nullptr;
}
ParticleSystem* CheckWall::Vfx() const {
    Transform* c = OwnerTransform().GetChild(2);
    return c ? c->Owner().GetComponent<ParticleSystem>() : nullptr;
}

void CheckWall::Awake() {
    if (!IsCollector()) return;
    if (Transform* c = OwnerTransform().GetChild(0)) {
        _originTextScale = c->LocalScale();
        _bigTextScale = _originTextScale * 1.2f;
    }
}

void CheckWall::RestartPulse() {
    if (Transform* c = OwnerTransform().GetChild(0)) c->SetLocalScale(_originTextScale);
    pulseTime = 0.0f;
}

void CheckWall::Update() {
    if (pulseTime < 0.0f) return;
    pulseTime += Time::DeltaTime();
    Transform* c = OwnerTransform().GetChild(0);
    if (!c) return;
    if (pulseTime >= 2 * kPulseHalf) {
        c->SetLocalScale(_originTextScale);
        pulseTime = -1.0f;
        return;
    }
    // Rises to 1 at 0.1 s and falls back to 0 at 0.2 s: both 0.05 s and 0.15 s give 0.5, which is
    // 1.1 times the original scale.
    const float u = pulseTime < kPulseHalf ? pulseTime / kPulseHalf : 2.0f - pulseTime / kPulseHalf;
    c->SetLocalScale(_originTextScale + (_bigTextScale - _originTextScale) * u);
}

void CheckWall::SetRewardType(int32_t rewardType) {
    if (rewardType < 0) rewardType = 0;
    SceneData data = SceneData::Load();
    // An index outside the slots skips only the saving; the tier is still kept and shown.
    if (index >= 0 && index < SceneData::SLOTS_COUNT) {
        data.rewardTypes[index] = rewardType;
        SceneData::Store(data);
    }
    exIdx = rewardType;
    if (SpriteRenderer* number = NumberSprite()) {
        board_visuals::SetSprite(number, board_visuals::kLightAtlas, fmt::format("theme01_num{:02d}", rewardType));
        RestartPulse();
    }
}

void CheckWall::SetIsLightOn(bool isOn) {
    SceneData data = SceneData::Load();
    if (index >= 0 && index < SceneData::SLOTS_COUNT) {
        data.lights[index] = isOn;
        SceneData::Store(data);
    }
    isLightOn = isOn;
    ShowLight(isOn);
}

void CheckWall::ShowLight(bool isOn) {
    if (SpriteRenderer* number = NumberSprite()) number->color = isOn ? glm::vec4(1.0f) : glm::vec4(0.5f, 0.5f, 0.5f, 1.0f);
    board_visuals::SetSprite(BeaconSprite(), board_visuals::kLightAtlas, isOn ? "lighthouse01" : "lighthouse02");
}

void CheckWall::RemoveItem(GameObject& item) {
    auto* w = item.GetComponent<DropWiget>();
    if (auto* rb = item.GetComponent<Rigidbody>()) {
        // Motion is cleared before pooling so that it does not carry over into the item's next
        // use.
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
        const bool flat = w && (DropTypeExtension::IsToken(w->dropType) || DropTypeExtension::IsCoin(w->dropType));
        rb->SetConstraints(flat ? BodyConstraints::FreezeRotationY() : BodyConstraints::None());
    }
    ItemCreatArea::Recycle(item);
}

void CheckWall::OnTriggerEnter(ObjectHandle other, const CollisionInfo&) {
    if (!IsCollector()) return;
    GameObject* item = other.Get();
    if (!item || item->tag == kPlayerTag || !item->ActiveInHierarchy()) return;
    auto* w = item->GetComponent<DropWiget>();
    auto* rb = item->GetComponent<Rigidbody>();
    if (!w || !rb || !ItemCreatArea::instance) return;

    RestartPulse();
    board_visuals::PlayEffect(GameSound::LIGHTGAIN);

    // The motion is copied before the item is stopped and recycled, so the replacement can
    // continue along the same path.
    const glm::vec3 velocity = rb->Velocity();
    const glm::vec3 angular = rb->AngularVelocity();
    const glm::vec3 position = rb->Position();
    const glm::quat rotation = rb->Rotation();
    const int32_t dropType = w->dropType;
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetAngularVelocity(glm::vec3(0.0f));
    ItemCreatArea::Recycle(*item);

    const ItemTypeIndex kind = DropTypeExtension::ToItemType(dropType);
    // The tier in force during the pass is used, capped at 6 (an exIdx of 8 makes tier 6). This
    // must come before SetRewardType below, which overwrites exIdx.
    const int32_t tier = std::min(exIdx, 6);
    if (GameObject* made = ItemCreatArea::instance->Creat(kind.itemType, tier, DropSound::Play, position)) {
        made->transform.SetRotation(rotation);
        // Without this tag the new item, created inside the trigger, could be converted again.
        made->tag = kPlayerTag;
        if (auto* madeRb = made->GetComponent<Rigidbody>()) {
            madeRb->SetConstraints(BodyConstraints::None());
            madeRb->SetVelocity(velocity);
            madeRb->SetAngularVelocity(angular);
            madeRb->SetPosition(position);
        }
    }

    if (ParticleSystem* vfx = Vfx()) vfx->Play();
    TNGameSystem* board = TNGameSystem::Instance;
    SetRewardType(board ? board->GetNextTokenAvailable() : 0);
    SetIsLightOn(true);
    // Called last, when this collector's new tier and light are already stored.
    if (board) board->CheckTumbla(index);

    if (kind.itemType == ItemType::Coin) {
        CoinInSceneListener& coins = CoinInSceneListener::instance();
        coins.SetCoinCountInScene(coins.coinCountInScene() - 1);
    }
}

void CheckWall::OnCollisionEnter(ObjectHandle other, const CollisionInfo&) {
    GameObject* item = other.Get();
    if (!item || !item->ActiveInHierarchy()) return;
    auto* w = item->GetComponent<DropWiget>();
    if (!w) return;
    if (IsCollector()) {
        // Converted items may rest against a collector; untagged ones are removed without credit.
        if (item->tag == kPlayerTag) return;
    }
    // Read before the item goes back to its pool.
    const int32_t dropType = w->dropType;
    RemoveItem(*item);
    const bool sounds = !DropTypeExtension::IsFruit(dropType) && dropType < DropTypeMAX;
    if (sounds && curWallType == CollectCar) {
        board_visuals::PlayEffect(fmt::format("sounds/collect{}", curAudioIdx));
        // Steps through clips 0, 1, 2 and back to 0, counted separately for each wall.
        curAudioIdx = (curAudioIdx + 1) % 3;
    } else if (sounds) {
        board_visuals::PlayEffect(GameSound::GETSCORE);
    }
    if (curWallType == GetScore) {
        // The component is used after RemoveItem, so recycling has to keep the object alive.
        w->GetScore();
    } else if (curWallType == CollectCar) {
        BoardCycleDoor::Get().OnCollected();
    }
}

// --- light chase ---------------------------------------------------------------

namespace {

// Both parameters are taken by value so that they live in the coroutine across its waits. The
// walls are weak references, looked up again at each step because one may be gone by then.
Routine LightChase(std::vector<ComponentRef<CheckWall>> walls, std::function<void()> onFinish) {
    auto show = [&walls](size_t k, bool on) {
        if (k < walls.size())
            if (CheckWall* w = walls[k].Get()) w->ShowLight(on);
    };
    co_await WaitSeconds{1.0};
    for (size_t k = 0; k < walls.size(); ++k) show(k, false);
    co_await WaitSeconds{0.15};
    const size_t n = walls.size();
    // Each round sweeps up and back: five walls light as 0-4, then 3-0, nine steps of 0.08 s or
    // about 0.72 s. The n > 0 test also keeps n - 1 below from wrapping round.
    for (int round = 0; round < 2 && n > 0; ++round) {
        for (size_t k = 0; k < n; ++k) {
            show(k, true);
            if (k > 0) show(k - 1, false);
            co_await WaitSeconds{0.08};
        }
        for (size_t k = n - 1; k-- > 0;) {
            show(k, true);
            show(k + 1, false);
            co_await WaitSeconds{0.08};
        }
    }
    co_await WaitSeconds{0.15};
    // The flag is cleared before `onFinish`, so that callback can start another chase.
    CheckWall::EndLightFlicker();
    for (auto& ref : walls)
        if (CheckWall* w = ref.Get()) w->SetIsLightOn(true);
    if (onFinish) onFinish();
}

}  // namespace

void CheckWall::DoLightFlicker(std::vector<CheckWall*> walls, std::function<void()> onFinish) {
    // The first wall must exist because it runs the routine.
    if (_isDoLightFlicker || walls.empty() || !walls[0]) {
        if (onFinish) onFinish();
        return;
    }
    _isDoLightFlicker = true;
    // The lights are saved as off in one store, while the sprites keep their look until the
    // chase's first second has passed.
    SceneData data = SceneData::Load();
    std::vector<ComponentRef<CheckWall>> refs;
    for (CheckWall* w : walls) {
        if (!w) continue;
        w->isLightOn = false;
        if (w->index >= 0 && w->index < SceneData::SLOTS_COUNT) data.lights[w->index] = false;
        refs.push_back(ComponentRef<CheckWall>::From(w));
    }
    SceneData::Store(data);
    walls[0]->StartRoutine(LightChase(std::move(refs), std::move(onFinish)));
}

}  // namespace tumbla
