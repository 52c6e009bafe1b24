/*
 * Connects the day/night cycle to the board, the ads and the debug panel through door objects,
 * which forward their calls to SceneStateManager and LuckyEnergy. Install registers the
 * components, puts the doors in place, and adds the state dump and the automation steps. The
 * overlay with the tappable jar and lighthouse comes later, when the board asks for the lucky
 * energy timer, and is remembered by one shared handle. ResetForTests takes the doors, the dump
 * and the shared state back out.
 */
#include "game/bonus/CycleStartup.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "game/ads/AdsDoors.h"
#include "game/board/BoardDoors.h"
#include "game/board/CheckWall.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/CycleScene.h"
#include "game/bonus/CycleSteps.h"
#include "game/bonus/LuckyEnergy.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/bonus/SceneStateBoard.h"
#include "game/bonus/SceneStateManager.h"
#include "game/bonus/SceneStates.h"
#include "game/bonus/Slots.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIDebugPanel.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "CycleStartup";
constexpr const char* kDumpSection = "cycle";

using StateId = SceneState::Id;

void EnsureOverlay();

// The calls that go to the current scene state check for one first, so they do nothing until a
// state has been entered.
class CycleBoardDoor final : public BoardCycleDoor {
public:
    void CheckLights() override {
        if (SceneState* s = SceneStateManager::CurState()) s->CheckLights();
    }
    void OnCollected() override {
        if (SceneState* s = SceneStateManager::CurState()) s->OnCollected();
    }
    void ChangeSceneState(int32_t state, int32_t countTime, bool restoring) override {
        // Checked before the cast because the number can come from a saved snapshot, through
        // RestoreSceneData. Any value other than DAY or NIGHT is logged and the current state
        // stays.
        if (state != static_cast<int32_t>(StateId::DAY) && state != static_cast<int32_t>(StateId::NIGHT)) {
            Log::E(kTag, "unknown scene state {0}: the board stays as it is", state);
            return;
        }
        SceneStateManager::ChangeState(static_cast<StateId>(state), countTime, restoring);
    }
    int32_t SceneStateId() override {
        SceneState* s = SceneStateManager::CurState();
        // Without a current state this gives 0, which CaptureSceneData then stores as the scene
        // state.
        return s ? static_cast<int32_t>(s->id) : 0;
    }
    void AddNightTime(int32_t seconds) override {
        if (SceneState* s = SceneStateManager::CurState()) s->AddCountTime(seconds);
    }
    bool IsNight() override { return SceneStateManager::IsNight(); }
    void ConsumeLuckyEnergy() override { LuckyEnergy::ConsumeLuckyEnergy(); }
    int32_t LuckyPower() override { return LuckyEnergy::LuckyPower(); }
    int32_t CrazyNightTimes() override { return LuckyEnergy::Times(); }
    void InitLuckyEnergyTimer() override {
        // The overlay is made here and not in Install because it needs a panel layer and a current
        // world to exist.
        LuckyEnergy::InitCountTimeTask();
        EnsureOverlay();
    }
};

class CycleAdsDoor final : public AdsLuckyEnergyDoor {
public:
    void AddPower(int32_t power) override { LuckyEnergy::AddPower(power); }
};

class CycleDebugDoor final : public UIDebugDoor {
public:
    bool AddLuckyEnergy(int32_t amount) override {
        LuckyEnergy::AddPower(amount);
        return true;
    }
};

// A handle rather than a pointer, so EnsureOverlay can tell when the overlay is gone and make a
// new one.
ObjectHandle& Overlay() {
    static ObjectHandle h;
    return h;
}

void EnsureOverlay() {
    // Makes repeated calls harmless while the overlay lives. The failure paths below leave the
    // handle empty, so a later call tries again.
    if (Overlay().Get()) return;
    PanelManager* panels = PanelManager::Instance();
    Transform* layer = panels ? panels->GetLayer(1) : nullptr;
    World* world = World::Current();
    if (!layer || !world) {
        Log::W(kTag, "no panel layer: the jars and the hint are not tappable");
        return;
    }
    GameObject* overlay = world->Instantiate(Resources::LoadTemplate(CycleStartup::kOverlayTemplate), layer);
    if (!overlay) {
        Log::E(kTag, "{0} is missing: the jars and the hint are not tappable", std::string(CycleStartup::kOverlayTemplate));
        return;
    }
    overlay->name = CycleStartup::kOverlayName;
    overlay->transform.SetAsFirstSibling();  // below every panel of the layer
    Overlay() = overlay->Handle();
    if (Transform* t = overlay->transform.FindChild("btnLuckyEnergy"))
        Util::AddClick(t->Owner(), [](GameObject&) {
            // A live board handles the tap itself; without one the panel is opened directly, under
            // the name the board class supplies.
            if (TNGameSystem::Instance)
                TNGameSystem::Instance->OnLuckyEnergyClick();
            else
                BoardPanelsDoor::Get().ShowPanel(TNGameSystem::LuckyEnergyPanelName());
        });
    if (Transform* t = overlay->transform.FindChild("btnLightHouse"))
        Util::AddClick(t->Owner(), [](GameObject&) { BoardPanelsDoor::Get().ShowPanel(UI::UI_LIGHTHOUSE_PANEL); });
}

// Counts the walls whose light is on, for the dump; without a board the result is 0.
int32_t LightsLit() {
    int32_t n = 0;
    if (TNGameSystem::Instance)
        for (CheckWall* w : TNGameSystem::Instance->Collectors()) n += w->isLightOn ? 1 : 0;
    return n;
}

}  // namespace

nlohmann::json CycleStartup::Dump() {
    nlohmann::json j;
    SceneState* s = SceneStateManager::CurState();
    // Reads "none" until a state has been entered, which keeps that case apart from a real DAY.
    j["state"] = !s ? "none" : s->id == StateId::NIGHT ? "NIGHT" : "DAY";
    j["stage"] = scene_board::Stage();
    j["count"] = SceneStateManager::ShownCount();
    j["countTime"] = SceneState::countTime;
    // Asks for the DAY state by id, not for the current one, so the collected number is also
    // reported at night. If the cast finds no such state, 0 is written.
    auto* day = dynamic_cast<DaySceneState*>(SceneStateManager::GetState(StateId::DAY));
    j["collected"] = day ? day->CollectedNum : 0;
    j["lightsLit"] = LightsLit();
    j["slotsQueued"] = UserData::SlotsNum();
    j["slotsRunning"] = Slots::isSlotings;
    j["rouletteQueued"] = UserData::RouletteNum();
    j["rouletteRunning"] = LuckyRoulette::IsRunning();
    j["luckyPower"] = LuckyEnergy::LuckyPower();
    j["crazyNightsToday"] = LuckyEnergy::Times();
    j["hint"] = BoxLightHintText::IsShown();
    j["look"] = AniControl::LastSwitch();
    return j;
}

// Fills empty places only. A door installed earlier, such as a test's own, stays, and a second
// call changes nothing.
void CycleStartup::InstallDoors() {
    if (!BoardCycleDoor::Installed()) BoardCycleDoor::Install(std::make_unique<CycleBoardDoor>());
    if (!AdsLuckyEnergyDoor::Installed()) AdsLuckyEnergyDoor::Install(std::make_unique<CycleAdsDoor>());
    if (!UIDebugDoor::Installed()) UIDebugDoor::Install(std::make_unique<CycleDebugDoor>());
}

void CycleStartup::Install(World&) {
    RegisterCycleComponents();
    InstallDoors();
    AutomationDriver::AddDumpProvider(kDumpSection, [](World&) { return Dump(); });
    CycleSteps::Bind();
}

void CycleStartup::ResetForTests() {
    // The casts limit the reset to doors of this file's own classes, so a door that someone else
    // installed is left in place.
    if (dynamic_cast<CycleBoardDoor*>(BoardCycleDoor::Installed())) BoardCycleDoor::Reset();
    if (dynamic_cast<CycleAdsDoor*>(AdsLuckyEnergyDoor::Installed())) AdsLuckyEnergyDoor::Reset();
    if (dynamic_cast<CycleDebugDoor*>(UIDebugDoor::Installed())) UIDebugDoor::Reset();
    AutomationDriver::RemoveDumpProvider(kDumpSection);
    // Forgets the overlay without destroying it; the next EnsureOverlay makes a new one.
    Overlay() = {};
    SceneStateManager::ResetForTests();
    LuckyEnergy::ResetForTests();
    BoxLightHintText::ResetForTests();
}

}  // namespace tumbla
