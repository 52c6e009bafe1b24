/*
 * Runs the slot machine's cycle on static state, with the live component lending only its reels
 * and its look. CheckDoSlots raises isSlotings, RequestResult fetches an outcome and OnResult
 * passes it to ShowSlotsToReward, which turns the reels. The last reel's completion takes the spin
 * and hands the outcome to SlotResultDeal, whose end starts the wait timer. That timer lowers
 * isSlotings and calls CheckDoSlots again, so held spins play one by one. A failed request stays
 * inside the cycle: the flag remains up and RequestResult runs again.
 */
#include "game/bonus/Slots.h"

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Canvas.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/SceneStateManager.h"
#include "game/bonus/SlotResultDeal.h"
#include "game/bonus/SlotsLine.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/localserver/SlotsManager.h"
#include "game/net/CashServerHelper.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UINetPanel.h"

namespace tumbla {

bool Slots::isSlotings = false;
bool Slots::giveTime = false;
Slots* Slots::instance = nullptr;
std::vector<SlotsCellType> Slots::slotsCellTypes;

namespace {

constexpr const char* kTag = "Slots";
constexpr const char* kDumpSection = "slots";

void OnAddSlotsNum(const EventPayload&) { Slots::CheckDoSlots(); }

// Awake and OnDestroy both build the delegate here, so removal names the same target and label as
// the listener that was added.
NotificationDelegate AddSlotsListener() {
    return NotificationDelegate::Make(&Slots::instance, "Slots::CheckDoSlots", OnAddSlotsNum);
}

const char* SymbolName(SlotsCellType t) {
    switch (t) {
        case SlotsCellType::Green777: return "Green777";
        case SlotsCellType::Golden777: return "Golden777";
        case SlotsCellType::Tokens150: return "Tokens150";
        case SlotsCellType::Coins100: return "Coins100";
        case SlotsCellType::AmazonCard: return "AmazonCard";
        case SlotsCellType::Purple777: return "Purple777";
    }
    return "?";
}

// Takes the raw outcome number, which may be NONE or unknown and so cannot be cast to a symbol
// before the range check.
const char* ResultName(int32_t type) {
    if (type == static_cast<int32_t>(SlotsRewardType::NONE)) return "NONE";
    if (type >= 0 && type < Slots::kSymbols) return SymbolName(static_cast<SlotsCellType>(type));
    return "?";
}

// The wait after a spin's board effect: then the next spin may start.
void StartWait() {
    TimerManager::Start(
        Slots::kWaitTimer,
        [] {
            // Lowered first: CheckDoSlots returns at once while the flag is up.
            Slots::isSlotings = false;
            Slots::CheckDoSlots();
        },
        Slots::kWaitDelay, Slots::kWaitInterval, 1);
}

}  // namespace

void Slots::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    if (auto it = f.find("machine"); it != f.end() && it->is_string()) machine = context.FindHandle(it->get<std::string>());
}

void Slots::Awake() {
    if (instance && instance != this) Log::W(kTag, "a second slot machine replaces the first");
    instance = this;
    // The list is static and outlives a board. Without the clear, a second board would append six
    // more symbols and its reels would build strips of double length.
    slotsCellTypes.clear();
    for (int32_t i = 0; i < kSymbols; ++i) slotsCellTypes.push_back(static_cast<SlotsCellType>(i));

    std::vector<SlotsLine*> lines;
    for (Transform* child : OwnerTransform().Children())
        if (SlotsLine* line = child->Owner().GetComponent<SlotsLine>()) lines.push_back(line);
    slotsLines.clear();
    for (SlotsLine* line : lines) {
        // Counts reels, not children, so a child without a SlotsLine leaves no gap. SlotsLine
        // picks its stop sound by this number.
        line->index = static_cast<int32_t>(slotsLines.size());
        line->Init(slotsCellTypes);
        slotsLines.push_back(ComponentRef<SlotsLine>::From(line));
    }
    // Only logged, since ShowSlotsToReward copes with other counts: extra reels repeat the last
    // symbol.
    if (slotsLines.size() != shownSymbols.size())
        Log::E(kTag, "the machine has {0} reels, not {1}", slotsLines.size(), shownSymbols.size());

    EventCenter::AddListener(EventID::ON_ADD_SLOTS_NUM, AddSlotsListener());
    // Reading clears the mark, so one grant marks one request: after AddGiveSlotTime the first
    // call returns true and the next false.
    ShadowServer::SlotsManager::SetTakeGiveTime([] {
        const bool given = giveTime;
        giveTime = false;
        return given;
    });
    AutomationDriver::AddDumpProvider(kDumpSection, [](World&) { return Dump(); });
    ApplyVisibility();
}

void Slots::OnDestroy() {
    // A machine that has been replaced must not take down the listener, dump and timer that the
    // current one relies on.
    if (instance != this) return;
    EventCenter::RemoveListener(EventID::ON_ADD_SLOTS_NUM, AddSlotsListener());
    ShadowServer::SlotsManager::SetTakeGiveTime({});
    AutomationDriver::RemoveDumpProvider(kDumpSection);
    // The pending callback would have lowered isSlotings or repeated the request; with it gone,
    // the flags are reset by hand below.
    TimerManager::Stop(kWaitTimer);
    instance = nullptr;
    // A spin cut off with the board would block every later one.
    isSlotings = false;
    spinning = false;
}

Slots::~Slots() {
    if (instance == this) instance = nullptr;
}

// Works from the static machineShown, so a machine created after the first night is visible as
// soon as Awake has run.
void Slots::ApplyVisibility() {
    if (GameObject* m = machine.Get()) m->SetActive(machineShown);
    // The reels stay active (their strips keep their state); only their look goes.
    CanvasGroup& group = Owner().GetOrAddComponent<CanvasGroup>();
    group.alpha = machineShown ? 1.0f : 0.0f;
    group.blocksRaycasts = false;
}

void Slots::ShowMachine() {
    machineShown = true;
    if (instance) instance->ApplyVisibility();
}

void Slots::SetRequest(Request r) { request = std::move(r); }
void Slots::ForceNextResult(SlotsResult result) { forced = std::move(result); }

// A check that fails changes nothing, so callers need not test the conditions themselves; held
// spins stay for a later call.
void Slots::CheckDoSlots() {
    if (isSlotings) return;
    SceneState* state = SceneStateManager::CurState();
    if (!state || state->id != SceneState::Id::NIGHT) return;
    if (state->JudgeWhetherLottery()) return;
    if (UserData::SlotsNum() <= 0) return;
    if (!instance) {
        // Not a fault: a board without the machine (tools, tests) keeps the spins for later.
        Log::I(kTag, "a spin waits: there is no slot machine on the board");
        return;
    }
    // Raised before the request because a forced result is answered inside RequestResult, and any
    // call to CheckDoSlots during that time must find the machine busy.
    isSlotings = true;
    ShowMachine();
    RequestResult();
}

void Slots::AddGiveSlotTime() {
    // Marked before the spin is added: adding it at night starts the spin at
    // once, and the server reads the mark with that very request.
    giveTime = true;
    UserData::AddSlotsNum(1);
}

void Slots::RequestResult() {
    if (forced) {
        ResponseData<SlotsResult> answer = ResponseData<SlotsResult>::Success(std::move(*forced));
        // Moving the value out leaves the optional engaged, so without the reset every later
        // request would get this answer too.
        forced.reset();
        OnResult(answer);
        return;
    }
    if (request) request(OnResult);
    else CashServerHelper::GetSlotsResult(OnResult);
}

// A success without data counts as a failure. No spin is lost by it, as the count is lowered only
// when the reels have stopped.
void Slots::OnResult(const ResponseData<SlotsResult>& response) {
    if (!response.IsSuccess() || !response.data) {
        Log::W(kTag, "slot result request failed ({0}): {1}", response.code, response.message.value_or("no result"));
        ShowNetPanel();
        return;
    }
    lastResult = *response.data;
    ShowSlotsToReward(*response.data, StartWait);
}

void Slots::ShowNetPanel() {
    PanelManager* panels = PanelManager::Instance();
    GameObject* panel = panels ? panels->Show(UI::UINETPANEL).Get() : nullptr;
    UINetPanel* net = panel ? panel->GetComponent<UINetPanel>() : nullptr;
    if (!net) {
        // Nobody to ask: try again after the usual wait instead of stopping for good.
        Log::E(kTag, "the network panel cannot open; the spin is asked for again later");
        // Shares the wait timer's name, so OnDestroy stops this retry as well. It goes straight to
        // RequestResult because isSlotings is still up and CheckDoSlots would refuse.
        TimerManager::Start(kWaitTimer, [] { RequestResult(); }, kWaitDelay, kWaitInterval, 1);
        return;
    }
    // The panel closes itself before either action runs. Closing it asks
    // again too: the spin is still held, and a machine left waiting here
    // would never spin again (nor let the night end).
    net->SetAction([] { RequestResult(); }, [] { RequestResult(); });
}

std::array<SlotsCellType, 3> Slots::ChooseSymbols(int32_t type) {
    std::array<SlotsCellType, 3> out{};
    if (type >= 0 && type < kSymbols) {
        out.fill(static_cast<SlotsCellType>(type));
        return out;
    }
    auto draw = [] { return static_cast<SlotsCellType>(EngineRandom::Range(0, kSymbols)); };
    out[0] = draw();
    out[1] = draw();
    // If the first two are both Tokens150, another Tokens150 is thrown away and Coins100 ends the
    // loop. If the first two differ, the first draw stands.
    do {
        out[2] = draw();
    } while (out[0] == out[1] && out[1] == out[2]);
    return out;
}

void Slots::ShowSlotsToReward(const SlotsResult& result, std::function<void()> onCompletion) {
    shownSymbols = ChooseSymbols(result.type);
    ++spinsStarted;
    if (TNGameSystem* board = TNGameSystem::Instance) board->RaiseBaffle(true);

    // Holds its own copy of the result, since it usually runs after this call has returned and the
    // caller's reference may be gone.
    auto apply = [result, onCompletion = std::move(onCompletion)] {
        spinning = false;
        // Taken before the board effect, which therefore runs with the lowered count: a player's
        // single spin already reads 0 there.
        UserData::AddSlotsNum(-1);
        SlotResultDeal::Instance().SetSlotRewardType(result, {}, onCompletion);
    };
    std::vector<SlotsLine*> lines;
    if (instance)
        for (const auto& ref : instance->slotsLines)
            if (SlotsLine* l = ref.Get()) lines.push_back(l);
    // With no live reel the outcome is applied at once; otherwise nothing would start the wait and
    // isSlotings would stay up.
    if (lines.empty()) {
        apply();
        return;
    }
    // Set before the loop: a reel without the wanted cell runs its completion inside SlotsTo, and
    // setting the flag afterwards would leave it up for good.
    spinning = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        const SlotsCellType symbol = shownSymbols[i < shownSymbols.size() ? i : shownSymbols.size() - 1];
        // Only the last reel in order carries the outcome, so it is applied once, however many
        // reels there are.
        lines[i]->SlotsTo(symbol, i + 1 == lines.size() ? std::function<void()>(apply) : std::function<void()>());
    }
}

nlohmann::json Slots::Dump() {
    nlohmann::json j;
    j["busy"] = isSlotings;
    j["spinning"] = spinning;
    j["shown"] = machineShown;
    j["spinsLeft"] = UserData::SlotsNum();
    j["spinsStarted"] = spinsStarted;
    j["giveTime"] = giveTime;
    nlohmann::json symbols = nlohmann::json::array();
    for (SlotsCellType s : shownSymbols) symbols.push_back(SymbolName(s));
    j["symbols"] = symbols;
    // "symbols" holds the chosen stops and "reels" what the strips show now, so the two can differ
    // while the reels turn.
    nlohmann::json reels = nlohmann::json::array();
    if (instance)
        for (const auto& ref : instance->slotsLines)
            if (SlotsLine* l = ref.Get()) reels.push_back(SymbolName(l->ShownType()));
    j["reels"] = reels;
    if (lastResult) {
        // Sums the amounts of all entries; an outcome without a list reports 0 for it.
        int32_t tokens = 0, coins = 0;
        if (lastResult->tokencoin_nums)
            for (const auto& e : *lastResult->tokencoin_nums) tokens += e.num;
        if (lastResult->chipcoin_nums)
            for (const auto& e : *lastResult->chipcoin_nums) coins += e.num;
        j["lastResult"] = {{"type", ResultName(lastResult->type)}, {"tokens", tokens}, {"coins", coins}};
    } else {
        j["lastResult"] = nullptr;
    }
    return j;
}

// Keeps the live machine and its reels. Its look does not change until ApplyVisibility next runs.
void Slots::ResetForTests() {
    isSlotings = false;
    giveTime = false;
    spinning = false;
    machineShown = false;
    spinsStarted = 0;
    lastResult.reset();
    forced.reset();
    shownSymbols = {};
    request = {};
}

}  // namespace tumbla
