// The board controller: snapshot save/restore and the app pause/quit save points.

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
#include "game/foundation/UtilUi.h"
#include "game/state/SaveCheckpoint.h"
#include "game/state/UserData.h"

#include "game/board/TNGameSystemDetail.h"

namespace tumbla {

using namespace tngs;

// --- snapshot ---------------------------------------------------------------------

namespace {

// Depth-first walk that lists a parent before its children. An inactive object ends its branch, so
// an active widget under a switched-off parent is left out.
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
    // The walk starts at the root's children, which leaves the root's own flag untested. Without a
    // root the list comes back empty.
    if (GameObject* root = ObjectPoolManager::PoolRootObject())
        for (Transform* child : root->transform.Children()) CollectActive(child->Owner(), out);
    return out;
}

// Gives one array per item: drop type, then world x, y and z. Rounding is done in double, so
// 1.2345 becomes 123.45, then 123, then 1.23.
nlohmann::json TNGameSystem::DumpItems() {
    nlohmann::json items = nlohmann::json::array();
    const auto hundredth = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    for (DropWiget* w : ItemsOnBoard()) {
        const glm::vec3 p = w->OwnerTransform().Position();
        items.push_back({w->dropType, hundredth(p.x), hundredth(p.y), hundredth(p.z)});
    }
    return items;
}

// Capture has to come first, because SaveNow writes what CaptureSceneData has just stored. A
// failed write is logged and not retried here.
void TNGameSystem::SaveSceneData() {
    CaptureSceneData();
    if (const IoResult saved = UserData::SaveNow(); !saved.ok)
        Log::E("TNGameSystem", "board snapshot not written: {0}", saved.error);
}

// The callback looks up Instance at each checkpoint instead of holding this board, so a checkpoint
// without a board captures nothing. The destructor takes the callback out again.
void TNGameSystem::JoinSaveCheckpoints() {
    SaveCheckpoint::SetBoardCapture([] {
        if (Instance) Instance->CaptureSceneData();
    });
}

// Starts from the stored record and replaces only the items, stage, scene state and count. The
// wall lights and reward types are not gathered here, so building a fresh SceneData instead would
// lose them.
void TNGameSystem::CaptureSceneData() {
    SceneData data = SceneData::Load();
    data.wigetDatas.clear();
    for (DropWiget* w : ItemsOnBoard()) {
        WigetData d;
        // Position is taken in world space, rotation and scale in local space. RestoreSceneData
        // uses the matching setters, so a change to one side needs the same change on the other.
        d.pos.Fill(w->OwnerTransform().Position());
        d.rotate.Fill(w->OwnerTransform().LocalRotation());
        d.scale.Fill(w->OwnerTransform().LocalScale());
        d.dropType = w->dropType;
        d.tag = w->Owner().tag;
        data.wigetDatas.push_back(std::move(d));
    }
    data.gameStage = GameStage;
    data.sceneState = BoardCycleDoor::Get().SceneStateId();
    data.countTime = BoardScreenDoor::Get().HourglassCount();
    SceneData::Store(data);
}

// A record that is absent, empty or does not decode counts as no saved board. The decoded data is
// thrown away; RestoreSceneData loads it anew.
bool TNGameSystem::HasSavedBoard() {
    const std::shared_ptr<OpaqueRecord> record = UserData::SceneData();
    if (!record || record->bytes.empty()) return false;
    SceneData data;
    return SceneData::Decode(record->bytes, data);
}

void TNGameSystem::RestoreSceneData() {
    // A snapshot restored while the preference was missing (a damaged
    // preferences file): mark the setup again.
    if (PlayerPrefs::GetInt("isFirstSetup", 0) == 0) PlayerPrefs::SetInt("isFirstSetup", 1);
    SceneData data = SceneData::Load();
    // A -1 in the first slot marks reward types that have not been drawn yet. They are drawn for
    // the whole array and stored at once, so that the next restore finds the same rewards instead
    // of drawing again.
    if (data.rewardTypes[0] == -1) {
        for (int32_t& r : data.rewardTypes) r = GetNextCoinAvailable();
        SceneData::Store(data);
        UserData::SaveData();
    }
    GameObject* root = ObjectPoolManager::PoolRootObject();
    // The root stays off while the pieces are put in place and the walls and scene state are set;
    // the timer at the end switches it on.
    if (root) root->SetActive(false);
    for (const WigetData& d : data.wigetDatas) {
        const ItemTypeIndex kind = DropTypeExtension::ToItemType(d.dropType);
        // Without a spawner the item loop ends, yet the walls, the stage and the scene state are
        // still restored. An item that Creat cannot supply is skipped on its own.
        if (!ItemCreatArea::instance) break;
        GameObject* item = ItemCreatArea::instance->Creat(kind.itemType, kind.index, DropSound::Silent, d.pos.V3());
        if (!item) continue;
        // The saved pose is written after Creat, so these values replace whatever rotation and
        // scale the new item came with.
        item->transform.SetPosition(d.pos.V3());
        item->transform.SetLocalRotation(d.rotate.Q());
        item->transform.SetLocalScale(d.scale.V3());
        item->tag = d.tag;
        if (d.tag == "Player")
            if (auto* rb = item->GetComponent<Rigidbody>()) rb->SetConstraints(BodyConstraints::None());
    }
    const auto walls = Collectors();
    // Walls are matched to saved slots by their order in Collectors(): wall 2 takes lights[2] and
    // rewardTypes[2]. The loop stops at the shorter of the wall list and SLOTS_COUNT, which keeps
    // the reads inside the saved arrays.
    for (size_t i = 0; i < walls.size() && i < static_cast<size_t>(SceneData::SLOTS_COUNT); ++i) {
        walls[i]->index = static_cast<int32_t>(i);
        walls[i]->SetIsLightOn(data.lights[i]);
        walls[i]->SetRewardType(data.rewardTypes[i]);
    }
    GameStage = data.gameStage;
    // The last argument marks this as a restore rather than a fresh change of state, and the saved
    // hourglass count goes along with it.
    BoardCycleDoor::Get().ChangeSceneState(data.sceneState, data.countTime, true);
    TimerManager::Start(
        "DelayActive",
        [] {
            if (GameObject* r = ObjectPoolManager::PoolRootObject()) r->SetActive(true);
        },
        0.2f, 0.0f, 1);
}

// --- app lifecycle ----------------------------------------------------------------

void TNGameSystem::CheckOfflineReward() {
    // An answer of zero or less leaves OfflineToken alone and opens nothing. The amount is stored
    // before the panel is asked for, so that it is in place when the panel opens.
    BoardServerDoor::Get().RequestOfflineReward([](int32_t offlineTokens) {
        if (offlineTokens <= 0) return;
        UserData::OfflineToken = offlineTokens;
        BoardPanelsDoor::Get().ShowPanel(UI::UIOFFLINEPANEL);
    });
}

void TNGameSystem::OnApplicationPause(bool paused) {
    BoardSoundDoor::Get().PauseSound(paused);
    if (paused) {
        SaveSceneData();
        UserData::SaveData();
        // Kept in server ticks, the same clock that the resume branch subtracts it from. Zero
        // stands for no recorded pause and rules out an offline reward.
        leaveTime = GameClock::ServerNowTicks();
        return;
    }
    TimerManager::Start("DelayAutoScreen", [] { BoardDeviceDoor::Get().ForcePortrait(); }, 1.0f, 1.0f, 1);
    // The reward needs a guide id above 0 and an absence strictly longer than the limit;
    // kOfflineRewardSeconds is turned into ticks to compare like with like.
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

// The check keeps a board that is no longer the current instance from clearing the pointer and the
// save callback of the one that replaced it.
TNGameSystem::~TNGameSystem() {
    if (Instance == this) {
        Instance = nullptr;
        SaveCheckpoint::SetBoardCapture(nullptr);
    }
}

}  // namespace tumbla
