#include "game/bonus/SceneStateManager.h"

// Placeholder until the day/night states land: a single inert state.

namespace tumbla {

int32_t SceneState::countTime = 0;

namespace {
SceneState* g_cur = nullptr;
SceneState* g_pre = nullptr;
}  // namespace

SceneState* SceneStateManager::CurState() { return g_cur; }
SceneState* SceneStateManager::PreState() { return g_pre; }

SceneState* SceneStateManager::GetState(SceneStateEnum state) {
    static SceneState day, night;
    night.id = SceneState::Id::NIGHT;
    switch (state) {
        case SceneStateEnum::DAY: return &day;
        case SceneStateEnum::NIGHT: return &night;
    }
    return nullptr;
}

void SceneStateManager::ChangeState(SceneStateEnum state, int32_t countTime, bool isRestore) {
    SceneState* next = GetState(state);
    if (!next || (g_cur && g_cur->id == next->id)) return;
    if (g_pre) g_pre->Exit();
    g_cur = g_pre = next;
    next->SetCountTime(countTime);
    next->Enter(isRestore);
}

bool SceneStateManager::IsNight() { return g_cur && g_cur->id == SceneState::Id::NIGHT; }

void SceneStateManager::ResetForTests() {
    g_cur = g_pre = nullptr;
    SceneState::countTime = 0;
}

}  // namespace tumbla
