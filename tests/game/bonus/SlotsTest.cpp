// The slot machine: what the reels show for a result, which tower a golden
// win builds, and the machine on the real board booted headless (spins at
// night only, one after the other, taken when the reels stop, retried
// through the network panel, each result's board effect).

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/automation/AutomationSteps.h"
#include "engine/base/Random.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/framework/ObjectPoolManager.h"
#include "game/board/DropWiget.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/SceneStateManager.h"
#include "game/bonus/SlotResultDeal.h"
#include "game/board/BoardDoors.h"
#include "game/bonus/Slots.h"
#include "game/bonus/SlotsLine.h"
#include "game/bonus/SlotsSteps.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/net/CashServerHelper.h"
#include "game/presentation/SoundManager.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIMainPanel.h"
#include "game/ui/UINetPanel.h"
#include "boot/BootTestSupport.h"

namespace tumbla {
namespace {

// Length of one simulated frame. WaitIdle and the step limits below turn seconds into frames by
// multiplying by 60, so this value and that factor must change together.
constexpr float kDt = 1.0f / 60.0f;
constexpr int32_t kNone = static_cast<int32_t>(SlotsRewardType::NONE);

// Builds a server answer by hand. A count of zero leaves its optional list unset instead of adding
// an empty one, so Result(Coins100, 0, 50) carries coins and no token list at all.
SlotsResult Result(SlotsRewardType type, int32_t tokens = 0, int32_t coins = 0) {
    SlotsResult r;
    r.type = static_cast<int32_t>(type);
    if (tokens > 0) r.tokencoin_nums = std::vector<TokenCoinNum>{{1, tokens}};
    if (coins > 0) r.chipcoin_nums = std::vector<ChipCoinNum>{{1, coins}};
    return r;
}

// ---- the reels' symbols and the tower choice (no board needed) ----------------

TEST(SlotsSymbols, ANoWinNeverShowsThreeEqualSymbolsButMayShowTwo) {
    // The fixed seed makes the counts repeat from run to run, so the bounds checked after the loop
    // cannot pass one day and fail the next.
    EngineRandom::InitState(7);
    int pairs = 0;
    std::map<int, int> seen;
    for (int i = 0; i < 10000; ++i) {
        const auto s = Slots::ChooseSymbols(kNone);
        ASSERT_FALSE(s[0] == s[1] && s[1] == s[2]) << "draw " << i;
        // Three equal symbols were ruled out on the line before, so this counts draws with exactly
        // two alike, one per draw wherever the pair sits.
        if (s[0] == s[1] || s[1] == s[2] || s[0] == s[2]) ++pairs;
        for (SlotsCellType t : s) ++seen[static_cast<int>(t)];
    }
    EXPECT_GT(pairs, 1000);           // two of a kind are allowed
    EXPECT_EQ(seen.size(), 6u);       // every symbol turns up
    // An unknown outcome is shown as a no-win too.
    const auto odd = Slots::ChooseSymbols(42);
    EXPECT_FALSE(odd[0] == odd[1] && odd[1] == odd[2]);
}

TEST(SlotsSymbols, AWinShowsItsSymbolOnEveryReel) {
    // Uses the outcome's number as the symbol's number: for outcomes below kSymbols both enums
    // must keep the same order, or a win would show another win's symbol.
    for (int32_t type = 0; type < Slots::kSymbols; ++type) {
        const auto s = Slots::ChooseSymbols(type);
        for (SlotsCellType t : s) EXPECT_EQ(static_cast<int32_t>(t), type);
    }
}

// Tower indexes start at 0 while the built objects are named from 1: 90 tokens give index 1 here,
// and the board test further down finds that win as "tower2".
TEST(SlotsTowers, AGoldenWinBuildsTheTowerOfItsFirstCount) {
    struct Case {
        int32_t tokens, coins, tower;
    } cases[] = {{144, 0, 0}, {90, 0, 1}, {180, 0, 2}, {214, 0, 3}, {0, 112, 4}, {0, 60, 5}, {0, 102, 6}, {0, 72, 7},
                 // a token count that names no tower falls through to the coins
                 {77, 60, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(SlotResultDeal::GetTowerIndex(Result(SlotsRewardType::Golden777, c.tokens, c.coins)), c.tower)
            << c.tokens << " tokens, " << c.coins << " coins";
    // With 50 tokens and no coins neither count names a tower, so the choice is random. Five
    // distinct values with 0 as the lowest and 4 as the highest mean exactly 0 to 4: this fallback
    // does not reach towers 5 to 7. Over 500 draws, missing one of five equally likely values is
    // practically impossible.
    EngineRandom::InitState(3);
    std::map<int32_t, int> random;
    for (int i = 0; i < 500; ++i) ++random[SlotResultDeal::GetTowerIndex(Result(SlotsRewardType::Golden777, 50))];
    EXPECT_EQ(random.size(), 5u);
    EXPECT_EQ(random.begin()->first, 0);
    EXPECT_EQ(random.rbegin()->first, 4);
}

// ---- the machine on the real board -----------------------------------------------

// The cycle as far as the machine needs it: the states switch, but items
// landing in the car and lit collectors change nothing, so a test plays only
// the spins it holds (a shower's or a tower's items reaching the car at
// night would earn more).
struct MachineOnlyCycle : BoardCycleDoor {
    void ChangeSceneState(int32_t state, int32_t countTime, bool restoring) override {
        SceneStateManager::ChangeState(static_cast<SceneState::Id>(state), countTime, restoring);
    }
    // Reports 1 for night and 0 for every other state, so callers of this door cannot tell the
    // remaining states apart.
    int32_t SceneStateId() override { return SceneStateManager::IsNight() ? 1 : 0; }
    bool IsNight() override { return SceneStateManager::IsNight(); }
};

// Boots the real board for each test and drives the machine through its static interface. The
// usual order is Answer, HoldSpins, Night: the request must be in place and the spins held before
// night falls, because Night looks for a spin at once.
class SlotsScenario : public test::BootedBoardTest {
protected:
    // The machine and the day cycle keep static state that outlives a board, so both are reset
    // before booting; a spin left over from an earlier test would otherwise be seen by the new
    // board.
    void SetUp() override {
        BootedBoardTest::SetUp();
        SceneStateManager::ResetForTests();
        Slots::ResetForTests();
        Boot();
    }
    // The game stops first, while the state its objects use is still intact; only then are the
    // statics cleared.
    void TearDown() override {
        StopGame();
        Slots::ResetForTests();
        SceneStateManager::ResetForTests();
        BootedBoardTest::TearDown();
    }
    // The cycle door goes in after the base boot, so that it is the one in force whatever the boot
    // installed. A failed assertion here returns only from this helper, but a fatal failure during
    // SetUp also keeps the test body from running.
    void Boot() {
        ASSERT_NO_FATAL_FAILURE(BootedBoardTest::Boot());
        ASSERT_TRUE(Slots::instance) << "the board has no slot machine";
        BoardCycleDoor::Install(std::make_unique<MachineOnlyCycle>());
    }
    // Results answered in order, then the game server's.
    void Answer(std::vector<SlotsResult> results) {
        // The queue is shared with the request callback, which the machine keeps after this
        // function has returned.
        answers = std::make_shared<std::deque<SlotsResult>>(results.begin(), results.end());
        Slots::SetRequest([q = answers](ServerAction<SlotsResult> action) {
            if (q->empty()) return CashServerHelper::GetSlotsResult(std::move(action));
            SlotsResult r = q->front();
            // Removed before the callback runs, so a request made from inside the callback would
            // get the next result and not this one again. The answer arrives within the request
            // itself, without waiting for a frame.
            q->pop_front();
            action(ResponseData<SlotsResult>::Success(std::move(r)));
        });
    }
    // Switches to night and then asks the machine to look for held spins. With a spin held, it has
    // started by the time this returns; with none held, the machine stays idle.
    void Night() {
        SceneStateManager::ChangeState(SceneState::Id::NIGHT, 600, false);
        Slots::CheckDoSlots();
    }
    // Writes the count without telling the machine. During the night a test must also post
    // ON_ADD_SLOTS_NUM, or nothing starts.
    void HoldSpins(int32_t n) { UserData::SetSlotsNum(n); }
    // isSlotings stays true through the reels, the board effect and the pause after it, so this
    // waits for the whole run of held spins and not just for the reels. It returns false when the
    // time runs out.
    bool WaitIdle(double seconds) {
        return host->StepUntil([] { return !Slots::isSlotings; }, static_cast<int>(seconds * 60), kDt);
    }
    // Counts only frames played through Frame(). WaitIdle and direct calls on the host move the
    // game but not this clock, so a test that measures times has to step with Frame().
    double Now() const { return static_cast<double>(frames) * kDt; }
    void Frame() {
        host->StepFrames(1, kDt);
        ++frames;
    }

    std::shared_ptr<std::deque<SlotsResult>> answers;
    int64_t frames = 0;
};

// The strip is seven cells tall but one turn is six, because the last cell repeats the first. With
// cells 100 high, the content is 700, a turn is 600 and the strip starts at -100. The repeated
// symbol lets the strip jump by a full turn without a visible change.
TEST_F(SlotsScenario, EachReelHoldsTheSixSymbolsAndTheFirstAgainInReverseOrder) {
    ASSERT_EQ(Slots::instance->slotsLines.size(), 3u);
    for (const auto& ref : Slots::instance->slotsLines) {
        SlotsLine* line = ref.Get();
        ASSERT_NE(line, nullptr);
        GameObject* content = line->content.Get();
        ASSERT_NE(content, nullptr);
        std::vector<int> order;
        for (Transform* t : content->transform.Children())
            if (t->Owner().ActiveSelf())
                if (auto* cell = t->Owner().GetComponent<SlotsCell>()) order.push_back(static_cast<int>(cell->type));
        EXPECT_EQ(order, (std::vector<int>{0, 5, 4, 3, 2, 1, 0}));
        EXPECT_FALSE(line->cellPrefab.Get()->ActiveSelf());
        const float h = line->CellHeight();
        ASSERT_GT(h, 0.0f);
        EXPECT_FLOAT_EQ(line->MaxHeightY(), 6 * h);
        EXPECT_FLOAT_EQ(content->Rect()->sizeDelta.y, 7 * h);
        EXPECT_FLOAT_EQ(line->ContentY(), -h);
    }
}

TEST_F(SlotsScenario, ASpinIsTakenOnlyWhenTheLastReelStopsOnTheResultsSymbols) {
    Answer({Result(SlotsRewardType::Green777)});
    // Two spins for one prepared answer: the first plays Green777, and the second finds the queue
    // empty and goes on to the game server.
    HoldSpins(2);
    Night();
    ASSERT_TRUE(Slots::isSlotings);
    ASSERT_TRUE(Slots::IsSpinning());
    std::vector<SlotsLine*> lines;
    for (const auto& ref : Slots::instance->slotsLines) lines.push_back(ref.Get());
    int frame = 0;
    // The count is read before each frame, so the frame that stops the last reel may lower it from
    // 2 to 1, but no earlier one may. The limit of 600 frames is ten seconds.
    while (Slots::IsSpinning() && frame < 600) {
        EXPECT_EQ(UserData::SlotsNum(), 2) << "taken while the reels turn, frame " << frame;
        Frame(), ++frame;
    }
    ASSERT_FALSE(Slots::IsSpinning());
    EXPECT_GT(frame, 60);  // the reels turned for a while
    EXPECT_EQ(UserData::SlotsNum(), 1);
    for (SlotsLine* line : lines) {
        EXPECT_FALSE(line->IsTurning());
        EXPECT_EQ(line->ShownType(), SlotsCellType::Green777);
    }
    // The next spin waits for the 2 s pause, then plays the server's result.
    EXPECT_TRUE(Slots::isSlotings);
    ASSERT_TRUE(WaitIdle(60));
    EXPECT_EQ(UserData::SlotsNum(), 0);
    EXPECT_EQ(Slots::SpinsStarted(), 2);
}

TEST_F(SlotsScenario, SpinsHeldByDayWaitForTheNight) {
    Answer({Result(SlotsRewardType::Green777)});
    SceneStateManager::ChangeState(SceneState::Id::DAY, 0, false);
    HoldSpins(1);
    // The event and the direct check are both ways to wake the machine; by day neither may start a
    // spin or use up the one held.
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_NUM);
    Slots::CheckDoSlots();
    host->StepFor(3.0, kDt);
    EXPECT_FALSE(Slots::isSlotings);
    EXPECT_EQ(Slots::SpinsStarted(), 0);
    EXPECT_EQ(UserData::SlotsNum(), 1);

    Night();
    ASSERT_TRUE(WaitIdle(30));
    EXPECT_EQ(Slots::SpinsStarted(), 1);
    EXPECT_EQ(UserData::SlotsNum(), 0);
    EXPECT_TRUE(Slots::IsMachineShown());
    EXPECT_TRUE(TNGameSystem::Instance->slots.Get()->ActiveSelf());
}

TEST_F(SlotsScenario, ThreeQueuedSpinsPlayOneAfterAnotherTwoSecondsAfterEachEffect) {
    // Three results with effects of different length, so the two seconds have to be counted from
    // the end of each effect and not from the moment the reels stop.
    Answer({Result(SlotsRewardType::NONE), Result(SlotsRewardType::Tokens150, 75), Result(SlotsRewardType::Green777)});
    HoldSpins(3);
    std::vector<double> starts, effectEnds;
    int32_t started = 0;
    bool waiting = false;
    Night();
    // Turns two states into times: a spin starts when the counter moves, and an effect ends when
    // the wait timer first appears. Remembering the last value of each keeps a lasting state from
    // being recorded on every frame.
    auto watch = [&] {
        if (Slots::SpinsStarted() != started) {
            started = Slots::SpinsStarted();
            starts.push_back(Now());
        }
        const bool w = TimerManager::Find(Slots::kWaitTimer) != nullptr;
        if (w && !waiting) effectEnds.push_back(Now());
        waiting = w;
    };
    // Night has already started the first spin, so it is recorded here at time 0; leaving it to
    // the loop would date it one frame late.
    watch();
    for (int i = 0; i < 60 * 60 && (started < 3 || Slots::isSlotings); ++i) {
        Frame();
        watch();
        // Never two at once: a new spin starts only once the previous wait is over.
        ASSERT_LE(static_cast<int>(starts.size()), static_cast<int>(effectEnds.size()) + 1);
    }
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(effectEnds.size(), 3u);
    // Stops one short because the last wait has no spin after it. Both times are read on whole
    // frames, hence the slack: the gap may be from about 1.97 to 2.05 seconds.
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        EXPECT_GE(starts[k + 1] - effectEnds[k], 2.0 - 2 * kDt) << "spin " << k + 1;
        EXPECT_LE(starts[k + 1] - effectEnds[k], 2.0 + 3 * kDt) << "spin " << k + 1;
    }
    // The shower is part of the effect: the third spin came after its last row.
    EXPECT_GT(effectEnds[1] - starts[1], 4.0);
    EXPECT_EQ(UserData::SlotsNum(), 0);
}

TEST_F(SlotsScenario, TheNetworkPanelKeepsTheMachineRetryingAfterFailuresThatComeBackAtOnce) {
    logs.Expect("slot result request failed");
    // Held by shared pointers because the machine keeps the callback until TearDown, when this
    // test's local variables are already gone.
    auto failures = std::make_shared<int>(3);
    auto requests = std::make_shared<int>(0);
    Slots::SetRequest([failures, requests](ServerAction<SlotsResult> action) {
        ++*requests;
        if (*failures > 0) {
            --*failures;
            action(ResponseData<SlotsResult>::Failure(-1, "offline"));
            return;
        }
        action(ResponseData<SlotsResult>::Success(Result(SlotsRewardType::Green777)));
    });
    HoldSpins(1);
    Night();
    PanelManager* panels = PanelManager::Instance();
    ASSERT_NE(panels, nullptr);
    // Attempts 1 to 3 use up the three failures, and the request made by the third panel's close
    // succeeds, which gives the total of four. Each failure arrives inside the request, while the
    // panel just answered may still be closing; half a second later a panel must be up and not on
    // its way out.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        host->StepFor(0.5, kDt);
        EXPECT_EQ(*requests, attempt);
        UINetPanel* net = panels->GetPanel<UINetPanel>(UI::UINETPANEL);
        ASSERT_NE(net, nullptr) << "no network panel after failure " << attempt;
        EXPECT_FALSE(panels->IsClosing(UI::UINETPANEL));
        EXPECT_TRUE(Slots::isSlotings);
        EXPECT_EQ(Slots::SpinsStarted(), 0);
        EXPECT_EQ(UserData::SlotsNum(), 1);  // nothing taken
        // Another spin meanwhile does not start a second request.
        EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_NUM);
        EXPECT_EQ(*requests, attempt);
        // Closing the panel asks again as well: a machine left waiting would never spin again.
        if (attempt < 3) net->OnRetry();
        else net->OnClose();
    }
    ASSERT_TRUE(WaitIdle(30));
    EXPECT_EQ(*requests, 4);
    EXPECT_EQ(Slots::SpinsStarted(), 1);
    EXPECT_EQ(UserData::SlotsNum(), 0);
    // Gives the closing panel time to finish before it is expected to be gone.
    host->StepFor(1.0, kDt);
    EXPECT_EQ(panels->GetPanel<UINetPanel>(UI::UINETPANEL), nullptr);
}

TEST_F(SlotsScenario, AGoldenWinOf90TokensLeavesTowerTwoOnTheBoardAfterTheFullPush) {
    Answer({Result(SlotsRewardType::Golden777, 90)});
    HoldSpins(1);
    Night();
    // Collects the items of active "tower2" objects under the pool's root. Without a root it
    // returns an empty list, which reads as no tower yet.
    auto towerItems = [] {
        std::vector<DropWiget*> items;
        GameObject* root = ObjectPoolManager::PoolRootObject();
        if (!root) return items;
        for (Transform* t : root->transform.Children())
            if (t->Owner().ActiveSelf() && t->Owner().name == "tower2") t->Owner().GetComponentsInChildren<DropWiget>(items);
        return items;
    };
    // Nothing is built before the push has run its course.
    ASSERT_TRUE(host->StepUntil([] { return !Slots::IsSpinning(); }, 6000, kDt));
    host->StepFor(0.5, kDt);
    EXPECT_TRUE(towerItems().empty());
    ASSERT_TRUE(host->StepUntil([&] { return !towerItems().empty(); }, 60 * 40, kDt)) << "no tower after the push";
    const auto items = towerItems();
    // The pieces together must be worth what the result promised: 14 items whose scores add up to
    // 90.
    float worth = 0.0f;
    for (DropWiget* w : items) worth += w->score;
    EXPECT_EQ(items.size(), 14u);
    EXPECT_FLOAT_EQ(worth, 90.0f);
    EXPECT_EQ(UserData::CounterInfo()->shakeGuideStep, 1);  // the first golden win points at the shake button
    ASSERT_TRUE(WaitIdle(5));
}

TEST_F(SlotsScenario, ANoWinWithNoSpinsLeftOffersASpinOnceAndAWinNever) {
    int offers = 0;
    EventSubscription sub = EventCenter::Subscribe(EventID::SLOTSAGAIN, [&](const EventPayload&) { ++offers; });
    // The first no-win leaves one spin held, the second leaves none, and the win also leaves none.
    // Only the second may make the offer.
    Answer({Result(SlotsRewardType::NONE), Result(SlotsRewardType::NONE), Result(SlotsRewardType::Green777)});
    HoldSpins(2);
    Night();
    ASSERT_TRUE(host->StepUntil([] { return UserData::SlotsNum() == 1; }, 6000, kDt));
    EXPECT_EQ(offers, 0);  // a spin is still held
    ASSERT_TRUE(WaitIdle(30));
    EXPECT_EQ(offers, 1);
    const auto& s = Slots::ShownSymbols();
    EXPECT_FALSE(s[0] == s[1] && s[1] == s[2]);

    HoldSpins(1);
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_NUM);
    ASSERT_TRUE(Slots::isSlotings);
    ASSERT_TRUE(WaitIdle(30));
    EXPECT_EQ(offers, 1);  // a win asks nothing
    EXPECT_FALSE(UIMainPanel::Instance() && UIMainPanel::Instance()->slotsAgainFlag);
}

TEST_F(SlotsScenario, ShowerWinsChangeTheBoardAndPutItBackWhenTheShowerEnds) {
    // Starts from a number other than 50, so the later check can tell that the count was changed
    // by the win.
    CoinInSceneListener::instance().SetCoinCountInScene(80);
    Answer({Result(SlotsRewardType::Coins100, 0, 50), Result(SlotsRewardType::Purple777, 100)});
    HoldSpins(2);
    Night();
    // Coins100: coins in play become 50 whatever they were, the coin sound loops, the banner shows.
    ASSERT_TRUE(host->StepUntil([] { return !Slots::IsSpinning(); }, 6000, kDt));
    EXPECT_EQ(CoinInSceneListener::instance().coinCountInScene(), 50);
    host->StepFor(0.2, kDt);
    SoundManager* sound = SoundManager::Instance();
    ASSERT_NE(sound, nullptr);
    EXPECT_NE(sound->LoopSource("sounds/loopfallcoin"), nullptr);
    EXPECT_EQ(sound->LoopSource("sounds/loopfalltoken"), nullptr);
    ASSERT_NE(UIMainPanel::Instance(), nullptr);
    EXPECT_TRUE(UIMainPanel::Instance()->bigWinPanel.Get()->ActiveSelf());

    // Purple777: the pin row goes down for the shower and comes back up after it.
    ASSERT_TRUE(host->StepUntil([] { return Slots::SpinsStarted() == 2 && !Slots::IsSpinning(); }, 60 * 30, kDt));
    GameObject* pins = TNGameSystem::Instance->pinRoot.Get();
    ASSERT_NE(pins, nullptr);
    host->StepFor(TNGameSystem::kPinsSeconds + 0.2, kDt);
    EXPECT_NEAR(pins->transform.LocalPosition().z, TNGameSystem::kPinsDownZ, 0.01);
    ASSERT_TRUE(WaitIdle(30));
    host->StepFor(TNGameSystem::kPinsSeconds + 0.2, kDt);
    EXPECT_NEAR(pins->transform.LocalPosition().z, TNGameSystem::kPinsUpZ, 0.01);
}

// Sets no answers of its own, so the request takes its default way to the game server, whose reply
// is what this test is about.
TEST_F(SlotsScenario, AGrantedSpinAddedAtNightIsAnsweredWithTheGrantedShower) {
    Night();  // nothing held: the machine waits
    ASSERT_FALSE(Slots::isSlotings);
    Slots::AddGiveSlotTime();  // starts the spin at once
    ASSERT_TRUE(Slots::isSlotings);
    ASSERT_TRUE(Slots::LastResult().has_value());
    EXPECT_EQ(Slots::LastResult()->type, static_cast<int32_t>(SlotsRewardType::Tokens150));
    ASSERT_TRUE(Slots::LastResult()->tokencoin_nums.has_value());
    EXPECT_EQ(Slots::LastResult()->tokencoin_nums->front().num, 75);
    EXPECT_FALSE(Slots::giveTime);  // the server took the mark
    ASSERT_TRUE(WaitIdle(30));
    EXPECT_EQ(UserData::SlotsNum(), 0);
}

TEST_F(SlotsScenario, AReelLandsOnEverySymbolFromWhereverTheLastSpinLeftIt) {
    SlotsLine* line = Slots::instance->slotsLines[1].Get();
    ASSERT_NE(line, nullptr);
    const float turn = line->MaxHeightY();
    // Names all six symbols and includes 0 twice in a row, where the reel is asked for the symbol
    // it already shows, as well as moves up and down the order.
    for (int type : {3, 0, 0, 5, 1, 4, 2, 5, 0, 3}) {
        bool done = false;
        line->SlotsTo(static_cast<SlotsCellType>(type), [&] { done = true; });
        float lowest = 0.0f;
        // A reel still turning after ten seconds ends the loop with done unset, so a stuck reel
        // fails the test instead of hanging it.
        for (int f = 0; f < 600 && line->IsTurning(); ++f) {
            Frame();
            lowest = std::min(lowest, line->ContentY());
        }
        ASSERT_TRUE(done) << "symbol " << type;
        EXPECT_EQ(line->ShownType(), static_cast<SlotsCellType>(type));
        // The strip never leaves its one turn, so it always has a cell in the window.
        EXPECT_GE(lowest, -turn - 0.01f);
    }
}

TEST(SlotsSteps, TheSlotsStepRefusesWhatItCannotDo) {
    // The step registry is global, so it is emptied before and after; the step registered here
    // does not reach other tests.
    AutomationSteps::ResetForTests();
    SlotsSteps::Register();
    const AutomationSteps::StepDef* step = AutomationSteps::Find("slots");
    ASSERT_NE(step, nullptr);
    // Limits are tried from both sides: golden accepts 90, a count from the tower table, but not
    // 91; a numeric result may be 6 but not 7; spins may be 3 but neither 0 nor 1000.
    struct Case {
        nlohmann::json in;
        bool ok;
    } cases[] = {
        {{{"action", "result"}, {"value", "golden"}, {"count", 90}}, true},
        {{{"action", "result"}, {"value", "golden"}, {"count", 91}}, false},  // no such prize
        {{{"action", "result"}, {"value", "tokens"}, {"count", 90}}, false},  // a count is for golden wins
        {{{"action", "result"}, {"value", 6}}, true},
        {{{"action", "result"}, {"value", 7}}, false},
        {{{"action", "result"}, {"value", "jackpot"}}, false},
        {{{"action", "spins"}, {"value", 3}}, true},
        {{{"action", "spins"}, {"value", 0}}, false},
        {{{"action", "spins"}, {"value", 1000}}, false},
        {{{"action", "night"}}, true},
        {{{"action", "night"}, {"value", -5}}, false},
        {{{"action", "dance"}}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(step->parse(c.in, error).has_value(), c.ok) << c.in.dump() << " " << error;
        // A refusal must also say why: an empty message would leave a script's writer without a
        // reason.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    AutomationSteps::ResetForTests();
}

}  // namespace
}  // namespace tumbla
