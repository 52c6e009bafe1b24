// The board controller: fields, start, drops and reward tiers.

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
#include "game/board/BoardDoors.h"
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
#include "game/effects/UIFlowLightInSA.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/SaveCheckpoint.h"
#include "game/state/UserData.h"

#include "game/board/TNGameSystemDetail.h"

namespace tumbla {

TNGameSystem* TNGameSystem::Instance = nullptr;

using namespace tngs;

void TNGameSystem::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    // Each read passes the member's current value as the fallback, so the defaults in the header
    // hold for keys the scene leaves out.
    spwanPos = board_fields::Vec3(f, "spwanPos", spwanPos);
    spwanPosX = board_fields::Vec2(f, "spwanPosX", spwanPosX);
    factor = f.value("factor", factor);
    moveTime = f.value("moveTime", moveTime);
    delayMoveTime = f.value("delayMoveTime", delayMoveTime);
    dir = board_fields::Vec3(f, "dir", dir);
    baffleSink = f.value("baffleSink", baffleSink);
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
        // List order matters: Start numbers the collectors in this order on a first setup.
        for (const auto& p : *it) collecters.push_back(context.FindComponent<CheckWall>(p.get<std::string>()));
    }
    if (auto it = f.find("moonSpts"); it != f.end() && it->is_array()) {
        for (const auto& p : *it) moonSpts.push_back(context.FindHandle(p.get<std::string>()));
    }
}

void TNGameSystem::Awake() {
    Instance = this;
    UIFlowLightInSA::SetSharedOffsets(moveTime, delayMoveTime);
}

void TNGameSystem::OnDestroy() {
    // The delegates are bound to the same object and methods as in Start, so that they match the
    // ones added there; left registered, they would point at a destroyed board.
    EventCenter::RemoveListener(EventID::ON_SAVEDCOIN, NotificationDelegate::Bind(this, &TNGameSystem::SavedCoin_Changed));
    EventCenter::RemoveListener(EventID::LuckyEnergyChanged,
                                NotificationDelegate::Bind(this, &TNGameSystem::LuckyEnergyChanged));
    TimerManager::Stop("DelayActive");
    // If another board has already taken over Instance in its Awake, its pointer must survive the
    // end of this one.
    if (Instance == this) Instance = nullptr;
}

void TNGameSystem::ResetForTests() {
    Instance = nullptr;
    SaveCheckpoint::SetBoardCapture(nullptr);
}

std::vector<CheckWall*> TNGameSystem::Collectors() const {
    std::vector<CheckWall*> out;
    // Dead references are skipped, so the result can be shorter than collecters and a position in
    // it need not match the position in the list.
    for (const auto& ref : collecters)
        if (CheckWall* w = ref.Get()) out.push_back(w);
    return out;
}

void TNGameSystem::Start() {
    BoardSoundDoor::Get().StartBoardMusic();
    BoardDeviceDoor::Get().StartLocalNotifications();
    if (GameObject* p = savedSpwanPoint.Get()) savedSpwanPosVec = p->transform.Position();
    // The listener is added further down, so this direct call gives the jar and its label their
    // first state. The handler ignores its payload, which is why an empty one will do.
    SavedCoin_Changed({});
    // The snapshot decides, not the preference: a lost preferences file must
    // not wipe a saved board, and a first start killed before its first save
    // must not come back as an empty board.
    if (HasSavedBoard()) {
        RestoreSceneData();
    } else {
        if (ItemCreatArea::instance) {
            if (GameObject* tower = ItemCreatArea::instance->CreatTower(kFirstTowerIndex))
                tower->transform.SetPosition(kFirstTowerPos);
            ItemCreatArea::instance->CreatFirstPile();
        }
        PlayerPrefs::SetInt("isFirstSetup", 1);
        BoardCycleDoor::Get().ChangeSceneState(kSceneStateDay, 0, false);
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
    // This is a request: RaiseBaffle leaves the plates alone unless the player's counter has
    // hasCollectSuccess set and no no-baffle countdown is running.
    RaiseBaffle(true);
    if (GameObject* button = btnLuckyEnergy.Get(); button && button->GetComponent<Button>()) {
        // The click looks the board up through Instance instead of capturing this, so a click that
        // arrives after the board is gone does nothing.
        Util::AddClick(*button, [](GameObject&) {
            if (TNGameSystem::Instance) TNGameSystem::Instance->OnLuckyEnergyClick();
        });
    }
    BoardCycleDoor::Get().InitLuckyEnergyTimer();
    LuckyEnergyChanged({});
    // Joining comes last, after the items and tiers are in place, so that a checkpoint cannot save
    // a half-built board over a good snapshot.
    JoinSaveCheckpoints();
}

std::string TNGameSystem::LuckyEnergyPanelName() {
    BoardCycleDoor& cycle = BoardCycleDoor::Get();
    // Either condition alone picks the crazy-night panel: power 100 with no nights so far, or
    // power 20 with CrazyNightTimes at 4.
    const bool full = cycle.LuckyPower() >= 100 || cycle.CrazyNightTimes() == 4;
    return full ? UI::UI_CRAZYNIGHT_PANEL : UI::UI_LUCKYENERGY_PANEL;
}

void TNGameSystem::OnLuckyEnergyClick() { BoardPanelsDoor::Get().ShowPanel(LuckyEnergyPanelName()); }

// --- drops ------------------------------------------------------------------------

void TNGameSystem::Update() {
    TapHandling();
    UpdatePins();
    UpdateBaffles();
    SweepLostItems();
}

// An item flung out of the cabinet (through a wall at speed, past the side
// triggers) is lost like one that falls off the sides: nothing outside the
// machine stays "on the board" for ever. Checked twice a second.
void TNGameSystem::SweepLostItems() {
    if (++sweepFrames < kLostSweepFrames) return;
    sweepFrames = 0;
    // ItemsOnBoard returns its own vector, so recycling items inside the loop does not disturb the
    // iteration.
    for (DropWiget* w : ItemsOnBoard()) {
        const glm::vec3 p = w->OwnerTransform().Position();
        // Both tests must hold for an item to stay: (75, -30) stays, (85, 0) and (0, -90) go.
        // Depth is not tested. A NaN position fails the comparisons and is recycled too.
        if (p.y > kLostBelowY && std::abs(p.x) < kLostBesideX) continue;
        Log::W("TNGameSystem", "an item left the machine at ({0:.1f}, {1:.1f}, {2:.1f}): recycled", p.x, p.y, p.z);
        ++lostSwept;
        CheckWall::RemoveItem(w->Owner());
    }
}

void TNGameSystem::TapHandling() {
    const double now = Time::RealtimeSinceStartup();
    // The negative start value lets the first tap through at once. After a drop at 10.0 s, a
    // pointer still held at 10.2 s is refused and one at 10.35 s is accepted; real time keeps this
    // pace independent of the game's time scale.
    if (time >= 0.0 && now - time < kDropInterval) return;
    if (!Input::GetMouseButton(0)) return;
    BoardPanelsDoor& panels = BoardPanelsDoor::Get();
    // Pointer ids 0 to 4 are all asked, so a finger resting on the UI blocks the drop even when
    // another one is on the table.
    for (int id = 0; id < 5; ++id)
        if (panels.IsPointerOverUi(id)) return;
    // The time is taken before the stock check, so holding the pointer with nothing left asks for
    // a panel once per interval, not every frame.
    time = now;
    // During free time an empty stock does not stop the drop. Otherwise the panel depends on two
    // questions: whether the offerwall applies, and whether video refills are left.
    if (!BoardBonusDoor::Get().IsFreeTimeRunning() && UserData::PhysicalCount() == 0) {
        const bool video = UserData::GetTokenByVideoCount() > 0;
        const char* panel = panels.ShouldShowOfferwall() ? (video ? UI::UIFREEPHYSICALPANEL : UI::UI_COUNT_OFFERWALL_PANEL)
                                                         : (video ? UI::UI_PHYSICAL_PANEL : UI::UICOUNTPANEL);
        panels.ShowPanel(panel);
        return;
    }
    Spwan(Input::MousePosition());
}

glm::vec3 TNGameSystem::DropPoint(glm::vec2 inputPos) const {
    glm::vec3 p = spwanPos;
    if (SceneCamera* cam = SceneCamera::Main()) {
        // factor is the depth handed to the camera, and of the result just x is used; y and z come
        // from spwanPos. With the default range, a world x of 27 becomes 20. Without a main camera
        // x stays that of the previous drop, because Spwan writes its result back into spwanPos.
        const glm::vec3 world = cam->ScreenToWorldPoint(glm::vec3(inputPos, factor));
        p.x = world.x;
    }
    p.x = std::clamp(p.x, spwanPosX.x, spwanPosX.y);
    return p;
}

void TNGameSystem::Spwan(glm::vec2 inputPos) {
    // Spwan does not check the stock; TapHandling does that beforehand, and any other caller has
    // to decide for itself.
    UserData::PhysicalConsume();
    ++dropCount;
    spwanPos = DropPoint(inputPos);
    // The balloon turns the drop into a coin, unless the server limit is on; then it stays a
    // token.
    const bool coin = BoardBoostsDoor::Get().IsBalloonOn() && !BoardServerDoor::Get().IsServerLimited();
    if (ItemCreatArea::instance)
        ItemCreatArea::instance->Creat(coin ? ItemType::Coin : ItemType::Token, 0, DropSound::Play, spwanPos);
}

// --- tiers ------------------------------------------------------------------------

int32_t TNGameSystem::GetNextCoinAvailable() { return UserData::GetNextCoinMul(); }

int32_t TNGameSystem::GetNextTokenAvailable() {
    // Any one of these three modes moves the draw from the token tiers to the coin tiers.
    if (CoinInSceneListener::instance().isUseCoinMult() || BoardBonusDoor::Get().IsFreeTimeRunning() ||
        BoardBoostsDoor::Get().IsBalloonOn())
        return GetNextCoinAvailable();
    return UserData::GetNextTokenMul();
}

void TNGameSystem::CheckTumbla(int32_t) {
    const auto walls = Collectors();
    // Without this exit an empty list would pass the loop below and count as all lights on.
    if (walls.empty()) return;
    for (CheckWall* w : walls)
        if (!w->isLightOn) return;
    BoardCycleDoor::Get().CheckLights();
}

void TNGameSystem::RefreshRewardType() {
    // The tier is drawn anew for each collector, so one refresh makes as many draws as there are
    // live collectors.
    for (CheckWall* w : Collectors()) w->SetRewardType(GetNextTokenAvailable());
}

}  // namespace tumbla
