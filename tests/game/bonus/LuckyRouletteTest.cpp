// The lucky roulette in the whole game booted headless on the real board
// scene, with the spin results scripted: the wheel's turn, when the spin is
// taken, the rain, the saved-token release, free time, a night that waits for
// the spin, the "again" offer, night and request failures.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropType.h"
#include "game/board/DropWiget.h"
#include "game/board/TNGameSystem.h"
#include "game/board/WaterFall.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/bonus/SceneStateManager.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIMainPanel.h"
#include "boot/BootTestSupport.h"

namespace tumbla {
namespace {

using Type = RouletteType;
// Every wait is stepped in frames of this fixed length, so the times in these tests are game
// seconds and do not depend on how fast the machine runs. A wait of 0.15 s, for example, is nine
// frames.
constexpr float kDt = 1.0f / 60.0f;
// Rain items appear on the drop line (y 40), the collectors are at y -11.
constexpr float kAboveCollectors = 20.0f;

// Builds a successful answer. Token and coin lists passed empty are not assigned, so those fields
// keep their defaults, and the response code is left alone because only Failure() sets one.
ResponseData<RouletteResult> Answer(Type type, std::vector<TokenCoinNum> tokens = {},
                                    std::vector<ChipCoinNum> coins = {}, int32_t fruit = 0) {
    ResponseData<RouletteResult> r;
    RouletteResult result;
    result.type = static_cast<int32_t>(type);
    if (!tokens.empty()) result.tokencoin_nums = tokens;
    if (!coins.empty()) result.chipcoin_nums = coins;
    result.fruit_type = fruit;
    r.data = result;
    return r;
}

// Leaves the data unset as well as setting the code, so a caller that reads the result without
// checking has nothing to find.
ResponseData<RouletteResult> Failure() {
    ResponseData<RouletteResult> r;
    r.code = -1;
    r.message = "no answer";
    return r;
}

// Answers each request with the next scripted answer (no prize when none is left).
struct ScriptedServer : RouletteServerDoor {
    // Both pointers lead into the fixture, because the server itself is handed over to the door.
    // The tests go on filling the queue and reading the counter there, so both must outlive the
    // installed server.
    std::deque<ResponseData<RouletteResult>>* answers;
    int* requests;
    ScriptedServer(std::deque<ResponseData<RouletteResult>>* a, int* n) : answers(a), requests(n) {}
    void GetRouletteResult(ServerAction<RouletteResult> action) override {
        // Counted before the answer is chosen, so failed requests and those served the default
        // answer count too.
        ++*requests;
        ResponseData<RouletteResult> r = Answer(Type::NOPrize);
        if (!answers->empty()) {
            r = answers->front();
            // The answer is copied and popped before the action runs, so a request made from
            // inside the action gets the next answer and not the same one again.
            answers->pop_front();
        }
        // The action runs before this call returns. Whatever asks for a spin has its answer by the
        // time control is back in the test, with no frame in between.
        action(r);
    }
};

// The items made since it was created, by the kind they had when first seen:
// a token that falls through a collector later changes its kind.
struct NewItemLog {
    // Maps each item's key to the kind it had at first sight. Keys are never removed, so an item
    // is counted at most once.
    std::map<uint64_t, int32_t> seen;
    std::map<int32_t, int> made;
    // Only items first seen above this height count: a collector's
    // conversion makes a new item down at the collectors.
    float minY = -1000.0f;
    explicit NewItemLog(float aboveY = -1000.0f) : minY(aboveY) {
        // Items already on the board are entered as seen without being counted, so the log has to
        // be created before the action under test.
        for (DropWiget* w : TNGameSystem::ItemsOnBoard()) seen[Key(w)] = w->dropType;
    }
    static uint64_t Key(DropWiget* w) {
        // Index and generation are packed into one key, index in the upper 32 bits. An index that
        // comes back with another generation is then a new item and not one seen before.
        const ObjectHandle h = w->Owner().Handle();
        return (static_cast<uint64_t>(h.index) << 32) | h.generation;
    }
    void Poll() {
        // The key is entered before the height is checked. An item first seen below minY is
        // therefore remembered and stays uncounted, even if a later poll finds it higher up.
        for (DropWiget* w : TNGameSystem::ItemsOnBoard())
            if (seen.emplace(Key(w), w->dropType).second && w->OwnerTransform().Position().y > minY)
                ++made[w->dropType];
    }
    int Total() const {
        int n = 0;
        for (auto [type, count] : made) n += count;
        return n;
    }
};

// The angle of the rotation between two quaternions, from their dot product: 0.7071 gives 2 *
// acos(0.7071), which is 90 degrees. The absolute value is needed because q and -q are the same
// rotation, and the clamp to 1 keeps rounding from handing acos a value that yields NaN.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2.0f * std::acos(d));
}

// Each test calls Boot() itself, after SetUp has cleared the static roulette and day/night state
// and put the scripted server in place. Tests then queue answers, trigger spins or call
// SetRewardType directly, and step frames to see what follows.
class LuckyRouletteTest : public test::BootedBoardTest {
protected:
    LuckyRouletteTest() { settleFrames = 1; }
    void SetUp() override {
        BootedBoardTest::SetUp();
        LuckyRoulette::ResetForTests();
        SceneStateManager::ResetForTests();
        // Installed before any boot, so no roulette request made by the running game can miss the
        // script or go uncounted.
        RouletteServerDoor::Install(std::make_unique<ScriptedServer>(&answers, &requests));
    }
    void TearDown() override {
        // The game stops first, so no frame runs on state that is being reset. The door is reset
        // while the queue and counter its server points to still exist.
        StopGame();
        LuckyRoulette::ResetForTests();
        SceneStateManager::ResetForTests();
        RouletteServerDoor::Reset();
        BootedBoardTest::TearDown();
    }

    // The game on the board scene; without the main screen when `mainScreen` is false.
    void Boot(bool mainScreen = true) {
        // Has to be set before the base class boots, which is where the launch options are used.
        launch.mainScreen = mainScreen;
        ASSERT_NO_FATAL_FAILURE(BootedBoardTest::Boot());
        ASSERT_NE(LuckyRoulette::instance, nullptr) << "the wheel is in the board scene";
        board = TNGameSystem::Instance;
        wheel = LuckyRoulette::instance->content.Get();
        hand = LuckyRoulette::instance->hand.Get();
        ASSERT_NE(wheel, nullptr);
        ASSERT_NE(hand, nullptr);
        // The tests use a prize type directly as a child index and find the neighbour modulo 8, so
        // the wheel must have exactly eight slices.
        ASSERT_EQ(wheel->transform.ChildCount(), 8);
    }
    void Wait(double seconds) { host->StepFor(seconds, kDt); }
    // Waits, noting the items made in every frame.
    void Wait(double seconds, NewItemLog& items) {
        // Polls once before the first frame, to catch items made by the call just before the wait.
        items.Poll();
        // Rounded rather than truncated: the float 1/60 is slightly too large, so 0.15 / kDt comes
        // to just under 9 and a plain cast would lose a frame.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) {
            host->Step(kDt);
            items.Poll();
        }
    }
    // Steps until the roulette is idle; the seconds that took.
    double WaitIdle(double limit = 30.0) {
        int frames = 0;
        // A timeout is reported by the EXPECT, but the time counted so far is still returned. The
        // predicate counts the checks that found the roulette running, so one that is idle already
        // gives 0.
        EXPECT_TRUE(host->StepUntil(
            [&] {
                if (!LuckyRoulette::IsRunning()) return true;
                ++frames;
                return false;
            },
            static_cast<int>(limit / kDt), kDt));
        return frames * kDt;
    }
    void FreeTimeRun(bool mainScreen);
    // The child index is the prize type. A slice at rest has scale 15, and x stands for the whole
    // scale.
    float SliceScale(int k) const { return wheel->transform.GetChild(k)->LocalScale().x; }
    float HandY() const { return hand->transform.LocalPosition().y; }
    // Presses the network panel's button `name`.
    void ClickNet(const std::string& name) {
        Wait(0.3);  // past the buttons' tap guard
        PanelManager* panels = PanelManager::Instance();
        GameObject* panel = panels ? panels->GetUI(UI::UINETPANEL).Get() : nullptr;
        ASSERT_NE(panel, nullptr);
        std::vector<Button*> buttons;
        panel->GetComponentsInChildren<Button>(buttons);
        for (Button* b : buttons)
            if (b->Owner().name == name) return b->onClick.Invoke();
        ADD_FAILURE() << "no " << name;
    }

    // The front is served next. An answer must be queued before the spin is added, since adding it
    // can send the request at once.
    std::deque<ResponseData<RouletteResult>> answers;
    int requests = 0;
    TNGameSystem* board = nullptr;
    GameObject* wheel = nullptr;
    GameObject* hand = nullptr;
};

TEST_F(LuckyRouletteTest, TheWheelTurnsFiveTurnsPlusTheSliceAndTheSpinIsTakenOnlyAfterTheHandIsBack) {
    Boot();
    struct Case {
        Type type;
        float degrees;
    };
    // The expected angles are 1800 degrees for five turns plus 45 for each slice: Tokens30 is
    // slice 3 (1800 + 135 = 1935), Dollar777 is slice 0, NOPrize is slice 7 (1800 + 315 = 2115).
    // The second case needs less than the first, so the angle has to be measured anew for each
    // spin.
    for (Case c : {Case{Type::Tokens30, 1935.0f}, Case{Type::Dollar777, 1800.0f}, Case{Type::NOPrize, 2115.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const int slice = static_cast<int>(c.type);
        answers.push_back(Answer(c.type));
        UserData::AddRouletteNum(1);
        // Adding the spin is enough to start the wheel; no frame has to pass.
        ASSERT_TRUE(LuckyRoulette::IsRunning());
        Wait(3.0);
        // Relative and past a full turn, not the short way to the slice.
        EXPECT_GT(LuckyRoulette::WheelAngle(), 720.0f);
        EXPECT_LT(LuckyRoulette::WheelAngle(), c.degrees);
        // Now 5.4 s into the spin, just short of the moment the hand starts down.
        Wait(2.4);
        EXPECT_FLOAT_EQ(HandY(), LuckyRoulette::kHandUpY) << "the hand waits up until 5.5 s";
        Wait(0.35);
        EXPECT_NEAR(HandY(), LuckyRoulette::kHandDownY, 0.01f);
        // Just past the end of the 6 s turn, while the pulse of the winning slice is running.
        Wait(0.3);
        EXPECT_FLOAT_EQ(LuckyRoulette::WheelAngle(), c.degrees);
        EXPECT_EQ(UserData::RouletteNum(), 1) << "not taken while the wheel turns";
        // The winning slice sits where slice 0 started: under the hand.
        const glm::quat sliceNow = wheel->transform.LocalRotation() * wheel->transform.GetChild(slice)->LocalRotation();
        // The slice's own rotation and the wheel's must cancel out to identity, here within half a
        // degree.
        EXPECT_LT(AngleBetween(sliceNow, glm::quat(1, 0, 0, 0)), 0.5f);
        EXPECT_GT(SliceScale(slice), 16.0f) << "the winning slice pulses";
        EXPECT_FLOAT_EQ(SliceScale((slice + 1) % 8), 15.0f);
        const double rest = WaitIdle();
        // 6 s turn, 0.4 s pulse, 1 s pause, 0.2 s hand up: done about 7.6 s after the start.
        EXPECT_NEAR(5.95 + rest, 7.6, 0.1);
        EXPECT_EQ(UserData::RouletteNum(), 0);
        EXPECT_FLOAT_EQ(HandY(), LuckyRoulette::kHandUpY);
        EXPECT_NEAR(SliceScale(slice), 15.0f, 0.01f);
        EXPECT_EQ(LuckyRoulette::Dump()["lastType"], slice);
    }
    // One request for each case: no spin asked twice, and none was started beyond those added.
    EXPECT_EQ(requests, 3);
}

TEST_F(LuckyRouletteTest, ARainMakesItsItemsOneTenthOfASecondApartAndCountsThemDown) {
    Boot();
    std::vector<int32_t> shown, updates;
    EventSubscription hint = EventCenter::Subscribe(EventID::ON_ADD_SLOTS_REWARD_NUM, [&](const EventPayload& p) {
        shown.push_back(UserData::RewardNum);
        EXPECT_EQ(std::any_cast<SlotsLeftCoinNum>(p).num, UserData::RewardNum);
    });
    NewItemLog items(kAboveCollectors);
    bool done = false;
    // Three tokens worth 1 and two worth 5, so five items in all, expected on the board as TOKEN0
    // and TOKEN1.
    RouletteResult rain = *Answer(Type::Tokens10, {{1, 3}, {5, 2}}).data;
    LuckyRoulette::SetRewardType(rain, [&](int32_t left) { updates.push_back(left); }, [&] { done = true; });
    items.Poll();
    EXPECT_EQ(items.Total(), 1) << "the first item at once";
    Wait(0.15, items);
    EXPECT_EQ(items.Total(), 2);
    // The fifth item is due 0.4 s after the first, and 0.65 s have passed by now.
    Wait(0.5, items);
    EXPECT_TRUE(done);
    EXPECT_EQ(items.made, (std::map<int32_t, int>{{TOKEN0, 3}, {TOKEN1, 2}}));
    EXPECT_EQ(updates, (std::vector<int32_t>{4, 3, 2, 1, 0}));
    // The event is sent once more than the update callback is called: it first announces the full
    // count of 5, then follows each item down to 0.
    EXPECT_EQ(shown, (std::vector<int32_t>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(UserData::RewardType, 0);
}

TEST_F(LuckyRouletteTest, AWorthOutsideTheTableMakesNothingButCountsDownAndCoinsFollowTokens) {
    Boot();
    struct Case {
        std::vector<TokenCoinNum> tokens;
        std::vector<ChipCoinNum> coins;
        std::map<int32_t, int> made;
        std::vector<int32_t> updates;
        int32_t rewardType;
    };
    // Tokens and coins are counted down separately. In the second case the single token goes to 0,
    // then the two coins give 1 and 0. Entries with an unknown worth still take their place in the
    // count, so the first case starts from 3 and reports 2, 1, 0 with only one item made.
    const std::vector<Case> cases = {
        // 7 is no token's worth: its two entries make nothing.
        {{{7, 2}, {1, 1}}, {}, {{TOKEN0, 1}}, {2, 1, 0}, 0},
        // An entry without items is passed over; the coins rain after the tokens.
        {{{25, 0}, {100, 1}}, {{2, 2}}, {{TOKEN3, 1}, {COIN1, 2}}, {0, 1, 0}, 1},
        // Coins only; 3 is no coin's worth.
        {{}, {{3, 1}, {20, 1}}, {{COIN4, 1}}, {1, 0}, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        logs.Expect("no item is worth");
        NewItemLog items(kAboveCollectors);
        std::vector<int32_t> updates;
        bool done = false;
        LuckyRoulette::SetRewardType(*Answer(Type::Tokens10, c.tokens, c.coins).data,
                                     [&](int32_t left) { updates.push_back(left); }, [&] { done = true; });
        Wait(0.6, items);
        EXPECT_TRUE(done);
        EXPECT_EQ(items.made, c.made);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(UserData::RewardNum, 0);
        // Stays 0 after a rain of tokens alone and is 1 once coins have rained, also when there
        // were no tokens before them.
        EXPECT_EQ(UserData::RewardType, c.rewardType);
    }
}

TEST_F(LuckyRouletteTest, ASavedTokenReleaseLaunchesEachTokenFromTheJarAndEmptiesIt) {
    Boot();
    UserData::SetSavedCoinNum(4);
    EventCenter::PostDispatchEvent(EventID::ON_SAVEDCOIN);
    EXPECT_EQ(board->txtSaved, "4/6");
    // No height limit here, because these tokens start at the jar and not on the drop line.
    NewItemLog items;
    bool done = false;
    LuckyRoulette::SetRewardType(*Answer(Type::SavedCoins).data, {}, [&] { done = true; });
    items.Poll();
    // Already 3: the first token leaves within the call, and the other three follow 0.15 s apart.
    std::vector<int32_t> jar{UserData::SavedCoinNum()};
    std::vector<int> launched{items.Total()};
    for (int step = 0; step < 3; ++step) {
        Wait(0.15, items);
        jar.push_back(UserData::SavedCoinNum());
        launched.push_back(items.Total());
    }
    EXPECT_EQ(jar, (std::vector<int32_t>{3, 2, 1, 0}));
    EXPECT_EQ(launched, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(done) << "the last token still gets its 0.15 s";
    // The last token left 0.45 s after the first, so the release is over at 0.6 s and this wait
    // reaches 0.65 s.
    Wait(0.2, items);
    EXPECT_TRUE(done);
    EXPECT_EQ(items.made, (std::map<int32_t, int>{{TOKEN0, 4}}));
    EXPECT_EQ(board->txtSaved, "0/6") << "the jar is refreshed";

    // An empty jar ends one frame later with nothing made.
    done = false;
    LuckyRoulette::SetRewardType(*Answer(Type::SavedCoins).data, {}, [&] { done = true; });
    EXPECT_FALSE(done);
    Wait(kDt, items);
    EXPECT_TRUE(done);
    EXPECT_EQ(items.Total(), 4);
}

TEST_F(LuckyRouletteTest, ReleasedTokensLeaveFromTheSavedTokenPoint) {
    Boot();
    UserData::SetSavedCoinNum(1);
    LuckyRoulette::SetRewardType(*Answer(Type::SavedCoins).data, {}, {});
    std::vector<DropWiget*> at;
    // Checked before any frame is stepped, so the token has not yet moved from where it was made.
    for (DropWiget* w : TNGameSystem::ItemsOnBoard())
        if (glm::length(w->OwnerTransform().Position() - board->savedSpwanPosVec) < 0.01f) at.push_back(w);
    EXPECT_EQ(at.size(), 1u);
}

// Thirty seconds of free drops, counted by the main screen's energy counter
// or, without a main screen, by the roulette itself.
void LuckyRouletteTest::FreeTimeRun(bool mainScreen) {
    Boot(mainScreen);
    // A fatal failure inside Boot() only leaves Boot(), so it has to be checked here before the
    // board is used.
    if (HasFatalFailure()) return;
    // Adds the difference, which may be negative, so the energy is exactly 10 whatever the boot
    // left.
    UserData::PhysicalAdd(0, 10 - UserData::PhysicalCount());
    ASSERT_EQ(UserData::PhysicalCount(), 10);
    LuckyRoulette::SetRewardType(*Answer(Type::FreeTime).data, {}, {});
    EXPECT_EQ(LuckyRoulette::countTime, LuckyRoulette::kFreeTimeSeconds);
    if (mainScreen) {
        UIMainPanel* main = UIMainPanel::Instance();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->freeTimePanel.Get()->ActiveSelf());
    }
    for (int i = 0; i < 5; ++i) board->Spwan({270.0f, 620.0f});
    EXPECT_EQ(UserData::PhysicalCount(), 10);
    EXPECT_TRUE(BoardBonusDoor::Get().IsFreeTimeRunning()) << "the board drops with no energy";
    Wait(29.9);
    board->Spwan({270.0f, 620.0f});
    EXPECT_EQ(UserData::PhysicalCount(), 10) << "still free at 29.9 s";
    Wait(0.2);
    EXPECT_EQ(LuckyRoulette::countTime, 0);
    EXPECT_FALSE(BoardBonusDoor::Get().IsFreeTimeRunning());
    // At 30.1 s the free time is over, and this one drop takes the energy from 10 to 9.
    board->Spwan({270.0f, 620.0f});
    EXPECT_EQ(UserData::PhysicalCount(), 9);
}

TEST_F(LuckyRouletteTest, FreeTimeMakesDropsFreeForThirtySecondsThenTheyCostAgain) { FreeTimeRun(true); }

TEST_F(LuckyRouletteTest, FreeTimeEndsAfterThirtySecondsWithoutAMainScreenToo) { FreeTimeRun(false); }

TEST_F(LuckyRouletteTest, ACrazyNightAskedForDuringASpinStartsTwoSecondsAfterThePrizeSequence) {
    Boot();
    answers.push_back(Answer(Type::Dollar777));
    // Two spins, so that one is left over to show that the night holds it back.
    UserData::AddRouletteNum(2);
    const int32_t slotsBefore = UserData::SlotsNum();
    Wait(3.0);
    // Asked for in the middle of the 6 s turn, so the board only notes the wish in waitToNight and
    // it stays day.
    board->StartCrazyNight();
    EXPECT_TRUE(board->waitToNight);
    EXPECT_FALSE(SceneStateManager::IsNight());
    WaitIdle();
    EXPECT_FALSE(board->waitToNight) << "the roulette took it";
    EXPECT_EQ(UserData::SlotsNum(), slotsBefore + 1) << "one slot spin granted";
    UIMainPanel* main = UIMainPanel::Instance();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->nightHint.Get()->ActiveSelf());
    // Together with the next wait this brackets the two second delay: still day at 1.9 s, night at
    // 2.05 s.
    Wait(1.9);
    EXPECT_FALSE(SceneStateManager::IsNight());
    Wait(0.15);
    EXPECT_TRUE(SceneStateManager::IsNight());
    EXPECT_FALSE(main->nightHint.Get()->ActiveSelf());
    Wait(1.0);
    EXPECT_EQ(requests, 1) << "the spin left waits for the day";
    EXPECT_EQ(UserData::RouletteNum(), 1);
}

TEST_F(LuckyRouletteTest, NoPrizeWithNoSpinLeftOffersAnotherElseTheNextSpinStartsAtOnce) {
    Boot();
    struct Case {
        int32_t spins;
        int offers;
    };
    for (Case c : {Case{1, 1}, Case{2, 0}}) {
        SCOPED_TRACE(c.spins);
        int offers = 0;
        EventSubscription again = EventCenter::Subscribe(EventID::ROULETTEAGAIN, [&](const EventPayload&) { ++offers; });
        logs.Expect("UIRouletteAgainPanel");
        // Reset for each case, because the loop below takes a count of 2 as the sign that this
        // case's second spin has started.
        requests = 0;
        answers.push_back(Answer(Type::NOPrize));
        answers.push_back(Answer(Type::NOPrize));
        UserData::AddRouletteNum(c.spins);
        // Until the first spin's sequence is over (or the second has started).
        ASSERT_TRUE(host->StepUntil([&] { return requests == 2 || !LuckyRoulette::IsRunning(); }, 6000, kDt));
        EXPECT_EQ(offers, c.offers);
        if (c.spins == 2) {
            EXPECT_TRUE(LuckyRoulette::IsRunning()) << "the next spin started in the frame the first ended";
            // A finished wheel would stand at 1800 degrees or more, so a small angle proves a
            // fresh turn.
            EXPECT_LT(LuckyRoulette::WheelAngle(), 30.0f);
            WaitIdle();
            EXPECT_EQ(offers, 1) << "the last empty spin offers one";
        }
        EXPECT_EQ(UserData::RouletteNum(), 0);
        // With one spin only one of the two queued answers is used; the other must not be left for
        // the next case.
        answers.clear();
    }
}

TEST_F(LuckyRouletteTest, TheWheelNeverSpinsAtNightItsSpinsWaitForTheDay) {
    Boot();
    SceneStateManager::ChangeState(SceneState::Id::NIGHT, 45, false);
    UserData::AddRouletteNum(1);
    // Neither adding the spin nor asking outright may start the wheel at night.
    LuckyRoulette::CheckDoRoulette();
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(LuckyRoulette::IsRunning());
    SceneStateManager::ChangeState(SceneState::Id::DAY, 0, false);
    LuckyRoulette::CheckDoRoulette();
    // Exactly one request, whether the change to day or the check after it set it off.
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(LuckyRoulette::IsRunning());
}

TEST_F(LuckyRouletteTest, AFailedRequestWaitsOnTheNetworkPanelAndItsRetryAsksAgain) {
    Boot();
    logs.Expect("roulette request failed");
    answers.push_back(Failure());
    answers.push_back(Answer(Type::Dollar777));
    UserData::AddRouletteNum(1);
    // The failure is delivered inside AddRouletteNum, so the panel is expected straight away.
    EXPECT_EQ(requests, 1);
    PanelManager* panels = PanelManager::Instance();
    ASSERT_NE(panels, nullptr);
    EXPECT_TRUE(panels->GetUI(UI::UINETPANEL).Get());
    EXPECT_TRUE(LuckyRoulette::IsRunning()) << "nothing else starts meanwhile";
    UserData::AddRouletteNum(1);
    EXPECT_EQ(requests, 1);
    ClickNet("retryBtn");
    EXPECT_EQ(requests, 2);
    WaitIdle();
    EXPECT_EQ(UserData::RouletteNum(), 0) << "the second spin followed the first";
    // The failed request, its retry and the second spin. The script is empty by then, so that last
    // one gets the default answer without a prize.
    EXPECT_EQ(requests, 3);

    // Closing the panel gives up for now; nothing is taken and the next spin asks again.
    answers.push_back(Failure());
    UserData::AddRouletteNum(1);
    EXPECT_EQ(requests, 4);
    ClickNet("closeBtn");
    EXPECT_FALSE(LuckyRoulette::IsRunning());
    // The spin was never taken, so adding another below makes two held and sends one new request.
    EXPECT_EQ(UserData::RouletteNum(), 1);
    UserData::AddRouletteNum(1);
    EXPECT_EQ(requests, 5);
}

TEST_F(LuckyRouletteTest, ABottleAndACoinPrizeLandOnTheBoard) {
    Boot();
    NewItemLog items;
    bool done = false;
    LuckyRoulette::SetRewardType(*Answer(Type::DriftBottle, {}, {}, 20).data, {}, [&] { done = true; });
    // A bottle is made within the call, without the spacing in time that a rain has.
    EXPECT_TRUE(done);
    items.Poll();
    EXPECT_EQ(items.made, (std::map<int32_t, int>{{Fruit0 + 20, 1}}));

    // Set to 0 first, so the 10 expected below can only come from the coin prize.
    CoinInSceneListener::instance().SetCoinCountInScene(0);
    LuckyRoulette::SetRewardType(*Answer(Type::Coins10, {}, {{1, 2}}).data, {}, {});
    EXPECT_EQ(CoinInSceneListener::instance().coinCountInScene(), 10) << "the collectors offer coin tiers";
    Wait(0.3, items);
    EXPECT_EQ(items.made[COIN0], 2);
}

}  // namespace
}  // namespace tumbla
