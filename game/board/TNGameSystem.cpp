#include "game/board/TNGameSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Selectable.h"
#include "game/board/BoardHooks.h"
#include "game/board/BoardParts.h"
#include "game/board/BoardVisuals.h"
#include "game/board/CheckWall.h"
#include "game/board/DropWiget.h"
#include "game/board/FieldUtil.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/SceneData.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"

namespace tumbla {

TNGameSystem* TNGameSystem::Instance = nullptr;

namespace {

constexpr int kFirstTowerIndex = 10;
const glm::vec3 kFirstTowerPos{8.0f, -26.3f, 34.1f};
constexpr int32_t kSceneStateDay = 0;
constexpr int32_t kSceneStateNight = 1;

bool Hook(const std::function<bool()>& h) { return h && h(); }

template <class T>
T* ComponentOf(ObjectHandle h) {
    GameObject* o = h.Get();
    return o ? o->GetComponent<T>() : nullptr;
}

GameObject* ChildOf(ObjectHandle h, int i) {
    GameObject* o = h.Get();
    Transform* c = o ? o->transform.GetChild(i) : nullptr;
    return c ? &c->Owner() : nullptr;
}

void SetActive(GameObject* o, bool active) {
    if (o && o->ActiveSelf() != active) o->SetActive(active);
}

}  // namespace

void TNGameSystem::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    spwanPos = board_fields::Vec3(f, "spwanPos", spwanPos);
    spwanPosX = board_fields::Vec2(f, "spwanPosX", spwanPosX);
    factor = f.value("factor", factor);
    dir = board_fields::Vec3(f, "dir", dir);
    auto path = [&](const char* key) { return context.FindHandle(f.value(key, "")); };
    savedSpwanPoint = path("savedSpwanPoint");
    baffles = path("baffles");
    pinRoot = path("pinRoot");
    wallAni = path("wallAni");
    btnLuckyEnergy = path("btnLuckyEnergy");
    btnFreeTime = path("btnFreeTime");
    jar_left = path("jar_left");
    jar_right = path("jar_right");
    fireworkEffect = path("fireworkEffect");
    whale = path("whale");
    slots = path("slots");
    if (auto it = f.find("collecters"); it != f.end() && it->is_array()) {
        for (const auto& p : *it) collecters.push_back(context.FindComponent<CheckWall>(p.get<std::string>()));
    }
    if (auto it = f.find("moonSpts"); it != f.end() && it->is_array()) {
        for (const auto& p : *it) moonSpts.push_back(context.FindHandle(p.get<std::string>()));
    }
}

void TNGameSystem::Awake() { Instance = this; }

void TNGameSystem::OnDestroy() {
    EventCenter::RemoveListener(EventID::ON_SAVEDCOIN, NotificationDelegate::Bind(this, &TNGameSystem::SavedCoin_Changed));
    EventCenter::RemoveListener(EventID::LuckyEnergyChanged,
                                NotificationDelegate::Bind(this, &TNGameSystem::LuckyEnergyChanged));
    TimerManager::Stop("DelayActive");
    if (Instance == this) Instance = nullptr;
}

void TNGameSystem::ResetForTests() { Instance = nullptr; }

std::vector<CheckWall*> TNGameSystem::Collectors() const {
    std::vector<CheckWall*> out;
    for (const auto& ref : collecters)
        if (CheckWall* w = ref.Get()) out.push_back(w);
    return out;
}

void TNGameSystem::Start() {
    BoardHooks& startHooks = BoardHooks::Current();
    CallHook(startHooks.startBoardMusic);
    CallHook(startHooks.startLocalNotifications);
    if (GameObject* p = savedSpwanPoint.Get()) savedSpwanPosVec = p->transform.Position();
    SavedCoin_Changed({});
    if (PlayerPrefs::GetInt("isFirstSetup", 0) != 0) {
        RestoreSceneData();
    } else {
        if (ItemCreatArea::instance) {
            if (GameObject* tower = ItemCreatArea::instance->CreatTower(kFirstTowerIndex))
                tower->transform.SetPosition(kFirstTowerPos);
        }
        PlayerPrefs::SetInt("isFirstSetup", 1);
        CallHook(BoardHooks::Current().changeSceneState, kSceneStateDay, 0, false);
        // The collectors still show "not chosen": give them their first tiers.
        if (SceneData::Load().rewardTypes[0] == -1) {
            int i = 0;
            for (CheckWall* w : Collectors()) {
                w->index = i++;
                w->SetIsLightOn(false);
                w->SetRewardType(GetNextCoinAvailable());
            }
        }
    }
    EventCenter::AddListener(EventID::ON_SAVEDCOIN, NotificationDelegate::Bind(this, &TNGameSystem::SavedCoin_Changed));
    EventCenter::AddListener(EventID::LuckyEnergyChanged, NotificationDelegate::Bind(this, &TNGameSystem::LuckyEnergyChanged));
    RaiseBaffle(true);
    if (GameObject* button = btnLuckyEnergy.Get(); button && button->GetComponent<Button>()) {
        Util::AddClick(*button, [](GameObject&) {
            if (TNGameSystem::Instance) TNGameSystem::Instance->OnLuckyEnergyClick();
        });
    }
    CallHook(BoardHooks::Current().initLuckyEnergyTimer);
    LuckyEnergyChanged({});
}

std::string TNGameSystem::LuckyEnergyPanelName() {
    BoardHooks& hooks = BoardHooks::Current();
    const bool full = HookOr(hooks.luckyPower, 0) >= 100 || HookOr(hooks.crazyNightTimes, 0) == 4;
    return full ? UI::UI_CRAZYNIGHT_PANEL : UI::UI_LUCKYENERGY_PANEL;
}

void TNGameSystem::OnLuckyEnergyClick() { CallHook(BoardHooks::Current().showPanel, LuckyEnergyPanelName()); }

// --- drops ------------------------------------------------------------------------

void TNGameSystem::Update() {
    TapHandling();
    UpdatePins();
    UpdateBaffles();
}

void TNGameSystem::TapHandling() {
    const double now = Time::RealtimeSinceStartup();
    if (time >= 0.0 && now - time < kDropInterval) return;
    if (!Input::GetMouseButton(0)) return;
    BoardHooks& hooks = BoardHooks::Current();
    if (hooks.isPointerOverUi) {
        for (int id = 0; id < 5; ++id)
            if (hooks.isPointerOverUi(id)) return;
    }
    time = now;
    if (!Hook(hooks.isFreeTimeRunning) && UserData::PhysicalCount() == 0) {
        const bool video = UserData::GetTokenByVideoCount() > 0;
        const char* panel = Hook(hooks.shouldShowOfferwall) ? (video ? "UIFreePhysicalPanel" : "UICountOfferwallPanel")
                                                            : (video ? "UIPhysicalPanel" : "UICountPanel");
        CallHook(hooks.showPanel, std::string(panel));
        return;
    }
    Spwan(Input::MousePosition());
}

glm::vec3 TNGameSystem::DropPoint(glm::vec2 inputPos) const {
    glm::vec3 p = spwanPos;
    if (SceneCamera* cam = SceneCamera::Main()) {
        const glm::vec3 world = cam->ScreenToWorldPoint(glm::vec3(inputPos, factor));
        p.x = world.x;
    }
    p.x = std::clamp(p.x, spwanPosX.x, spwanPosX.y);
    return p;
}

void TNGameSystem::Spwan(glm::vec2 inputPos) {
    UserData::PhysicalConsume();
    ++dropCount;
    spwanPos = DropPoint(inputPos);
    BoardHooks& hooks = BoardHooks::Current();
    const bool coin = Hook(hooks.isBalloonOn) && !Hook(hooks.isServerLimited);
    if (ItemCreatArea::instance)
        ItemCreatArea::instance->Creat(coin ? ItemType::Coin : ItemType::Token, 0, DropSound::Play, spwanPos);
}

// --- tiers ------------------------------------------------------------------------

int32_t TNGameSystem::GetNextCoinAvailable() { return UserData::GetNextCoinMul(); }

int32_t TNGameSystem::GetNextTokenAvailable() {
    BoardHooks& hooks = BoardHooks::Current();
    if (CoinInSceneListener::instance().isUseCoinMult() || Hook(hooks.isFreeTimeRunning) || Hook(hooks.isBalloonOn))
        return GetNextCoinAvailable();
    return UserData::GetNextTokenMul();
}

void TNGameSystem::CheckTumbla(int32_t) {
    const auto walls = Collectors();
    if (walls.empty()) return;
    for (CheckWall* w : walls)
        if (!w->isLightOn) return;
    CallHook(BoardHooks::Current().checkLights);
}

void TNGameSystem::RefreshRewardType() {
    for (CheckWall* w : Collectors()) w->SetRewardType(GetNextTokenAvailable());
}

// --- snapshot ---------------------------------------------------------------------

namespace {

void CollectActive(GameObject& o, std::vector<DropWiget*>& out) {
    if (!o.ActiveSelf()) return;
    if (auto* w = o.GetComponent<DropWiget>()) out.push_back(w);
    for (Transform* child : o.transform.Children()) CollectActive(child->Owner(), out);
}

}  // namespace

std::vector<DropWiget*> TNGameSystem::ItemsOnBoard() {
    // Walked by the objects' own flags, not by "active in hierarchy": the
    // root is off for a moment after a restore, and a pause then must not
    // save an empty board.
    std::vector<DropWiget*> out;
    if (GameObject* root = ObjectPoolManager::PoolRootObject())
        for (Transform* child : root->transform.Children()) CollectActive(child->Owner(), out);
    return out;
}

void TNGameSystem::SaveSceneData() {
    SceneData data = SceneData::Load();
    data.wigetDatas.clear();
    for (DropWiget* w : ItemsOnBoard()) {
        WigetData d;
        d.pos.Fill(w->OwnerTransform().Position());
        d.rotate.Fill(w->OwnerTransform().LocalRotation());
        d.scale.Fill(w->OwnerTransform().LocalScale());
        d.dropType = w->dropType;
        d.tag = w->Owner().tag;
        data.wigetDatas.push_back(std::move(d));
    }
    data.gameStage = GameStage;
    BoardHooks& hooks = BoardHooks::Current();
    data.sceneState = HookOr(hooks.sceneStateId, 0);
    data.countTime = HookOr(hooks.hourglassCount, 0);
    SceneData::Store(data);
    if (const IoResult saved = UserData::SaveNow(); !saved.ok)
        Log::E("TNGameSystem", "board snapshot not written: {0}", saved.error);
}

void TNGameSystem::RestoreSceneData() {
    SceneData data = SceneData::Load();
    if (data.rewardTypes[0] == -1) {
        for (int32_t& r : data.rewardTypes) r = GetNextCoinAvailable();
        SceneData::Store(data);
        UserData::SaveData();
    }
    GameObject* root = ObjectPoolManager::PoolRootObject();
    if (root) root->SetActive(false);
    for (const WigetData& d : data.wigetDatas) {
        const ItemTypeIndex kind = DropTypeExtension::ToItemType(d.dropType);
        if (!ItemCreatArea::instance) break;
        GameObject* item = ItemCreatArea::instance->Creat(kind.itemType, kind.index, DropSound::Silent, d.pos.V3());
        if (!item) continue;
        item->transform.SetPosition(d.pos.V3());
        item->transform.SetLocalRotation(d.rotate.Q());
        item->transform.SetLocalScale(d.scale.V3());
        item->tag = d.tag;
        if (d.tag == "Player")
            if (auto* rb = item->GetComponent<Rigidbody>()) rb->SetConstraints(BodyConstraints::None());
    }
    const auto walls = Collectors();
    for (size_t i = 0; i < walls.size() && i < static_cast<size_t>(SceneData::SLOTS_COUNT); ++i) {
        walls[i]->index = static_cast<int32_t>(i);
        walls[i]->SetIsLightOn(data.lights[i]);
        walls[i]->SetRewardType(data.rewardTypes[i]);
    }
    GameStage = data.gameStage;
    CallHook(BoardHooks::Current().changeSceneState, data.sceneState, data.countTime, true);
    TimerManager::Start(
        "DelayActive",
        [] {
            if (GameObject* r = ObjectPoolManager::PoolRootObject()) r->SetActive(true);
        },
        0.2f, 0.0f, 1);
}

// --- board effects ----------------------------------------------------------------

void TNGameSystem::RaiseWall(bool isUp) {
    if (auto* ani = ComponentOf<StateAnimator>(wallAni)) ani->Play(isUp ? "wall_in" : "wall_out");
}

void TNGameSystem::RaisePins(bool isUp) {
    GameObject* p = pinRoot.Get();
    if (!p) return;
    pinsFrom = p->transform.LocalPosition().z;
    pinsTo = isUp ? kPinsUpZ : kPinsDownZ;
    pinsElapsed = 0.0f;
}

void TNGameSystem::UpdatePins() {
    if (pinsElapsed < 0.0f) return;
    GameObject* p = pinRoot.Get();
    if (!p) return;
    pinsElapsed += Time::DeltaTime();
    const float u = std::min(pinsElapsed / kPinsSeconds, 1.0f);
    const float e = EvaluateEase(Ease::OutQuad, u);
    glm::vec3 local = p->transform.LocalPosition();
    local.z = pinsFrom + (pinsTo - pinsFrom) * e;
    Transform* parent = p->transform.Parent();
    if (auto* rb = p->GetComponent<Rigidbody>()) rb->MovePosition(parent ? parent->TransformPoint(local) : local);
    else p->transform.SetLocalPosition(local);
    if (u >= 1.0f) pinsElapsed = -1.0f;
}

void TNGameSystem::RaiseBaffle(bool isUp) {
    GameObject* b = baffles.Get();
    if (!b) return;
    if (isUp) {
        BoardHooks& hooks = BoardHooks::Current();
        if (Hook(hooks.isNoBaffleCounting) || b->ActiveSelf()) return;
        auto counter = UserData::CounterInfo();
        if (!counter || !counter->hasCollectSuccess) return;
        baffleFrom = 0.0f;
        baffleTo = 1.0f;
        b->SetActive(true);
    } else {
        baffleFrom = 1.0f;
        baffleTo = 0.0f;
    }
    baffleElapsed = 0.0f;
    ApplyBaffleAlpha(baffleFrom);
}

void TNGameSystem::ApplyBaffleAlpha(float alpha) {
    GameObject* b = baffles.Get();
    if (!b) return;
    std::vector<MeshRenderer*> renderers;
    b->GetComponentsInChildren<MeshRenderer>(renderers, IncludeInactive::Yes);
    for (MeshRenderer* r : renderers) {
        r->material.color.a = alpha;
        r->forceTransparent = alpha < 1.0f;
    }
}

void TNGameSystem::UpdateBaffles() {
    if (baffleElapsed < 0.0f) return;
    GameObject* b = baffles.Get();
    if (!b) return;
    baffleElapsed += Time::DeltaTime();
    const float u = std::min(baffleElapsed / kBaffleFadeSeconds, 1.0f);
    ApplyBaffleAlpha(baffleFrom + (baffleTo - baffleFrom) * EvaluateEase(Ease::InOutFlash, u));
    if (u >= 1.0f) {
        baffleElapsed = -1.0f;
        if (baffleTo == 0.0f) b->SetActive(false);
    }
}

void TNGameSystem::SavedCoin_Changed(const EventPayload&) {
    const int32_t count = UserData::SavedCoinNum();
    txtSaved = fmt::format("{}/6", count);
    auto counter = UserData::CounterInfo();
    SetActive(ChildOf(btnFreeTime, 0), count >= 6 && counter && counter->endlessTimes <= 2);
    auto* particles = ComponentOf<ParticleSystem>(jar_right);
    if (!particles) return;
    particles->Clear();
    Transform* parent = particles->OwnerTransform().Parent();
    if (count == 0) {
        particles->def.maxParticles = 0;
        if (parent) SetActive(&parent->Owner(), false);
    } else {
        particles->def.maxParticles = count < 3 ? 5 : count < 7 ? 12 : 25;
        if (parent) SetActive(&parent->Owner(), true);
        particles->Play();
    }
}

void TNGameSystem::SpwanSavedCoin(GameObject& item) {
    item.transform.SetPosition(savedSpwanPosVec);
    const float r = EngineRandom::Range(0.3f, 0.8f);
    if (auto* rb = item.GetComponent<Rigidbody>()) {
        rb->SetPosition(savedSpwanPosVec);
        rb->SetVelocity(dir * -140.0f * r);
    }
}

void TNGameSystem::SetMoonSptState(int32_t collectedNum) {
    for (size_t i = 0; i < moonSpts.size() && i < 3; ++i)
        board_visuals::SetSprite(ComponentOf<SpriteRenderer>(moonSpts[i]), board_visuals::kLightAtlas,
                                 static_cast<int32_t>(i) < collectedNum ? "moonlight01" : "moonlight02");
}

void TNGameSystem::VisibleMoon(bool isVisible) {
    if (!moonSpts.empty())
        if (GameObject* m = moonSpts[0].Get())
            if (Transform* parent = m->transform.Parent()) SetActive(&parent->Owner(), isVisible);
    CallHook(BoardHooks::Current().carBlinking, isVisible);
}

void TNGameSystem::LuckyEnergyChanged(const EventPayload&) {
    const int32_t p = std::clamp(HookOr(BoardHooks::Current().luckyPower, 0), 0, 100);
    if (auto* jar = ComponentOf<MeshRenderer>(jar_left))
        jar->material.textureOffset = p == 100 ? glm::vec2(0.0f) : glm::vec2(0.0f, 0.14f - 0.0014f * p);
    SetActive(ChildOf(btnLuckyEnergy, 0), p == 100);
    txtEnergy = fmt::format("{}/100", p);
}

void TNGameSystem::StartCrazyNight() {
    BoardHooks& hooks = BoardHooks::Current();
    CallHook(hooks.consumeLuckyEnergy);
    if (HookOr(hooks.sceneStateId, 0) == kSceneStateNight) {
        CallHook(hooks.addNightTime, kNightSeconds);
        return;
    }
    if (Hook(hooks.isRouletteRunning)) {
        waitToNight = true;
        return;
    }
    CallHook(hooks.addGiveSlotTime);
    CallHook(hooks.showNightHint, true);
    TimerManager::Start(
        "ShowNightHint",
        [] {
            BoardHooks& h = BoardHooks::Current();
            CallHook(h.changeSceneState, kSceneStateNight, kNightSeconds, false);
            CallHook(h.showNightHint, false);
        },
        2.0f, 0.0f, 1);
}

void TNGameSystem::ShowFor(ObjectHandle object, const std::string& timer, float seconds) {
    GameObject* o = object.Get();
    if (!o || o->ActiveSelf()) return;
    o->SetActive(true);
    TimerManager::Start(
        timer,
        [object] {
            if (GameObject* obj = object.Get()) obj->SetActive(false);
        },
        seconds, 0.0f, 1);
}

void TNGameSystem::ShowFirework() { ShowFor(fireworkEffect, "HideFirework", 2.5f); }
void TNGameSystem::ShowWhale() { ShowFor(whale, "HideWhale", 6.5f); }

// --- app lifecycle ----------------------------------------------------------------

void TNGameSystem::CheckOfflineReward() {
    BoardHooks& hooks = BoardHooks::Current();
    if (!hooks.requestOfflineReward) return;
    hooks.requestOfflineReward([](int32_t offlineTokens) {
        if (offlineTokens <= 0) return;
        UserData::OfflineToken = offlineTokens;
        CallHook(BoardHooks::Current().showPanel, std::string("UIOfflinePanel"));
    });
}

void TNGameSystem::OnApplicationPause(bool paused) {
    CallHook(BoardHooks::Current().pauseSound, paused);
    if (paused) {
        SaveSceneData();
        UserData::SaveData();
        leaveTime = GameClock::ServerNowTicks();
        return;
    }
    TimerManager::Start("DelayAutoScreen", [] { CallHook(BoardHooks::Current().forcePortrait); }, 1.0f, 1.0f, 1);
    if (UserData::CurGuideID() > 0 && leaveTime != 0 &&
        GameClock::ServerNowTicks() - leaveTime > kOfflineRewardSeconds * GameClock::TicksPerSecond)
        CheckOfflineReward();
}

void TNGameSystem::OnApplicationQuit() {
    // The energy refill reference goes in before the snapshot's unthrottled
    // write: the throttled save after it is skipped within a second of the
    // last one and before the guide starts, and the quit time would be lost.
    UserData::SetPhysicalTime(GameClock::ServerNowTicks());
    SaveSceneData();
    UserData::SaveData();
}

TNGameSystem::~TNGameSystem() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace tumbla
