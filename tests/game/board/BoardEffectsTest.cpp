// The board-wide effects the controller owns: baffles, pins, the crazy
// night's start, celebrations, jars, the offline reward and the camera fit,
// and the shower of a slot win.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "engine/core/GameObject.h"
#include <filesystem>

#include "engine/graphics/GraphicsAssets.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/CheckWall.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/board/BoardParts.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/board/WaterFall.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

using test::BoardTest;

// Wires small hand-built objects into a board controller, steps game time and checks what changes
// on them. SetUp builds the board without stepping it, so a test can assign handles before the
// first Step runs the board's start. The knobs decide what the game around the board answers and
// the hooks record what the board asks of it, both through the doors that BoardTest installs.
// Several timed effects are checked shortly before and shortly after their deadline, with the
// steps adding up from the call. The camera test needs no board and runs without the fixture.
class BoardEffectsTest : public BoardTest {
protected:
    // The base class must run first: it creates the host whose world MakeBoard fills.
    void SetUp() override {
        BoardTest::SetUp();
        board = &MakeBoard();
    }
    GameObject& Child(GameObject& parent, const std::string& name) {
        return host->GetWorld().CreateObject(name, &parent.transform);
    }
    // Reads the current counters, changes one flag and stores them back, so the other counters
    // keep their values.
    void CollectedOnce() {
        auto counter = UserData::CounterInfo();
        counter->hasCollectSuccess = true;
        UserData::SetCounterInfo(counter);
    }
    TNGameSystem* board = nullptr;
};

TEST_F(BoardEffectsTest, BafflesRiseOnlyAfterAFirstCollectionAndNotDuringTheNoBaffleTool) {
    // Starts inactive, so that a refused rise shows as an object that is still off.
    GameObject& baffles = host->GetWorld().CreateObject("baffles");
    auto& plate = Child(baffles, "plate").AddComponent<MeshRenderer>();
    baffles.SetActive(false);
    board->baffles = baffles.Handle();
    Step();  // start raises them: refused, no collection yet
    EXPECT_FALSE(baffles.ActiveSelf());

    CollectedOnce();
    // With a collection now on record, the running tool is the only reason left to refuse.
    knobs.noBaffle = true;
    board->RaiseBaffle(true);
    EXPECT_FALSE(baffles.ActiveSelf());

    knobs.noBaffle = false;
    board->RaiseBaffle(true);
    EXPECT_TRUE(baffles.ActiveSelf());
    // The object is switched on at once but fully transparent; the fade then brings alpha to 1
    // within 0.9 s.
    EXPECT_FLOAT_EQ(plate.material.color.a, 0.0f);
    StepFor(0.9);
    EXPECT_FLOAT_EQ(plate.material.color.a, 1.0f);

    board->RaiseBaffle(false);
    // Lowering works the other way round: the object must stay active until the fade ends, or the
    // plates would vanish at once. 0.4 s is inside the fade, 0.4 + 0.5 = 0.9 s is past it.
    StepFor(0.4);
    EXPECT_TRUE(baffles.ActiveSelf()) << "fading";
    StepFor(0.5);
    EXPECT_FALSE(baffles.ActiveSelf());
    EXPECT_FLOAT_EQ(plate.material.color.a, 0.0f);
}

// Raised pins stand at z -105 and lowered ones at -125, so one move covers 20 units.
TEST_F(BoardEffectsTest, ThePinRowMovesBetweenItsTwoDepthsInFourSeconds) {
    GameObject& pins = host->GetWorld().CreateObject("pinRoot");
    pins.transform.SetLocalPosition({0.0f, 10.0f, -105.0f});
    board->pinRoot = pins.Handle();
    Step();
    board->RaisePins(false);
    StepFor(2.0);
    const float halfway = pins.transform.LocalPosition().z;
    // A linear move would be at exactly -115 after two of the four seconds, so being below that
    // proves the easing.
    EXPECT_LT(halfway, -105.0f - 10.0f) << "eases out: more than half the way in half the time";
    EXPECT_GT(halfway, -125.0f);
    // 2.0 + 2.1 = 4.1 s, just past the end of the move, where the depth must be exact.
    StepFor(2.1);
    EXPECT_FLOAT_EQ(pins.transform.LocalPosition().z, -125.0f);
    board->RaisePins(true);
    StepFor(4.1);
    EXPECT_FLOAT_EQ(pins.transform.LocalPosition().z, -105.0f);
    // Only z may change; the height set at the beginning has to survive both moves.
    EXPECT_FLOAT_EQ(pins.transform.LocalPosition().y, 10.0f);
}

TEST_F(BoardEffectsTest, TheCrazyNightExtendsANightWaitsForTheRouletteOrStartsAfterItsHint) {
    Step();
    // Drops whatever the first step recorded, so that the count of one further down belongs to the
    // crazy night alone.
    hooks.stateChanges.clear();
    knobs.sceneState = 1;  // night
    board->StartCrazyNight();
    // During a night the call only adds 45 to it: no slot time is given.
    EXPECT_EQ(hooks.nightAdds, std::vector<int32_t>{45});
    EXPECT_EQ(hooks.slotTimes, 0);

    knobs.sceneState = 0;
    // By day with the roulette running, the night is only remembered in waitToNight.
    knobs.roulette = true;
    board->StartCrazyNight();
    EXPECT_TRUE(board->waitToNight);
    EXPECT_EQ(hooks.slotTimes, 0);

    knobs.roulette = false;
    board->StartCrazyNight();
    // The slot time is given at once, while the change of state waits 2 s for the hint: nothing at
    // 1.9 s, one change at 2.1 s.
    EXPECT_EQ(hooks.slotTimes, 1);
    StepFor(1.9);
    EXPECT_TRUE(hooks.stateChanges.empty());
    StepFor(0.2);
    ASSERT_EQ(hooks.stateChanges.size(), 1u);
    EXPECT_EQ(hooks.stateChanges[0].state, 1);
    // A new night lasts the same 45 that a running night is extended by.
    EXPECT_EQ(hooks.stateChanges[0].countTime, 45);
}

TEST_F(BoardEffectsTest, CelebrationsShowForTheirTimeAndDoNotRestartWhileShown) {
    GameObject& firework = host->GetWorld().CreateObject("firework");
    GameObject& whale = host->GetWorld().CreateObject("whale");
    firework.SetActive(false);
    whale.SetActive(false);
    board->fireworkEffect = firework.Handle();
    board->whale = whale.Handle();
    Step();
    board->ShowFirework();
    board->ShowWhale();
    StepFor(2.0);
    board->ShowFirework();  // already shown: its 2.5 s are not restarted
    // 2.0 + 0.6 = 2.6 s after the first call. Had the second call restarted the timer, the
    // firework would stay until 4.5 s.
    StepFor(0.6);
    EXPECT_FALSE(firework.ActiveSelf());
    EXPECT_TRUE(whale.ActiveSelf());
    // The whale has its own, longer time: still shown at 2.6 s, gone by 6.6 s.
    StepFor(4.0);
    EXPECT_FALSE(whale.ActiveSelf());
}

TEST_F(BoardEffectsTest, TheJarsShowTheirCounts) {
    GameObject& jarRoot = host->GetWorld().CreateObject("jarRight");
    auto& particles = Child(jarRoot, "particles").AddComponent<ParticleSystem>();
    GameObject& freeTime = host->GetWorld().CreateObject("btnFreeTime");
    GameObject& full = Child(freeTime, "full");
    auto& left = host->GetWorld().CreateObject("jarLeft").AddComponent<MeshRenderer>();
    // The board gets the particle child, yet it is the parent, jarRoot, that is shown and hidden
    // below.
    board->jar_right = particles.Owner().Handle();
    board->btnFreeTime = freeTime.Handle();
    board->jar_left = left.Owner().Handle();
    Step();
    struct Saved {
        int32_t count;
        int maxParticles;
        bool shown, fullEffect;
    };
    // An empty jar is hidden, 5 and 6 coins share the same 12 particles, and only the sixth coin
    // turns on the full effect.
    for (const Saved& c : {Saved{0, 0, false, false}, Saved{2, 5, true, false}, Saved{5, 12, true, false},
                           Saved{6, 12, true, true}}) {
        UserData::SetSavedCoinNum(c.count);
        // The payload is empty, so the handler has to take the count from UserData, which must
        // therefore be set first.
        board->SavedCoin_Changed({});
        EXPECT_EQ(board->txtSaved, std::to_string(c.count) + "/6");
        EXPECT_EQ(particles.def.maxParticles, c.maxParticles) << c.count;
        EXPECT_EQ(jarRoot.ActiveSelf(), c.shown) << c.count;
        EXPECT_EQ(full.ActiveSelf(), c.fullEffect) << c.count;
    }
    for (int32_t p : {0, 50, 100}) {
        knobs.luckyPower = p;
        board->LuckyEnergyChanged({});
        // The texture offset falls in a straight line with the energy: 0.14 at 0, 0.07 at 50 and 0
        // at 100.
        EXPECT_NEAR(left.material.textureOffset.y, p == 100 ? 0.0f : 0.14f - 0.0014f * p, 1e-6) << p;
        EXPECT_EQ(board->txtEnergy, std::to_string(p) + "/100");
    }
    // The panel switches only at the full 100; 99 still opens the ordinary one.
    knobs.luckyPower = 99;
    EXPECT_EQ(TNGameSystem::LuckyEnergyPanelName(), "UILuckyEnergyPanel");
    knobs.luckyPower = 100;
    EXPECT_EQ(TNGameSystem::LuckyEnergyPanelName(), "UICrazyNightPanel");
}

TEST_F(BoardEffectsTest, AnOfflineRewardIsAskedForOnlyAfterMoreThanFiveMinutesAway) {
    Step();
    // A resume with no pause before it: the portrait request still comes, but there is no time
    // away to reward.
    board->OnApplicationPause(false);
    StepFor(1.9);
    EXPECT_EQ(hooks.portraits, 0);
    StepFor(0.2);
    EXPECT_EQ(hooks.portraits, 1) << "2 s after resuming";
    EXPECT_EQ(hooks.offlineRequests, 0) << "never away: nothing to ask for";
    UserData::SetCurGuideID(3);
    struct Case {
        int64_t awaySeconds;
        int32_t offlineTokens;
        bool asks, opens;
    };
    const int64_t start = GameClock::FromCivil(2026, 12, 24, 10, 0, 0);
    // The limit is exclusive: exactly 300 s does not ask, 301 s does. An answer of 0 tokens opens
    // no panel, so asking and opening are checked apart.
    for (const Case& c : {Case{300, 80, false, false}, Case{301, 0, true, false}, Case{4000, 80, true, true}}) {
        SCOPED_TRACE(c.awaySeconds);
        // The hooks add up over the whole test, so each case starts from empty ones.
        hooks.offlineRequests = 0;
        hooks.panels.clear();
        knobs.offlineTokens = c.offlineTokens;
        GameClock::SetNowForTests(start);
        // The time away is the difference between the clock at the pause and at the resume, so the
        // clock is set before each of the two calls.
        board->OnApplicationPause(true);
        GameClock::SetNowForTests(start + c.awaySeconds * GameClock::TicksPerSecond);
        board->OnApplicationPause(false);
        // No step is needed here: the test's server door answers inside the request itself.
        EXPECT_EQ(hooks.offlineRequests, c.asks ? 1 : 0);
        EXPECT_EQ(hooks.panels, c.opens ? std::vector<std::string>{"UIOfflinePanel"} : std::vector<std::string>{});
        if (c.opens) {
            EXPECT_EQ(UserData::OfflineToken, 80);
        }
    }
}

TEST_F(BoardEffectsTest, MoonLightsAndCollectorSignsShowTheirLightAtlasSprites) {
    // BoardTest points the asset folder at an empty temporary one, so the real atlas has to be
    // copied in.
    for (const char* file : {"LightAtlas.atlas.json", "LightAtlas_0.png"}) {
        std::filesystem::create_directories(assets.Path() / "SpriteAtlas");
        std::filesystem::copy_file(std::filesystem::path(TUMBLA_TEST_ASSET_DIR) / "SpriteAtlas" / file,
                                   assets.Path() / "SpriteAtlas" / file);
    }
    // Comes after the copy, so that nothing looked up before the files existed is used again.
    GraphicsAssets::ResetForTests();
    World& world = host->GetWorld();
    // Compares image and rectangle, since sprites of one atlas can share an image. A name missing
    // from the atlas counts as not shown, and each successful lookup leaves a probe object in the
    // world.
    auto shows = [&](const SpriteRenderer& r, const char* name) {
        SpritePtr s = GraphicsAssets::FindSprite("SpriteAtlas/LightAtlas", name);
        if (!s) return false;
        auto& probe = world.CreateObject("probe").AddComponent<SpriteRenderer>();
        probe.SetSprite(*s);
        return probe.sprite.image == r.sprite.image && probe.sprite.rect == r.sprite.rect;
    };
    GameObject& moons = world.CreateObject("moons");
    std::vector<SpriteRenderer*> moon;
    for (int i = 0; i < 3; ++i) {
        moon.push_back(&Child(moons, "moon").AddComponent<SpriteRenderer>());
        // The order of this list is the order in which the state below counts the moons.
        board->moonSpts.push_back(moon.back()->Owner().Handle());
    }
    // A collector with its number sign (child 0) and lighthouse (child 1).
    GameObject& lighthouse = world.CreateObject("lighthouse");
    // The order of creation decides the child index, so the number must be made before the beacon.
    auto& number = Child(lighthouse, "number").AddComponent<SpriteRenderer>();
    auto& beacon = Child(lighthouse, "beacon").AddComponent<SpriteRenderer>();
    auto& wall = lighthouse.AddComponent<CheckWall>();
    wall.curWallType = CheckWall::Tumbla2;
    wall.index = 2;
    Step();

    // State 2 gives the first two moons one sprite and the third the other.
    board->SetMoonSptState(2);
    EXPECT_TRUE(shows(*moon[0], "moonlight01"));
    EXPECT_TRUE(shows(*moon[1], "moonlight01"));
    EXPECT_TRUE(shows(*moon[2], "moonlight02"));
    board->VisibleMoon(false);
    // Only the moons themselves were handed to the board, yet their parent is what it switches;
    // the car's blinking follows along.
    EXPECT_FALSE(moons.ActiveSelf());
    EXPECT_FALSE(hooks.carBlinking);
    board->VisibleMoon(true);
    EXPECT_TRUE(moons.ActiveSelf());
    EXPECT_TRUE(hooks.carBlinking);

    wall.SetRewardType(3);
    EXPECT_TRUE(shows(number, "theme01_num03"));
    wall.SetIsLightOn(true);
    EXPECT_TRUE(shows(beacon, "lighthouse01"));
    EXPECT_EQ(number.color, glm::vec4(1.0f));
    wall.SetIsLightOn(false);
    EXPECT_TRUE(shows(beacon, "lighthouse02"));
    EXPECT_LT(number.color.r, 1.0f) << "grey when off";
    // The number pulses to 1.2 times its size and back after a new tier.
    wall.SetRewardType(4);
    // The first check falls near the peak of the pulse, the second at 0.25 s, when the scale must
    // be back at exactly 1.
    StepFor(0.1);
    EXPECT_GT(number.OwnerTransform().LocalScale().x, 1.1f);
    StepFor(0.15);
    EXPECT_FLOAT_EQ(number.OwnerTransform().LocalScale().x, 1.0f);
}

TEST_F(BoardEffectsTest, ReleasedSavedTokensLeaveTheirPointAlongTheLaunchDirection) {
    GameObject& point = host->GetWorld().CreateObject("savedSpwanPoint");
    point.transform.SetPosition({30.0f, 20.0f, 60.0f});
    board->savedSpwanPoint = point.Handle();
    Step();
    // Tokens fly against the board's dir vector, not along it.
    const glm::vec3 launch = glm::normalize(board->dir * -1.0f);
    // The speed is only known as a range, so ten tokens sample it.
    for (int i = 0; i < 10; ++i) {
        GameObject* token = ItemCreatArea::instance->Creat(ItemType::Token, 0, DropSound::Silent, {1.0f, 1.0f, 1.0f});
        board->SpwanSavedCoin(*token);
        EXPECT_EQ(token->transform.Position(), glm::vec3(30.0f, 20.0f, 60.0f));
        Step();
        const glm::vec3 v = token->GetComponent<Rigidbody>()->Velocity();
        const float speed = glm::length(v);
        // The speed lies between 0.3 and 0.8 of this unit. With a dir of length 1 that is 42 to
        // 112; the margin of 1 allows for the step that passes before the reading.
        const float unit = 140.0f * glm::length(board->dir);
        EXPECT_GE(speed, 0.3f * unit - 1.0f);
        EXPECT_LE(speed, 0.8f * unit + 1.0f);
        EXPECT_GT(glm::dot(glm::normalize(v), launch), 0.99f);
    }
}

TEST_F(BoardEffectsTest, AnItemOutsideTheCabinetIsRecycledAndOneInsideStaysAndEachLossIsCounted) {
    struct Case {
        // One item far below the cabinet, one far to the side and one inside it.
        glm::vec3 at;
        bool kept;
    } cases[] = {{{0.0f, -200.0f, 10.0f}, false}, {{300.0f, 0.0f, 10.0f}, false}, {{0.0f, 1.0f, 10.0f}, true}};
    std::vector<GameObject*> made;
    for (const Case& c : cases) {
        GameObject* item = ItemCreatArea::instance->Creat(ItemType::Token, 0, DropSound::Silent, c.at);
        ASSERT_NE(item, nullptr);
        if (auto* rb = item->GetComponent<Rigidbody>()) rb->SetKinematic(true);  // held where it was put
        made.push_back(item);
    }
    // One more falls onto a removal wall beside the table: lost by the side, not swept.
    MakeRemovalWall({50.0f, -30.0f, 10.0f}, {10.0f, 1.0f, 10.0f});
    // Starts 3 units above the wall's centre, so it lands well within the second stepped below.
    GameObject* side = ItemCreatArea::instance->Creat(ItemType::Coin, 0, DropSound::Silent, {50.0f, -27.0f, 10.0f});
    ASSERT_NE(side, nullptr);
    StepFor(1.0);
    for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->ActiveSelf(), cases[i].kept) << i;
    EXPECT_FALSE(side->ActiveSelf());
    // Each loss goes into one counter only: the two outside items were swept, the coin was taken
    // by the wall.
    EXPECT_EQ(board->lostSwept, 2);
    EXPECT_EQ(board->lostBySides, 1);
}

TEST_F(BoardEffectsTest, TheSideWallPlaysItsInAndOutStates) {
    board->RaiseWall(true);  // no animator yet: nothing happens
    GameObject& wall = host->GetWorld().CreateObject("wall");
    auto& animator = wall.AddComponent<StateAnimator>();
    animator.states = {{"wall_in", {0.0f, 0.0f, 0.0f}}, {"wall_out", {0.0f, -20.0f, 0.0f}}};
    animator.duration = 0.5f;
    board->wallAni = wall.Handle();
    Step();
    board->RaiseWall(false);
    // The transition lasts 0.5 s, so 0.6 s leaves the wall exactly at its target position.
    StepFor(0.6);
    EXPECT_EQ(animator.CurrentState(), "wall_out");
    EXPECT_FLOAT_EQ(wall.transform.LocalPosition().y, -20.0f);
    board->RaiseWall(true);
    StepFor(0.6);
    EXPECT_EQ(animator.CurrentState(), "wall_in");
    EXPECT_FLOAT_EQ(wall.transform.LocalPosition().y, 0.0f);
}

TEST(CameraAdjust, TheFieldOfViewWidensForTallerScreens) {
    struct Case {
        float w, h, fov, expected;
    };
    // Heights are compared with 1280 after scaling the width to 720. 750x1334 becomes 1280.64,
    // counted as 1281; 1080x1620 becomes 1080, which is shorter, so 60 stays. 1080x2160 becomes
    // 1440, where that ratio alone would give 67.5, but 72 is expected: very tall screens do not
    // follow the plain ratio.
    const Case cases[] = {{720, 1280, 60, 60},  {540, 960, 60, 60},           {750, 1334, 60, 60 * 1281.0f / 1280},
                          {1080, 2160, 60, 72}, {720, 1400, 60, 60 * 1400.0f / 1280}, {1080, 1620, 60, 60}};
    for (const Case& c : cases)
        EXPECT_NEAR(CameraAdjust::FitFieldOfView(c.w, c.h, c.fov), c.expected, 1e-3) << c.w << "x" << c.h;
}

TEST_F(BoardEffectsTest, AShowerRainsItsItemsInShrinkingRowsAfterTwoSeconds) {
    ItemCreatArea::instance->leftNode = {};
    GameObject& fall = host->GetWorld().CreateObject("WaterFall");
    GameObject& emitters = Child(fall, "emitters");
    // Eight emitters in a row, from x -14 to 14 in steps of 4.
    for (int i = 0; i < 8; ++i) Child(emitters, "e").transform.SetLocalPosition({-14.0f + 4.0f * i, 60.0f, 40.0f});
    fall.AddComponent<WaterFall>();
    Step();
    std::vector<int32_t> left;
    const EventSubscription lefts = EventCenter::Subscribe(EventID::ON_ADD_SLOTS_REWARD_NUM, [&](const EventPayload& p) {
        left.push_back(std::any_cast<SlotsLeftCoinNum>(p).num);
    });
    int done = 0;
    const int before = CountOnBoard(COIN0);
    // Five items fall in rows of 3, 1 and 1, about a quarter of a second apart.
    WaterFall::DoFall(0, 5, nullptr, [&] { ++done; });
    StepFor(1.9);
    EXPECT_EQ(CountOnBoard(COIN0), before);
    // 2.05 s after the call: the first row is out. The next two checks, at 2.3 s and 2.55 s, each
    // find one item more.
    StepFor(0.15);
    EXPECT_EQ(CountOnBoard(COIN0) - before, 3);
    StepFor(0.25);
    EXPECT_EQ(CountOnBoard(COIN0) - before, 4);
    StepFor(0.25);
    EXPECT_EQ(CountOnBoard(COIN0) - before, 5);
    StepFor(0.3);
    // The full number is announced first, then what is left after each row: 5 - 3 = 2, then 1,
    // then 0.
    EXPECT_EQ(left, (std::vector<int32_t>{5, 2, 1, 0}));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ItemCreatArea::dropSoundsStarted, 0) << "shower items fall silently";
}

}  // namespace
}  // namespace tumbla
