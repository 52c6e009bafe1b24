// The day/night cycle in the game booted headless on a seeded local server:
// the collection stage and its countdown, the night and its end, crazy
// nights, a restored state, and the tappable jar over the board.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devserver/core/EmbeddedBackends.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ImageRaycastFilter.h"
#include "engine/ui/UiLayout.h"
#include "game/ads/AdsDoors.h"
#include "game/board/BoardDoors.h"
#include "game/board/CheckWall.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/CycleScene.h"
#include "game/bonus/CycleStartup.h"
#include "game/bonus/LuckyEnergy.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/bonus/SceneStateManager.h"
#include "game/bonus/SceneStates.h"
#include "game/bonus/Slots.h"
#include "engine/ui/Graphic.h"
#include "game/core/ConstStr.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIMainWidgets.h"
#include "boot/BootTestSupport.h"

namespace tumbla {
namespace {

using Stage = ConstStr::GameStage;
// One seed for both the booted game and the local server's random helper, so each run sees the
// same sequence of results.
constexpr uint32_t kSeed = 20261225;
constexpr float kDt = 1.0f / 60.0f;

// Unlike a scripted test, each one here runs the real game against backends embedded in this
// process. SetUp starts the backends and boots the board, the tests drive the cycle through the
// board and its doors, and TearDown takes the world apart before it stops the backends.
class SceneStateTest : public test::BootedBoardTest {
protected:
    SceneStateTest() {
        seed = kSeed;
        settleFrames = 1;
        launch.backendClients = true;
    }
    void SetUp() override {
        BootedBoardTest::SetUp();
        // Seeded before the backends start and the game boots, so that random draws made during
        // the boot are repeatable too.
        ShadowServer::RandomHelper::SeedForTests(static_cast<int32_t>(kSeed));
        logs.Expect("DeserializeJsonError 1: ");
        // The push binding 5 s after a boot keeps the first boot's backend
        // address in this process: a later test's binding finds it closed.
        logs.Expect("/user/push/bind");
        // The backends must be running before the boot, since the game is launched with its
        // backend clients on.
        backends = StartEmbeddedBackends();
        ASSERT_TRUE(backends);
        ASSERT_NO_FATAL_FAILURE(Boot());
        board = TNGameSystem::Instance;
    }
    void TearDown() override {
        // Every object goes through its OnDestroy (singletons let go of
        // themselves), so the next test's boot starts clean in this process.
        if (host) {
            // The roots are collected into a list of their own first, because destroying objects
            // changes the world that is being walked.
            std::vector<Transform*> roots = host->GetWorld().RootTransforms();
            for (Transform* root : roots) host->GetWorld().Destroy(root->Owner());
            // One more frame while the game still runs, so that the destruction is carried out
            // before the host goes away.
            host->Step(kDt);
        }
        // The game stops before the backends, so no client is left talking to a server that has
        // gone.
        StopGame();
        if (backends) backends->Stop();
        backends.reset();
        BootedBoardTest::TearDown();
    }

    // Lights every collector and then has the board check them, which is what opens the collection
    // stage by day. Setting the lights alone is not relied on to do so.
    void LightAll() {
        for (CheckWall* w : board->Collectors()) w->SetIsLightOn(true);
        board->CheckTumbla(0);
    }
    void Wait(double seconds) { host->StepFor(seconds, kDt); }
    // The number on the countdown: one less than the seconds given when it starts, and -1 after a
    // collection has run out and its display is gone.
    int32_t Shown() const { return SceneStateManager::ShownCount(); }
    bool Night() const { return SceneStateManager::IsNight(); }
    int32_t LightsLit() const {
        int32_t n = 0;
        for (CheckWall* w : board->Collectors()) n += w->isLightOn;
        return n;
    }
    // Records whether a collection has ever succeeded, which decides how the next run-out ends:
    // without a success the stage starts over, with one the lights go off.
    void SetCollectedBefore(bool value) {
        auto counter = UserData::CounterInfo();
        counter->hasCollectSuccess = value;
        UserData::SetCounterInfo(counter);
    }

    std::unique_ptr<DevServer> backends;
    // Owned by the world, so it is not to be used once TearDown has destroyed the root objects.
    TNGameSystem* board = nullptr;
};

TEST_F(SceneStateTest, TheCollectionStageCounts59To0AndTheFirstOneStartsAgainInsteadOfFailing) {
    ASSERT_FALSE(Night());
    ASSERT_EQ(board->GameStage, Stage::Rouletee_LightOff);
    LightAll();
    EXPECT_EQ(board->GameStage, Stage::Rouletee_Collect1);
    EXPECT_EQ(Shown(), 59) << "the stage's first frame shows 59";
    EXPECT_TRUE(BoxLightHintText::IsShown());
    ASSERT_TRUE(AniControl::Instance());
    EXPECT_TRUE(AniControl::Instance()->IsCarBlinking()) << "the car blinks with the moon lights";
    EXPECT_FALSE(AniControl::Instance()->IsNightLook());

    Wait(10.0);
    const int32_t at10 = Shown();
    EXPECT_EQ(at10, 49);
    LightAll();  // lit again while the stage runs: nothing changes
    EXPECT_EQ(Shown(), at10);

    // Brings the stage to 59 s. The two extra frames absorb rounding in the summed frame times, so
    // the last change of the number has surely happened.
    Wait(49.0 + 2 * kDt);
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(board->GameStage, Stage::Rouletee_Collect1);
    // Crosses the 60 s mark, where the run ends and, on this first attempt, begins again at 59.
    Wait(1.0);
    // Never collected before: another full 60 s run.
    EXPECT_EQ(board->GameStage, Stage::Rouletee_Collect1);
    EXPECT_EQ(Shown(), 59);
    EXPECT_FALSE(Night());
}

TEST_F(SceneStateTest, AfterASuccessARunOutCollectionSwitchesTheLightsOffAndHidesTheHint) {
    // Must be set before the stage runs out, as it selects the other ending.
    SetCollectedBefore(true);
    LightAll();
    Wait(60.0 + 2 * kDt);
    EXPECT_EQ(board->GameStage, Stage::Rouletee_LightOff);
    EXPECT_EQ(LightsLit(), 0);
    EXPECT_FALSE(BoxLightHintText::IsShown());
    EXPECT_EQ(Shown(), -1);
}

TEST_F(SceneStateTest, ThreeCarItemsWhileTheRouletteSpinsStartTheNightOnlyAfterItsSequenceEnds) {
    // The start value is kept because a booted account may already hold spins; the checks below
    // compare with it.
    const int32_t spins = UserData::SlotsNum();
    LightAll();
    // By day a car item also earns a roulette spin, and that spin starts the wheel at once. The
    // two items that follow complete the collection while it is turning.
    BoardCycleDoor::Get().OnCollected();
    ASSERT_TRUE(LuckyRoulette::IsRunning()) << "the first car item wakes the roulette";
    BoardCycleDoor::Get().OnCollected();
    BoardCycleDoor::Get().OnCollected();
    EXPECT_EQ(board->GameStage, Stage::Rouletee_Collect2);
    EXPECT_EQ(UserData::SlotsNum(), spins) << "the spin waits for the roulette";
    // Longer than the two seconds a night normally takes to arrive, yet shorter than the wheel's
    // turn, so only the running roulette can be holding it back.
    Wait(2.5);
    EXPECT_FALSE(Night());
    // Stops at whichever comes first, the roulette going idle or the night. If both came in the
    // same frame, the check below would fail.
    ASSERT_TRUE(host->StepUntil([] { return !LuckyRoulette::IsRunning() || SceneStateManager::IsNight(); }, 60 * 30, kDt));
    EXPECT_FALSE(Night()) << "the night comes after the roulette's sequence, not with it";
    // The two second delay is counted from the end of the roulette's sequence, so this wait is
    // enough to get past it.
    Wait(2.5);
    EXPECT_TRUE(Night());
    EXPECT_EQ(board->GameStage, Stage::Slots_UnExpire);
    // The slot machine may have started by now and taken a spin from the count, so a running one
    // is added back. At least one more is required, not exactly one, since items on the board can
    // earn others.
    EXPECT_GE(UserData::SlotsNum() + (Slots::isSlotings ? 1 : 0), spins + 1) << "one spin granted for the collection";
}

TEST_F(SceneStateTest, ThreeCarItemsGrantASpinAndTheNightStartsTwoSecondsLaterAt44) {
    // Without a wheel nothing spins by day, so the night follows at once.
    if (GameObject* wheel = host->GetWorld().Find("Roulette")) host->GetWorld().Destroy(*wheel);
    // Lets the removal of the wheel take effect before the roulette is asked whether it is
    // running.
    host->Step(kDt);
    ASSERT_FALSE(LuckyRoulette::IsRunning());
    const int32_t spins = UserData::SlotsNum();
    const int32_t roulette = UserData::RouletteNum();
    LightAll();
    for (int i = 0; i < 3; ++i) BoardCycleDoor::Get().OnCollected();
    // Granted inside the third call, without a frame in between; with no roulette running there is
    // nothing to wait for.
    EXPECT_EQ(UserData::SlotsNum(), spins + 1);
    EXPECT_EQ(UserData::RouletteNum(), roulette + 3) << "every car item by day earns a roulette spin";
    EXPECT_EQ(board->GameStage, Stage::Rouletee_Collect2);
    EXPECT_TRUE(UserData::CounterInfo()->hasCollectSuccess);

    // The roulette asking before a spin while the night is on its way:
    // it waits, and no second spin is granted.
    EXPECT_TRUE(SceneStateManager::CurState()->JudgeWhetherLottery());
    EXPECT_EQ(UserData::SlotsNum(), spins + 1);

    // The two waits bracket the two second delay: still day at 1.9 s, night at 2.1 s.
    Wait(1.9);
    EXPECT_FALSE(Night());
    Wait(0.2);
    ASSERT_TRUE(Night());
    // The night gets 45 s and its first frame already shows one less.
    EXPECT_EQ(Shown(), 44);
    EXPECT_EQ(board->GameStage, Stage::Slots_UnExpire);
    EXPECT_EQ(LightsLit(), 5);
    EXPECT_EQ(AniControl::LastSwitch(), AniControl::kToNight);
    ASSERT_TRUE(AniControl::Instance());
    EXPECT_FALSE(AniControl::Instance()->IsCarBlinking()) << "the moon lights go with the day";
    Wait(0.7);
    EXPECT_TRUE(AniControl::Instance()->IsNightLook()) << "half-way through the switch the night look is on";
    EXPECT_EQ(ShadowServerData::EnterNightTime(), 1);

    // A car item at night is another spin (the board's own items may have
    // earned some meanwhile).
    const int32_t held = UserData::SlotsNum();
    BoardCycleDoor::Get().OnCollected();
    EXPECT_EQ(UserData::SlotsNum(), held + 1);

    // The countdown ends with spins still held: the night waits for them.
    Wait(45.0 + 2 * kDt);
    EXPECT_TRUE(Night());
    EXPECT_EQ(board->GameStage, Stage::Slots_Expire);
    SceneState* night = SceneStateManager::CurState();
    EXPECT_FALSE(night->JudgeWhetherLottery()) << "spins are left: the machine spins on";
    UserData::SetSlotsNum(0);
    // The same question with no spin left ends the night within the call: true tells the machine
    // not to spin, and the state is already day when it returns.
    EXPECT_TRUE(night->JudgeWhetherLottery());
    EXPECT_FALSE(Night());
    EXPECT_EQ(board->GameStage, Stage::Rouletee_LightOff);
    EXPECT_EQ(LightsLit(), 0);
}

TEST_F(SceneStateTest, ANightWhoseSpinsAreUsedUpEndsInDayWhenItsCountdownEnds) {
    // With no spin held there is nothing to wait for, so the countdown alone can end the night.
    UserData::SetSlotsNum(0);
    BoardCycleDoor::Get().ChangeSceneState(1, 45, false);
    ASSERT_TRUE(Night());
    Wait(44.5);
    EXPECT_TRUE(Night());
    // Just past 45 s in all, with two frames to spare for rounding.
    Wait(0.5 + 2 * kDt);
    EXPECT_FALSE(Night());
    EXPECT_EQ(board->GameStage, Stage::Rouletee_LightOff);
    // The very first night: the wall guide was started, and its end asks for a rating once.
    EXPECT_EQ(UserData::CounterInfo()->wallGuideStep, 1);
    EXPECT_EQ(UserData::CounterInfo()->freeTimeGuideStep, 1);
    EXPECT_TRUE(UserData::CounterInfo()->isRateGuideFinish);
    // The rating panel is looked for one frame after the day has begun.
    host->Step(kDt);
    EXPECT_TRUE(PanelManager::Instance()->GetUI(UI::UI_RATE_PANEL).Get());
}

TEST_F(SceneStateTest, TheTutorialsCollectionStepOpensTheGuidePanelWithTheStage) {
    // The tutorial has to stand at its collection step before the lights go on, as the panel is
    // opened together with the stage.
    UserData::SetCurGuideID(5);
    LightAll();
    host->Step(kDt);
    EXPECT_TRUE(PanelManager::Instance()->GetUI(UI::UIGUIDEPANEL).Get());
}

TEST_F(SceneStateTest, ACrazyNightDuringTheNightAddsFortyFiveSeconds) {
    UserData::SetSlotsNum(0);
    BoardCycleDoor::Get().ChangeSceneState(1, 45, false);
    // One frame past ten seconds, so the number has gone from 44 to 34.
    Wait(10.0 + kDt);
    ASSERT_EQ(Shown(), 34);
    LuckyEnergy::AddPower(100);
    board->StartCrazyNight();
    EXPECT_TRUE(Night());
    // The 45 s are added to what is left instead of replacing it: 34 + 45 = 79, shown as 78
    // because the display runs one below the seconds given.
    EXPECT_EQ(Shown(), 78);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 0);
    // Past the end of the first 45 s, so the night can only still be running on the added time.
    // The next wait brings the total to 80 s, beyond the 79.
    Wait(60.0);
    EXPECT_TRUE(Night()) << "the night runs 79 s from the crazy night on";
    Wait(20.0);
    EXPECT_FALSE(Night());
}

TEST_F(SceneStateTest, FourCrazyNightsInOneDayStopTheJar) {
    // Only the first round starts by day; the later ones fall into the running night and extend
    // it. The energy must reach 100 in every round, the fourth included, so the stop comes after
    // the fourth night and not before it.
    for (int i = 0; i < 4; ++i) {
        LuckyEnergy::AddPower(100);
        ASSERT_EQ(LuckyEnergy::LuckyPower(), 100) << "night " << i + 1;
        board->StartCrazyNight();
        // Covers the two second delay before a night that is asked for by day.
        Wait(2.5);
        EXPECT_TRUE(Night());
    }
    EXPECT_EQ(LuckyEnergy::Times(), 4);
    LuckyEnergy::AddPower(10);
    // The ads door is a second way to add energy and has to respect the same limit.
    AdsLuckyEnergyDoor::Get().AddPower(10);
    EXPECT_EQ(LuckyEnergy::LuckyPower(), 0);
    EXPECT_EQ(TNGameSystem::LuckyEnergyPanelName(), UI::UI_CRAZYNIGHT_PANEL);
}

TEST_F(SceneStateTest, ARestoredCollectionResumesItsCountOnlyPastTheGuidesCollectionStep) {
    // The parent of the first moon light, which is shown or hidden as a whole.
    GameObject* moons = board->moonSpts.at(0).Get()->transform.Parent()->Owner().Handle().Get();
    struct Case {
        // The tutorial step, the board's saved stage, and the number the countdown showed when it
        // was saved.
        int32_t guide, stage, saved;
        int32_t firstShown;  // 0: no countdown runs
        bool moonsShown;
    } cases[] = {{7, Stage::Rouletee_Collect1, 42, 41, true},
                 {5, Stage::Rouletee_Collect1, 42, 0, false},
                 // The hourglass was hidden (-1) when the board was saved: nothing to resume.
                 {7, Stage::Rouletee_LightOff, -1, 0, false}};
    for (const Case& c : cases) {
        // Puts the cycle back to its start for each case, so no countdown from the case before is
        // still running.
        SceneStateManager::ResetForTests();
        BoxLightHintText::Hide();  // as a fresh start has it
        UserData::SetCurGuideID(c.guide);
        board->GameStage = c.stage;
        // State 0 is day, and true marks a restored state rather than a fresh change.
        BoardCycleDoor::Get().ChangeSceneState(0, c.saved, true);
        EXPECT_EQ(Shown(), c.firstShown) << "guide " << c.guide << " saved " << c.saved;
        // The hint depends on the saved stage alone. In the second case it is shown although no
        // countdown runs, because the tutorial has not passed step 5.
        EXPECT_EQ(BoxLightHintText::IsShown(), c.stage != Stage::Rouletee_LightOff);
        EXPECT_EQ(moons->ActiveSelf(), c.moonsShown) << "guide " << c.guide << " saved " << c.saved;
        Wait(1.0 + kDt);
        // One second later a running countdown has gone from 41 to 40, while one that never
        // started stays at 0 and does not drop below it.
        EXPECT_EQ(Shown(), c.firstShown ? c.firstShown - 1 : 0) << "guide " << c.guide << " saved " << c.saved;
        EXPECT_EQ(board->GameStage, c.stage);
    }
}

TEST_F(SceneStateTest, TappingTheLuckyEnergyJarOpensItsPanelAndDropsNothing) {
    GameObject* button = host->GetWorld().Find("UIRoot/Canvas/Layer1/UIBoardAnchors/btnLuckyEnergy");
    ASSERT_TRUE(button);
    Wait(0.5);
    const int64_t drops = board->dropCount;
    // The button's centre is in canvas units, while the pointer is fed in screen units, so it has
    // to be converted through the current layout.
    const CanvasRect r = UiRect(*button);
    const glm::vec2 at = CanvasToScreen(r.Center(), UiScreen::Layout());
    // Press and release go into separate frames, each opened with BeginFrame, so that the game
    // sees a complete tap on one spot.
    input.BeginFrame();
    input.OnPointerDown(kMousePointerId, at);
    host->Step(kDt);
    input.BeginFrame();
    input.OnPointerUp(kMousePointerId, at);
    host->Step(kDt);
    Wait(0.5);
    EXPECT_TRUE(PanelManager::Instance()->GetUI(UI::UI_LUCKYENERGY_PANEL).Get());
    // The jar lies over the board, where a tap would drop an item if the button let it through.
    EXPECT_EQ(board->dropCount, drops);
}

// The jars' tap areas sit over the board beside the top bar's buttons:
// every point of a button, its corners included, reaches that button and no
// neighbour. A round button is taken over the square inside its face (its
// see-through corners pass taps on by design).
TEST_F(SceneStateTest, EveryPointOfTheJarsAndTheTopBarButtonsReachesItsOwnButton) {
    Wait(0.5);
    EventSystem* events = EventSystem::Current();
    ASSERT_TRUE(events);
    const char* const buttons[] = {"UIRoot/Canvas/Layer1/UIBoardAnchors/btnLightHouse",
                                   "UIRoot/Canvas/Layer1/UIBoardAnchors/btnLuckyEnergy",
                                   "UIRoot/Canvas/Layer1/UIMainPanel/Content/topBar/infoBtn",
                                   "UIRoot/Canvas/Layer1/UIMainPanel/Content/topBar/settingBtn",
                                   "UIRoot/Canvas/Layer1/UIMainPanel/Content/topBar/maxBonusBtn"};
    constexpr int kSteps = 8;  // a 9 x 9 grid from corner to corner
    for (glm::vec2 window : {glm::vec2{540, 960}, glm::vec2{1080, 1920}}) {
        Screen::SetSize(window);
        Wait(0.1);  // the anchors follow the board through the new camera
        // The same layout is used for the button's rectangle and for the raycast, so both are in
        // the units of the window size being tested.
        const CanvasLayout layout = CanvasLayout::Fit(window);
        for (const char* path : buttons) {
            GameObject* button = host->GetWorld().Find(path);
            ASSERT_TRUE(button) << path;
            const CanvasRect r = UiRect(*button, layout);
            const glm::vec2 half = r.size * 0.5f;
            const glm::vec2 centre = r.min + half;
            const bool round = button->GetComponent<ImageRaycastFilter>() != nullptr;
            // The largest square inside a circle reaches 0.707 of the radius, so 0.65 keeps the
            // corners on the round face. Other buttons are tested to one unit inside their edge,
            // which leaves out points exactly on the border.
            const glm::vec2 reach = round ? half * 0.65f : half - glm::vec2(1.0f);
            int missed = 0;
            std::string first;
            for (int i = 0; i <= kSteps; ++i)
                for (int j = 0; j <= kSteps; ++j) {
                    // Maps the steps to -1..1 on both axes: step 0 is one edge, 4 the centre and 8
                    // the opposite edge.
                    const glm::vec2 f{2.0f * i / kSteps - 1.0f, 2.0f * j / kSteps - 1.0f};
                    const glm::vec2 at = centre + f * reach;
                    GameObject* hit = events->Raycast(host->GetWorld(), at, layout);
                    // A hit on a label or icon inside the button counts as the button itself.
                    if (hit && hit->transform.IsChildOf(button->transform)) continue;
                    // Goes on counting after the first miss but describes only that one, so a
                    // covered button gives one message instead of up to 81.
                    if (missed++ == 0)
                        first = "(" + std::to_string(f.x) + ", " + std::to_string(f.y) + ") reaches " +
                                (hit ? hit->name : std::string("nothing"));
                }
            EXPECT_EQ(missed, 0) << path << " at " << window.x << "x" << window.y << ", first " << first;
        }
    }
    // The screen size is shared by the whole process, so it is put back for the tests that follow.
    Screen::SetSize({540.0f, 960.0f});
}

TEST_F(SceneStateTest, TheFirstNightsEndAsksForARatingOnceAndLaterNightsDoNot) {
    auto counter = UserData::CounterInfo();
    // Cleared explicitly, so the first round really is the first time the rating can be asked for.
    counter->isRateGuideFinish = false;
    UserData::SetCounterInfo(counter);
    PanelManager* panels = PanelManager::Instance();
    ASSERT_TRUE(panels);
    for (int night = 1; night <= 2; ++night) {
        SCOPED_TRACE(night);
        SceneStateManager::ChangeState(SceneState::Id::NIGHT, 45, false);
        Wait(0.5);
        EXPECT_FALSE(panels->GetUI(UI::UI_RATE_PANEL).Get()) << "not while the night runs";
        SceneStateManager::ChangeState(SceneState::Id::DAY, 0, false);
        Wait(0.5);
        EXPECT_EQ(static_cast<bool>(panels->GetUI(UI::UI_RATE_PANEL).Get()), night == 1);
        EXPECT_TRUE(UserData::CounterInfo()->isRateGuideFinish);
        // The first round's panel has to be gone, or the second round would find it open and take
        // it for a new one. The wait gives it time to close.
        panels->Close(UI::UI_RATE_PANEL);
        Wait(0.5);
    }
}

TEST_F(SceneStateTest, TheNightAndTapLabelsPickTheJapaneseSpriteOnlyForJapan) {
    struct Case {
        const char* country;
        const char* night;
        const char* tap;
    } cases[] = {{"JP", "nighttext_jp", "tap_jp"}, {"US", "nighttext", "taptap"}, {"", "nighttext", "taptap"}};
    for (const Case& c : cases) {
        // The country is shared state that the labels read, so it is set before they are created
        // and cleared again after the last case.
        GlobalData::country = c.country;
        GameObject& night = host->GetWorld().CreateObject("NightLabel");
        // The image is added before the component that picks its sprite, and both are on the
        // object before its first frame.
        UiImage& nightImage = night.AddComponent<UiImage>();
        night.AddComponent<NightPanel>();
        GameObject& tap = host->GetWorld().CreateObject("TapLabel");
        UiImage& tapImage = tap.AddComponent<UiImage>();
        tap.AddComponent<TapPanel>();
        // The labels get one frame to choose their sprites. An empty country gives the same ones
        // as any country other than Japan in this table.
        host->Step(kDt);
        ASSERT_TRUE(nightImage.GetSprite()) << c.country;
        ASSERT_TRUE(tapImage.GetSprite()) << c.country;
        EXPECT_EQ(nightImage.GetSprite()->name, c.night) << c.country;
        EXPECT_EQ(tapImage.GetSprite()->name, c.tap) << c.country;
        host->GetWorld().Destroy(night);
        host->GetWorld().Destroy(tap);
    }
    GlobalData::country.clear();
}

}  // namespace
}  // namespace tumbla
