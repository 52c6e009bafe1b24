/*
 * Passes the day/night logic's requests on to the board, hourglass, sound and panel singletons,
 * which are looked up and null-checked at the time of the call. It keeps two values of its own: a
 * stage that stands in when no board exists, and the last count sent to the hourglass, which the
 * night reads back when it is extended.
 */
#include "game/bonus/SceneStateBoard.h"

#include "game/board/BoardDoors.h"
#include "game/board/CheckWall.h"
#include "game/board/CheckZone.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/CycleScene.h"
#include "game/foundation/Log.h"
#include "game/presentation/SoundManager.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIMainHourglass.h"
#include "game/ui/UIMainPanel.h"

namespace tumbla::scene_board {
namespace {

int32_t g_stage = 0;  // without a board
int32_t g_shown = 0;

}  // namespace

int32_t Stage() { return TNGameSystem::Instance ? TNGameSystem::Instance->GameStage : g_stage; }

void SetStage(int32_t stage) {
    // Written even when a board exists; a stage the board changes by itself is not copied back
    // here.
    g_stage = stage;
    if (TNGameSystem::Instance) TNGameSystem::Instance->GameStage = stage;
}

void ShowMoon(bool visible) {
    if (TNGameSystem::Instance) TNGameSystem::Instance->VisibleMoon(visible);
    AniControl::DoCarSwitch(visible);
}

void SetMoonCount(int32_t collected) {
    if (TNGameSystem::Instance) TNGameSystem::Instance->SetMoonSptState(collected);
}

void SetAllLights(bool on) {
    if (!TNGameSystem::Instance) return;
    for (CheckWall* w : TNGameSystem::Instance->Collectors()) w->SetIsLightOn(on);
}

void RaiseBaffles() {
    if (TNGameSystem::Instance) TNGameSystem::Instance->RaiseBaffle(true);
}

void RunLightChase() {
    if (CheckZone::instance) CheckZone::instance->Show();
}

void ShowCount(int32_t seconds) {
    // Stored before the hourglass check, so NightSceneState::AddCountTime finds the remaining
    // seconds even without a main screen.
    g_shown = seconds;
    if (UIMainHourglass* h = UIMainHourglass::Instance) h->SetCountTime(seconds);
}

int32_t LastShownCount() { return g_shown; }

void ShowNightHint(bool visible) { BoardScreenDoor::Get().ShowNightHint(visible); }

void PlayEffect(const std::string& path) {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(path);
}

void PickMusic() { BoardSoundDoor::Get().StartBoardMusic(); }

void StopNightMusic() {
    if (SoundManager* s = SoundManager::Instance()) s->StopNightBacksound();
}

void OpenPanel(const std::string& name) {
    if (PanelManager* panels = PanelManager::Instance())
        panels->Show(name);
    else
        Log::W("SceneStateManager", "panel {0} asked for, but there is no panel manager", name);
}

bool SlotsAgainPending() {
    UIMainPanel* main = UIMainPanel::Instance();
    return main && main->slotsAgainFlag;
}

void ResetForTests() {
    // Resets only the fallback; a live board keeps its GameStage.
    g_stage = 0;
    g_shown = 0;
}

}  // namespace tumbla::scene_board
