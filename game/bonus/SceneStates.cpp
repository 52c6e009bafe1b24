/*
 * Implements both halves of the cycle on top of one queued countdown, with the board's stage
 * deciding what a collected item or a finished count means. By day, CheckLights opens a
 * collection, OnCollected counts its items and OnHandle_CollectResult settles it. Success leads to
 * the night through a timer or, if the roulette was running, through JudgeWhetherLottery;
 * nightPending keeps the two from both granting a slot spin. The night returns to day from
 * OnCountEnd, or from its own JudgeWhetherLottery when slot spins were still open at that moment.
 */
#include "game/bonus/SceneStates.h"

#include <algorithm>

#include "game/board/BoardDoors.h"
#include "game/bonus/CycleScene.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/bonus/SceneStateBoard.h"
#include "game/bonus/Slots.h"
#include "game/core/ConstStr.h"
#include "game/core/CoroutineTask.h"
#include "game/core/GameSound.h"
#include "game/core/GlobalData.h"
#include "game/core/TaskHelper.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using Stage = ConstStr::GameStage;
constexpr const char* kNightHintTimer = "ShowNightHint";
constexpr float kNightHintSeconds = 2.0f;
constexpr float kBeforeNightHintSeconds = 0.3f;

void ToNightAfterHint() {
    SceneStateManager::ChangeState(SceneState::Id::NIGHT, NightSceneState::kNightSeconds, false);
    scene_board::ShowNightHint(false);
}

}  // namespace

// --- countdown --------------------------------------------------------------------

CountdownSceneState::~CountdownSceneState() {
    // The pools may be gone at process exit: only forget the task.
    task.reset();
}

bool CountdownSceneState::IsCounting() const { return task && task->status() == TaskStatus::Executing; }

void CountdownSceneState::StopCountdown() {
    if (!task) return;
    // Empties the member before the old task is cancelled or returned, while the local pointer
    // keeps that task alive for the call.
    std::shared_ptr<CoroutineTask> old = std::move(task);
    // Kept with autoRecycle off, so it is still ours whatever its status.
    if (old->status() == TaskStatus::Executing)
        old->Cancel();
    else
        old->ReturnToPool();
}

void CountdownSceneState::DoCountTime() {
    StopCountdown();
    task = TaskHelper::Create<CoroutineTask>();
    task->AutoRecycle(false).Name("SceneStateCountdown");
    for (;;) {
        // The loop queues every step up front. With countTime 3 it queues 2, 1 and 0, then breaks
        // and leaves countTime at -1, so the time left must be read from LastShownCount(). A count
        // of 0 queues only the end action.
        const int32_t c = countTime--;
        if (c <= 0) break;
        task->Do([shown = c - 1] { scene_board::ShowCount(shown); }).Delay(1.0f);
    }
    task->Do([this] { OnCountEnd(); });
    task->Execute();
}

// --- day --------------------------------------------------------------------------

void DaySceneState::Enter(bool isRestore) {
    GlobalData::nightFlag = false;
    nightPending = false;
    scene_board::PickMusic();
    // The moon lights go off before a restored countdown brings them back:
    // a collection resumed after a restart shows its progress.
    scene_board::ShowMoon(false);
    // Only a positive saved count is a collection to resume.
    if (isRestore && countTime > 0 && UserData::CurGuideID() > kGuideCollectStep) DoDayCountTime();
    // In the light-off stage the hint waits for CheckLights, which shows it when a collection
    // begins.
    if (scene_board::Stage() != Stage::Rouletee_LightOff) BoxLightHintText::Show();
    LuckyRoulette::CheckDoRoulette();
    AniControl::PlaySwitch(AniControl::kToDay);
}

void DaySceneState::DoDayCountTime() {
    std::shared_ptr<CounterInfo> counter = UserData::CounterInfo();
    // The guide panel opens only at the guide's collection step and only until a collection has
    // succeeded once.
    if (counter && !counter->hasCollectSuccess && UserData::CurGuideID() == kGuideCollectStep)
        scene_board::OpenPanel(UI::UIGUIDEPANEL);
    if (countTime > 0) scene_board::ShowMoon(true);
    DoCountTime();
}

void DaySceneState::CheckLights() {
    // Only the stage is tested, so a call during a running collection does not restart its 60
    // seconds.
    if (scene_board::Stage() != Stage::Rouletee_LightOff) return;
    BoxLightHintText::Show();
    scene_board::RunLightChase();
    // From here on OnCollected counts items towards the three.
    scene_board::SetStage(Stage::Rouletee_Collect1);
    countTime = kCollectSeconds;
    scene_board::PlayEffect(GameSound::RELEASE);
    DoDayCountTime();
}

void DaySceneState::OnCollected() {
    // An item earns a roulette spin in any stage; the switch below only decides whether it also
    // counts for the collection.
    UserData::AddRouletteNum(1);
    // Comes before the switch so that, on the third item, the wheel has had its chance to start by
    // the time OnHandle_CollectResult tests IsRunning().
    LuckyRoulette::CheckDoRoulette();
    switch (scene_board::Stage()) {
        case Stage::Rouletee_LightOff:
        case Stage::Rouletee_Collect2: CollectedNum = 0; break;
        case Stage::Rouletee_Collect1:
            CollectedNum = std::min(CollectedNum + 1, kItemsToCollect);
            scene_board::SetMoonCount(CollectedNum);
            if (CollectedNum >= kItemsToCollect) {
                // Set before the result is handled, because Rouletee_Collect2 is the stage
                // JudgeWhetherLottery looks for when the roulette has to start the night.
                scene_board::SetStage(Stage::Rouletee_Collect2);
                OnHandle_CollectResult(true);
            }
            break;
        default: break;
    }
}

void DaySceneState::OnHandle_CollectResult(bool success) {
    StopCountdown();
    // The -1 also becomes LastShownCount(), which is why AddCountTime clamps that value at 0.
    scene_board::ShowCount(-1);
    if (success) {
        if (std::shared_ptr<CounterInfo> counter = UserData::CounterInfo()) {
            counter->hasCollectSuccess = true;
            UserData::SetCounterInfo(counter);
        }
        // The roulette's own check (JudgeWhetherLottery) starts the night
        // once its current spin sequence is over.
        if (LuckyRoulette::IsRunning()) return;
        nightPending = true;
        Slots::AddGiveSlotTime();
        scene_board::ShowNightHint(true);
        TimerManager::Start(kNightHintTimer, ToNightAfterHint, kNightHintSeconds, 0.0f, 1);
        return;
    }
    // Time ran out. If a collection has ever succeeded, this one is lost: progress is cleared and
    // the stage returns to light-off, where CheckLights can open the next.
    std::shared_ptr<CounterInfo> counter = UserData::CounterInfo();
    if (counter && counter->hasCollectSuccess) {
        scene_board::ShowMoon(false);
        scene_board::SetStage(Stage::Rouletee_LightOff);
        CollectedNum = 0;
        scene_board::SetMoonCount(0);
        scene_board::SetAllLights(false);
        BoxLightHintText::Hide();
        return;
    }
    // The very first collection cannot be lost: another full run.
    countTime = kCollectSeconds;
    // The stage and CollectedNum stay as they are, so a player who had two items needs just one
    // more in the new run.
    scene_board::PlayEffect(GameSound::RELEASE);
    DoDayCountTime();
}

bool DaySceneState::JudgeWhetherLottery() {
    if (scene_board::Stage() != Stage::Rouletee_Collect2) return false;
    // The success path has already granted the spin and called the night:
    // the roulette waits for it instead of granting a second one.
    if (nightPending) return true;
    // Reached when the roulette was still running as the third item came in. The night follows
    // after 0.3 + 2.0 = 2.3 seconds, and returning true keeps the roulette from spinning
    // meanwhile.
    nightPending = true;
    scene_board::SetStage(Stage::Slots_UnExpire);
    Slots::AddGiveSlotTime();
    TaskHelper::Create<CoroutineTask>()
        ->Name("SceneStateToNight")
        .Delay(kBeforeNightHintSeconds)
        .Do([] { scene_board::ShowNightHint(true); })
        .Delay(kNightHintSeconds)
        .Do(ToNightAfterHint)
        .Execute();
    return true;
}

void DaySceneState::Exit() {
    StopCountdown();
    countTime = 0;
    CollectedNum = 0;
    nightPending = false;
    scene_board::SetMoonCount(0);
}

// --- night ------------------------------------------------------------------------

void NightSceneState::Enter(bool /*isRestore*/) {
    BoxLightHintText::Hide();
    GlobalData::nightFlag = true;
    scene_board::PickMusic();
    // Has to precede CheckDoSlots and any collected item, since this stage is what makes items
    // earn slot spins.
    scene_board::SetStage(Stage::Slots_UnExpire);
    scene_board::ShowMoon(false);
    Slots::ShowMachine();
    AniControl::PlaySwitch(AniControl::kToNight);
    scene_board::RaiseBaffles();
    // Counts from the countTime that ChangeState has just set, for a fresh night and a restored
    // one alike.
    DoCountTime();
    Slots::CheckDoSlots();
    scene_board::SetAllLights(true);
}

void NightSceneState::OnCollected() {
    switch (scene_board::Stage()) {
        case Stage::Slots_UnExpire:
            UserData::AddSlotsNum(1);
            Slots::CheckDoSlots();
            break;
        case Stage::Slots_Expire:
            // Once the time is up, items pay roulette spins for the coming day, so the remaining
            // slot spins can run out and let the night end.
            UserData::AddRouletteNum(1);
            break;
        default: break;
    }
}

void NightSceneState::OnCountEnd() {
    scene_board::SetStage(Stage::Slots_Expire);
    // The slot machine returns the board to day once its spins are played.
    if (Slots::isSlotings || UserData::SlotsNum() > 0) return;
    // The stage must change before the switch: DaySceneState::Enter reads it to decide on the
    // hint, and CheckLights opens a collection only from light-off.
    scene_board::SetStage(Stage::Rouletee_LightOff);
    SceneStateManager::ChangeState(Id::DAY, 0, false);
}

bool NightSceneState::JudgeWhetherLottery() {
    // An open spin-again offer holds the night just as unplayed spins do.
    if (scene_board::Stage() != Stage::Slots_Expire || UserData::SlotsNum() > 0 || scene_board::SlotsAgainPending())
        return false;
    scene_board::SetStage(Stage::Rouletee_LightOff);
    SceneStateManager::ChangeState(Id::DAY, 0, false);
    return true;
}

void NightSceneState::AddCountTime(int32_t time) {
    // Brings an expired night back, so items earn slot spins again.
    scene_board::SetStage(Stage::Slots_UnExpire);
    // With 20 on the hourglass and 10 added, the new countdown starts from 30 and shows 29 first.
    countTime = time + std::max(0, scene_board::LastShownCount());
    DoCountTime();
}

void NightSceneState::Exit() {
    scene_board::StopNightMusic();
    StopCountdown();
    scene_board::SetAllLights(false);
    std::shared_ptr<CounterInfo> counter = UserData::CounterInfo();
    if (counter && !counter->isRateGuideFinish) {
        // Saved before the panel opens, so later nights do not open it again.
        counter->isRateGuideFinish = true;
        UserData::SetCounterInfo(counter);
        scene_board::OpenPanel(UI::UI_RATE_PANEL);
    }
}

}  // namespace tumbla
