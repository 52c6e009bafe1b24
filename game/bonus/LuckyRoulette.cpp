// The lucky roulette: spin admission, the result request, what follows a
// prize (the next spin or a night that waited), free time, the doors it
// provides and its dump section. The wheel's turn and the prizes are in
// LuckyRoulettePrize.cpp.

#include "game/bonus/LuckyRoulette.h"

#include <memory>

#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "game/board/BoardDoors.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/LuckyRouletteDetail.h"
#include "game/bonus/SceneStateManager.h"
#include "game/bonus/Slots.h"
#include "game/core/EventID.h"
#include "game/core/GameSound.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/net/CashServerHelper.h"
#include "game/state/ServerSeams.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIMainCoinNumber.h"
#include "game/ui/UIMainPanel.h"
#include "game/ui/UINetPanel.h"

namespace tumbla {

int32_t LuckyRoulette::countTime = 0;
LuckyRoulette* LuckyRoulette::instance = nullptr;

namespace roulette_detail {

State& S() {
    static State state;
    return state;
}

void PlayEffect(const char* name) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(name);
}

void PlayLoop(const char* name, float seconds) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayLoopEffect(name, seconds);
}

}  // namespace roulette_detail

using namespace roulette_detail;

namespace {

constexpr const char* kTag = "LuckyRoulette";

class RouletteBonusDoor : public BoardBonusDoor {
public:
    bool IsFreeTimeRunning() override { return LuckyRoulette::IsFreeTimeRunning(); }
    bool IsRouletteRunning() override { return LuckyRoulette::IsRunning(); }
    void AddGiveSlotTime() override { Slots::AddGiveSlotTime(); }
};

class RouletteFreeTimeDoor : public UserDataDoor {
public:
    bool IsFreeTimeRunning() override { return LuckyRoulette::IsFreeTimeRunning(); }
};

void Request();

// The prize sequence is over: a crazy night asked for during the spin starts
// now (2 s of night hint first), else the next spin.
void OnPrizeDone() {
    S().running = false;
    TNGameSystem* board = TNGameSystem::Instance;
    if (board && board->waitToNight) {
        board->waitToNight = false;
        Slots::AddGiveSlotTime();
        BoardScreenDoor::Get().ShowNightHint(true);
        TimerManager::Start(
            LuckyRoulette::kNightHintTimer,
            [] {
                SceneStateManager::ChangeState(SceneState::Id::NIGHT, LuckyRoulette::kNightSeconds, false);
                BoardScreenDoor::Get().ShowNightHint(false);
            },
            LuckyRoulette::kNightHintSeconds, 0.0f, 1);
        return;
    }
    LuckyRoulette::CheckDoRoulette();
}

void OnResult(const RouletteResult& answer) {
    RouletteResult result = answer;
    if (result.type < 0 || result.type >= static_cast<int32_t>(RouletteType::MAX)) {
        Log::E(kTag, "the server answered roulette type {0}; played as no prize", result.type);
        result.type = static_cast<int32_t>(RouletteType::NOPrize);
    }
    S().lastType = result.type;
    S().spins += 1;
    LuckyRoulette::RouletteTo(result.rouletteType(), [result] {
        // The spin is taken only once the wheel has stopped: a spin cut short
        // (the scene goes) is still held.
        UserData::AddRouletteNum(-1);
        LuckyRoulette::SetRewardType(result, {}, OnPrizeDone);
    });
}

// A failed request waits for the player: retry asks again, close gives up
// for now (nothing was taken) and the next trigger asks again.
void ShowNetPanel(int32_t code) {
    Log::W(kTag, "the roulette request failed with code {0}", code);
    PanelManager* panels = PanelManager::Instance();
    UINetPanel* net = nullptr;
    if (panels) {
        panels->Show(UI::UINETPANEL);
        net = panels->GetPanel<UINetPanel>(UI::UINETPANEL);
    }
    if (!net) {
        Log::E(kTag, "no network panel to retry from: the spin waits for the next turn");
        S().running = false;
        return;
    }
    net->SetAction([] { Request(); }, [] { S().running = false; });
}

void Request() {
    RouletteServerDoor::Get().GetRouletteResult([](const ResponseData<RouletteResult>& r) {
        if (!r.IsSuccess() || !r.data) {
            ShowNetPanel(r.code);
            return;
        }
        OnResult(*r.data);
    });
}

}  // namespace

void RouletteServerDoor::GetRouletteResult(ServerAction<RouletteResult> action) {
    CashServerHelper::GetRouletteResult(std::move(action));
}

void LuckyRoulette::CheckDoRoulette() {
    if (S().running || SceneStateManager::IsNight()) return;
    // The day state may answer by starting the night instead (a collection
    // that succeeded while the wheel was turning).
    if (SceneState* state = SceneStateManager::CurState(); state && state->JudgeWhetherLottery()) return;
    if (UserData::RouletteNum() <= 0) return;
    if (!instance) {
        Log::W(kTag, "no wheel on the board: {0} spin(s) wait", UserData::RouletteNum());
        return;
    }
    S().running = true;
    Request();
}

bool LuckyRoulette::IsRunning() { return S().running; }
int32_t LuckyRoulette::LastType() { return S().lastType; }
float LuckyRoulette::WheelAngle() { return S().wheelAngle; }

void LuckyRoulette::StartFreeTime() {
    UIMainPanel* main = UIMainPanel::Instance();
    if (main) main->ShowFreeTimePanel();
    countTime = kFreeTimeSeconds;
    PlayLoop(GameSound::FREETIME, static_cast<float>(kFreeTimeSeconds));
    if (UIMainCoinNumber* counter = UIMainCoinNumber::instance) {
        TimerManager::Stop(kFreeTimeTimer);
        counter->AddShowFreeTime(
            kFreeTimeSeconds, [](int32_t left) { countTime = left; },
            [] {
                if (UIMainPanel* panel = UIMainPanel::Instance()) panel->HideTapTap();
            });
        return;
    }
    // No counter to show it: free time still ends after its 30 s.
    TimerManager::Start(
        kFreeTimeTimer, [] { countTime = countTime > 0 ? countTime - 1 : 0; }, 0.0f, 1.0f, kFreeTimeSeconds);
}

nlohmann::json LuckyRoulette::Dump() {
    nlohmann::json j;
    j["running"] = S().running;
    j["lastType"] = S().lastType;
    j["wheelAngle"] = S().wheelAngle;
    j["freeTime"] = countTime;
    j["spinsLeft"] = UserData::RouletteNum();
    j["spinsPlayed"] = S().spins;
    j["wheel"] = instance != nullptr;
    return j;
}

void LuckyRoulette::Awake() {
    instance = this;
    Transform& self = OwnerTransform();
    if (Transform* h = self.GetChild(0)) hand = h->Owner().Handle();
    if (Transform* c = self.GetChild(1)) content = c->Owner().Handle();
    if (!hand.Get() || !content.Get()) Log::E(kTag, "the wheel needs the hand (child 0) and the wheel (child 1)");
    BoardBonusDoor::Install(std::make_unique<RouletteBonusDoor>());
    UserDataDoor::Install(std::make_unique<RouletteFreeTimeDoor>());
    EventCenter::AddListener(EventID::ON_ADD_ROULETTE_NUM,
                             NotificationDelegate::Bind(this, &LuckyRoulette::OnAddRouletteNum));
    AutomationDriver::AddDumpProvider(kDumpSection, [](World&) { return Dump(); });
}

void LuckyRoulette::OnAddRouletteNum(const EventPayload&) { CheckDoRoulette(); }

void LuckyRoulette::Release() {
    if (instance != this) return;
    instance = nullptr;
    // A spin cut short by the wheel's end is not taken; the next wheel plays it.
    S().running = false;
    if (dynamic_cast<RouletteBonusDoor*>(BoardBonusDoor::Installed())) BoardBonusDoor::Reset();
    if (dynamic_cast<RouletteFreeTimeDoor*>(UserDataDoor::Installed())) UserDataDoor::Reset();
}

void LuckyRoulette::OnDestroy() {
    EventCenter::RemoveListener(EventID::ON_ADD_ROULETTE_NUM,
                                NotificationDelegate::Bind(this, &LuckyRoulette::OnAddRouletteNum));
    Release();
}

LuckyRoulette::~LuckyRoulette() { Release(); }

void LuckyRoulette::ResetForTests() {
    countTime = 0;
    instance = nullptr;
    S() = State{};
    TimerManager::Stop(kFreeTimeTimer);
    AutomationDriver::RemoveDumpProvider(kDumpSection);
}

}  // namespace tumbla
