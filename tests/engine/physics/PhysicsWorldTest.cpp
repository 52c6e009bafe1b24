/*
 * Exercises PhysicsWorld through small scenes: handles, trigger and collision events, kinematic
 * movers, sleeping, stacks, ray casts and repeatability. Scene supplies the usual bodies, and a
 * test then steps the world at a fixed 60 Hz and reads poses, velocities or the event lists. Those
 * lists are read after each Step, before the next one. The later tests compare whole runs with
 * each other, first two equal runs and then runs with different thread counts.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/physics/StepWorkers.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kCoinR = 1.6f;
// Half the thickness: a coin lying flat on a surface has its centre 0.2 above it.
constexpr float kCoinHH = 0.2f;
// Single bits, so that they can be combined in masks; the same values serve as ray cast masks.
constexpr uint32_t kStaticLayer = 1, kItemLayer = 2, kTriggerLayer = 4;

// A world with helpers that build the bodies the tests share. Bodies are referred to by handle and
// live in the world, which goes away with the Scene.
struct Scene {
    PhysicsWorld world;

    explicit Scene(const PhysicsTuning& tuning = PhysicsTuning{}) : world(tuning) {}

    // Takes half extents, as in {30, 2, 70} for a box 60 wide. It collides with the item layer, so
    // two boxes built here do not push each other.
    BodyHandle Box(glm::vec3 half, glm::vec3 at, BodyType type = BodyType::Static, float friction = 0.5f) {
        RigidbodyDef def;
        def.type = type;
        def.position = at;
        ColliderDef col;
        col.shapes = {ShapeDef::Box(half)};
        col.material.friction = friction;
        col.layer = kStaticLayer;
        col.collidesWith = kItemLayer;
        return world.CreateBody(def, col);
    }
    // Centred 2 below zero with a half height of 2, which puts the top surface at y = 0. Heights
    // in the tests are measured from there.
    BodyHandle Table() { return Box({30, 2, 70}, {0, -2, 0}); }
    // A static sensor volume: it reports items that enter and leave but does not hold them up.
    BodyHandle Trigger(glm::vec3 half, glm::vec3 at) {
        RigidbodyDef def;
        def.type = BodyType::Static;
        def.position = at;
        ColliderDef col;
        col.shapes = {ShapeDef::Box(half)};
        col.isTrigger = true;
        col.layer = kTriggerLayer;
        col.collidesWith = kItemLayer;
        return world.CreateBody(def, col);
    }
    // The type is left at its default, which yields a dynamic body. An unrotated coin lies flat,
    // with its axis along y.
    BodyHandle Coin(glm::vec3 at, uint64_t user = 0, glm::quat q = glm::quat(1, 0, 0, 0)) {
        RigidbodyDef def;
        def.position = at;
        def.rotation = q;
        def.userValue = user;
        ColliderDef col;
        col.shapes = {ShapeDef::Cylinder(kCoinR, kCoinHH)};
        col.layer = kItemLayer;
        return world.CreateBody(def, col);
    }
    void Run(float seconds) {
        // Rounds to the nearest step, since the division may land just under a whole number and a
        // plain cast would then lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) world.Step(kDt);
    }
};

TEST(PhysicsWorld, DestroyedHandleGoesStaleAndIsNotRevivedBySlotReuse) {
    Scene s;
    const BodyHandle a = s.Coin({0, 5, 0}, 7);
    EXPECT_TRUE(s.world.IsValid(a));
    EXPECT_EQ(s.world.UserValue(a), 7u);
    s.world.DestroyBody(a);
    const BodyHandle b = s.Coin({0, 5, 0}, 8);
    // The freed slot is handed out again, so the index alone cannot tell the two bodies apart; the
    // old handle must still be seen as stale.
    EXPECT_EQ(a.index, b.index);
    EXPECT_FALSE(s.world.IsValid(a));
    // A stale handle reads as the neutral value 0 and not as the 8 of the body now in that slot.
    EXPECT_EQ(s.world.UserValue(a), 0u);
    s.world.DestroyBody(a);  // stale: must not touch b
    EXPECT_TRUE(s.world.IsValid(b));
    s.world.DestroyBody(b);
    EXPECT_EQ(s.world.BodyCount(), 0);
    EXPECT_FALSE(s.world.IsValid(BodyHandle{}));
}

TEST(PhysicsWorld, ColliderWithoutShapesIsRefused) {
    test::LogCapture log;
    Scene s;
    EXPECT_TRUE(s.world.CreateBody(RigidbodyDef{}, ColliderDef{}).IsNull());
    ColliderDef bad;
    // A shape without volume is refused just like a missing one: the radius is zero here.
    bad.shapes = {ShapeDef::Cylinder(0.0f, 0.2f)};
    EXPECT_TRUE(s.world.CreateBody(RigidbodyDef{}, bad).IsNull());
    EXPECT_EQ(s.world.BodyCount(), 0);
}

TEST(PhysicsWorld, TriggerEnterFiresOncePerEntryAndExitOncePerLeave) {
    Scene s;
    const BodyHandle zone = s.Trigger({5, 1, 5}, {0, 0, 0});
    const BodyHandle coin = s.Coin({0, 4, 0}, 42);
    int enters = 0, exits = 0;
    // Events are collected after each single step, because reading the lists once at the end would
    // miss those of earlier steps.
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            s.world.Step(kDt);
            for (const TriggerEvent& e : s.world.TriggerEnterEvents()) {
                EXPECT_EQ(e.trigger, zone);
                EXPECT_EQ(e.other, coin);
                EXPECT_EQ(e.userOther, 42u);
                enters++;
            }
            exits += static_cast<int>(s.world.TriggerExitEvents().size());
        }
    };
    run(120);  // falls through the zone (nothing solid under it)
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // Put back in the middle of the zone, at rest, the coin must count as a new entry on the very
    // next step.
    s.world.Teleport(coin, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    s.world.SetLinearVelocity(coin, {0, 0, 0});
    run(1);
    EXPECT_EQ(enters, 2);
}

TEST(PhysicsWorld, CollisionEnterReportsBothBodiesAndANormalAwayFromTheOther) {
    Scene s;
    const BodyHandle table = s.Table();
    const BodyHandle coin = s.Coin({0, 2, 0});
    int enters = 0;
    for (int i = 0; i < 120; ++i) {
        s.world.Step(kDt);
        // Enter events are counted over the whole two seconds: contact that goes on from step to
        // step must not be reported again.
        for (const ContactEvent& e : s.world.CollisionEnterEvents()) {
            enters++;
            ASSERT_EQ(e.a, table);  // lower index first
            ASSERT_EQ(e.b, coin);
            EXPECT_LT(e.normal.y, -0.9f);  // pushes the table (a) down, away from the coin
            EXPECT_NEAR(e.point.y, 0.0f, 0.1f);
            EXPECT_GT(e.impulse, 0.0f);
        }
    }
    EXPECT_EQ(enters, 1);
    EXPECT_TRUE(s.world.CollisionExitEvents().empty());
}

enum class Removal { Destroy, Disable };

class RemovedInOwnEvent : public ::testing::TestWithParam<Removal> {};

// Removes a body while the list that reported it is still being read, by destroying or disabling
// it. The list must stay usable, and the removed body must cause neither another enter nor an
// exit.
TEST_P(RemovedInOwnEvent, DoesNotCrashAndDoesNotFireAgain) {
    Scene s;
    s.Table();
    // The zone fills the space from y = 0 to 1 on the table, so a coin dropped from y = 3 enters
    // it before landing.
    const BodyHandle zone = s.Trigger({10, 0.5f, 10}, {0, 0.5f, 0});
    std::vector<BodyHandle> coins;
    // At x = -5, 0 and 5 the coins, 1.6 in radius, fall without touching each other.
    for (int i = 0; i < 3; ++i) coins.push_back(s.Coin({-5.0f + 5.0f * i, 3, 0}, i));
    int enters = 0;
    for (int step = 0; step < 180; ++step) {
        s.world.Step(kDt);
        for (const TriggerEvent& e : s.world.TriggerEnterEvents()) {
            // An event may name a body that was destroyed earlier, so the handle is checked before
            // use.
            if (!s.world.IsValid(e.other)) continue;
            enters++;
            if (GetParam() == Removal::Destroy) s.world.DestroyBody(e.other);
            else s.world.SetEnabled(e.other, false);
            // Creating while reading the list must be safe too.
            s.Coin({20, 3, 20});
        }
        for (const TriggerEvent& e : s.world.TriggerExitEvents()) ADD_FAILURE() << "exit for " << e.userOther;
    }
    EXPECT_EQ(enters, 3);
    EXPECT_TRUE(s.world.IsValid(zone));
    if (GetParam() == Removal::Disable) {
        // Back in the zone: a new entry.
        s.world.Teleport(coins[0], {0, 0.5f, 0}, glm::quat(1, 0, 0, 0));
        s.world.SetEnabled(coins[0], true);
        s.world.Step(kDt);
        EXPECT_EQ(s.world.TriggerEnterEvents().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(PhysicsWorld, RemovedInOwnEvent, ::testing::Values(Removal::Destroy, Removal::Disable),
                         [](const ::testing::TestParamInfo<Removal>& info) {
                             // Becomes the suffix of the test's name.
                             return info.param == Removal::Destroy ? "Destroy" : "Disable";
                         });

TEST(PhysicsWorld, DisabledBodyTakesNoPartInTheStep) {
    Scene s;
    const BodyHandle coin = s.Coin({0, 5, 0});
    s.world.SetEnabled(coin, false);
    s.Run(1.0f);
    // Compared exactly, since a body that is skipped must not change by even a rounding error.
    EXPECT_EQ(s.world.Position(coin), glm::vec3(0, 5, 0));
    EXPECT_EQ(s.world.AwakeDynamicCount(), 0);
    EXPECT_FALSE(s.world.RayCast({0, 10, 0}, {0, -1, 0}, 20).has_value());
}

TEST(PhysicsWorld, KinematicPusherCarriesACoinLyingOnIt) {
    Scene s;
    const BodyHandle deck = s.Box({10, 0.5f, 10}, {0, 0, 0}, BodyType::Kinematic, 0.6f);
    // The deck's top is at 0.5, so the coin starts in contact, with its centre at 0.7.
    const BodyHandle coin = s.Coin({0, 0.5f + kCoinHH, 0});
    s.Run(0.5f);
    const float speed = 2.0f;  // units/s along x
    float t = 0;
    for (int i = 0; i < 120; ++i) {
        t += kDt;
        // The target is an absolute position. Moving 2/60 further per step makes the deck's
        // velocity 2, which friction can then pass on to the coin; a deck that merely jumped would
        // slide away under it.
        s.world.MovePosition(deck, {speed * t, 0, 0});
        s.world.Step(kDt);
    }
    EXPECT_NEAR(s.world.LinearVelocity(deck).x, speed, 1e-3f);
    const glm::vec3 p = s.world.Position(coin);
    // Friction took it along: it slips while the deck starts, then rides at the deck's speed.
    EXPECT_GT(p.x, 0.75f * speed * t);
    EXPECT_NEAR(s.world.LinearVelocity(coin).x, speed, 0.05f);
    EXPECT_NEAR(p.y, 0.5f + kCoinHH, 0.05f);
}

TEST(PhysicsWorld, KinematicTurntableSpunByMoveRotationCarriesACoinRound) {
    Scene s;
    const BodyHandle deck = s.Box({10, 0.5f, 10}, {0, 0, 0}, BodyType::Kinematic, 0.6f);
    const BodyHandle coin = s.Coin({5, 0.5f + kCoinHH, 0});
    s.Run(0.5f);
    const float omega = 0.5f;  // rad/s about +y
    float t = 0;
    for (int i = 0; i < 180; ++i) {
        // Time is summed over 180 steps, so the deck turns 0.5 x 3 = 1.5 rad and the coin must
        // follow for more than 0.9 rad.
        t += kDt;
        s.world.MoveRotation(deck, glm::angleAxis(omega * t, glm::vec3(0, 1, 0)));
        s.world.Step(kDt);
    }
    EXPECT_NEAR(s.world.AngularVelocity(deck).y, omega, 5e-3f);
    // Carried round the centre at its radius: about 1.5 rad of the turn, less the slip at the start.
    const glm::vec3 p = s.world.Position(coin);
    // A positive turn about +y takes +x towards -z, hence the minus sign.
    const float angle = std::atan2(-p.z, p.x);
    EXPECT_GT(angle, 0.6f * omega * t);
    EXPECT_NEAR(std::hypot(p.x, p.z), 5.0f, 1.0f);
}

TEST(PhysicsWorld, FreezingRotationAboutTheVerticalAxisHolds) {
    Scene s;
    s.Table();
    const BodyHandle coin = s.Coin({0, kCoinHH, 0});
    s.world.SetConstraints(coin, BodyConstraints::FreezeRotationY());
    // A spin impulse about Y and an off-centre shove that would also twist it.
    s.world.AddTorque(coin, {0, 5, 0}, ForceMode::Impulse);
    // The push acts 1.6 away from the centre along z, so 3 along x makes a twist of 4.8 about y on
    // top of the torque above. The constraint has to cancel both.
    s.world.AddForceAtPosition(coin, {3, 0, 0}, {0, kCoinHH, kCoinR}, ForceMode::Impulse);
    s.Run(1.0f);
    EXPECT_NEAR(s.world.AngularVelocity(coin).y, 0.0f, 1e-4f);
    const glm::vec3 forward = s.world.Rotation(coin) * glm::vec3(0, 0, 1);
    // For a pure turn about y this component is the sine of the angle, so near zero means no turn.
    EXPECT_NEAR(forward.x, 0.0f, 1e-3f);  // no yaw
    EXPECT_GT(s.world.Position(coin).x, 0.2f);  // the shove itself still worked
}

TEST(PhysicsWorld, ImpulseMovesARestingCoin) {
    Scene s;
    s.Table();
    const BodyHandle coin = s.Coin({0, kCoinHH + 0.05f, 0});
    s.Run(2.0f);
    // The coin has to be asleep first: the point is that an impulse wakes it.
    ASSERT_TRUE(s.world.IsSleeping(coin));
    const glm::vec3 before = s.world.Position(coin);
    s.world.AddForce(coin, {0, 4, 2}, ForceMode::Impulse);
    EXPECT_FALSE(s.world.IsSleeping(coin));
    // Read before the next step, so gravity and friction have not yet acted: 2 divided by mass 1
    // gives 2.
    EXPECT_NEAR(s.world.LinearVelocity(coin).z, 2.0f, 1e-4f);  // mass 1
    s.Run(1.0f);
    EXPECT_GT(s.world.Position(coin).z - before.z, 1.0f);
}

// One stack height with the tuning it is run under; the name becomes part of the test's name,
// where only letters, digits and underscores are allowed.
struct StackCase {
    const char* name;
    int coins;
    PhysicsTuning tuning;
};

// An iterative solver passes the load along contact by contact, so a tall column takes more work
// per step than a short one.
PhysicsTuning TallStackTuning() {
    PhysicsTuning t;
    t.substeps = 2;
    t.solverIterations = 10;
    return t;
}

class CoinStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(CoinStack, SettlesAndSleepsWithinThreeSecondsWithoutDrifting) {
    const StackCase& c = GetParam();
    Scene s(c.tuning);
    s.Table();
    std::vector<BodyHandle> stack;
    // Centres are 0.41 apart for coins 0.4 thick, leaving gaps of 0.01: nothing overlaps at the
    // start, and the drop is tiny.
    for (int i = 0; i < c.coins; ++i) stack.push_back(s.Coin({0, kCoinHH + i * (2 * kCoinHH + 0.01f), 0}));
    int sleptAt = -1;
    // Ends at the first step that leaves nothing awake; sleptAt stays at -1 if that never happens
    // within 180 steps.
    for (int step = 0; step < 180 && sleptAt < 0; ++step) {
        s.world.Step(kDt);
        if (s.world.AwakeDynamicCount() == 0) sleptAt = step;
    }
    EXPECT_GE(sleptAt, 0) << "stack still awake after 3 s";
    for (int i = 0; i < c.coins; ++i) {
        const glm::vec3 p = s.world.Position(stack[i]);
        // A coin may creep sideways by less than its own radius.
        EXPECT_LT(std::hypot(p.x, p.z), kCoinR) << "coin " << i;
        EXPECT_NEAR(p.y, kCoinHH + i * 2 * kCoinHH, kCoinR) << "coin " << i;
        // The tight bound on sinking: coin 4 should rest at 1.8 and must stay above 1.6, the
        // nominal top of the coin beneath.
        EXPECT_GT(p.y, i * 2 * kCoinHH) << "coin " << i << " sank into the one below";
    }
}

// Five coins: the board's own tuning. Twenty: a free-standing column is
// beyond one 60 Hz step of the iterative solver and needs the stack tuning.
INSTANTIATE_TEST_SUITE_P(PhysicsWorld, CoinStack,
                         ::testing::Values(StackCase{"FiveBoardTuning", 5, PhysicsTuning{}},
                                           StackCase{"TwentyStackTuning", 20, TallStackTuning()}),
                         [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

TEST(PhysicsWorld, FallingTokenWithCcdDoesNotTunnelThroughAPin) {
    // A pin: a thin horizontal rod across the token's path.
    auto drop = [](bool ccd) {
        Scene s;
        RigidbodyDef pin;
        pin.type = BodyType::Static;
        // A cylinder's axis is y; a quarter turn about z lays it along x.
        pin.rotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
        ColliderDef pc;
        pc.shapes = {ShapeDef::Cylinder(0.15f, 6.0f)};
        pc.material.friction = 0.05f;
        pc.layer = kStaticLayer;
        s.world.CreateBody(pin, pc);
        RigidbodyDef def;
        def.position = {0, 3, 0};
        def.linearVelocity = {0, -60, 0};  // one unit per step, 2.5 coin thicknesses
        def.continuousCollision = ccd;
        ColliderDef col;
        col.shapes = {ShapeDef::Cylinder(kCoinR, kCoinHH)};
        col.layer = kItemLayer;
        const BodyHandle token = s.world.CreateBody(def, col);
        // The lowest height over the run is kept, not the last one, so a token that passed the pin
        // at any step is noticed.
        float lowest = 1e9f;
        // Twelve steps are 0.2 s, in which a token that meets nothing travels at least 12 units
        // from its start at 3.
        for (int i = 0; i < 12; ++i) {
            s.world.Step(kDt);
            lowest = std::min(lowest, s.world.Position(token).y);
        }
        return lowest;
    };
    // The run without CCD is the control: it shows that the speed is high enough for the token to
    // skip the rod between two steps.
    EXPECT_LT(drop(false), -1.0f) << "without CCD the token should pass the pin (else the case proves nothing)";
    EXPECT_GT(drop(true), 0.0f);
}

// A coin found deep inside a box (a plate switched on over it, a pile
// pressed into a rail): at a stiff contact ERP the push-out is erp x depth
// per substep, unless the push-out speed is capped.
TEST(PhysicsWorld, ADeepOverlapIsUndoneNoFasterThanThePushOutLimit) {
    struct Case {
        float limit;
        float minSpeed, maxSpeed;  // of the coin after one step
    };
    // Uncapped, an ERP of 0.6 on a depth of 1.0 moves the coin 0.6 in a substep of 1/180 s, about
    // 108 units/s, hence the floor of 60. A limit of 0 means no cap. With a limit of 20 the speed
    // may reach 20.5 at most, the 0.5 being tolerance.
    for (const Case& c : {Case{0.0f, 60.0f, 1e9f}, Case{20.0f, 5.0f, 20.5f}}) {
        SCOPED_TRACE(c.limit);
        PhysicsTuning tuning;
        tuning.gravity = {0, -300, 0};
        tuning.substeps = 3;
        tuning.contactErp = 0.6f;
        tuning.maxDepenetrationSpeed = c.limit;
        Scene s(tuning);
        s.Table();
        // The centre is at -0.8 and the underside at -1.0, while the table's top is at 0.
        const BodyHandle coin = s.Coin({0, kCoinHH - 1.0f, 0});  // 1.0 into the table
        s.world.Step(kDt);
        const float speed = glm::length(s.world.LinearVelocity(coin));
        EXPECT_GE(speed, c.minSpeed);
        EXPECT_LE(speed, c.maxSpeed);
        // The uncapped case shows the speed alone; where the coin ends up after such a kick is not
        // checked.
        if (c.limit == 0.0f) continue;
        s.Run(1.0f);
        EXPECT_NEAR(s.world.Position(coin).y, kCoinHH, 0.1f) << "pushed out all the same";
    }
}

TEST(PhysicsWorld, RayCastFindsTheNearestBodyOnTheMaskAndSkipsTriggers) {
    Scene s;
    const BodyHandle table = s.Table();
    const BodyHandle coin = s.Coin({0, kCoinHH, 0}, 9);
    // Fills y = 2 to 4 above the coin, so the first ray has to pass through it.
    s.Trigger({5, 1, 5}, {0, 3, 0});
    // The direction is deliberately not of unit length: the distance below must still come out in
    // world units, 10 - 0.4 = 9.6 down to the coin's top.
    auto hit = s.world.RayCast({0, 10, 0}, {0, -2, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, coin);
    EXPECT_EQ(hit->userValue, 9u);
    EXPECT_NEAR(hit->distance, 10 - 2 * kCoinHH, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    // With this mask the coin is invisible to the ray, which goes on to the table beneath.
    hit = s.world.RayCast({0, 10, 0}, {0, -1, 0}, 20, kStaticLayer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, table);
    // When triggers are included, the zone's top at y = 3 + 1 = 4 is the nearest surface.
    hit = s.world.RayCast({0, 10, 0}, {0, -1, 0}, 20, ~0u, TriggerQuery::Collide);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 4.0f, 1e-3f);
    EXPECT_FALSE(s.world.RayCast({0, 10, 0}, {0, 1, 0}, 20));
}

TEST(PhysicsWorld, TeleportPlacesTheBodyAndClearsItsMotion) {
    Scene s;
    s.Table();
    const BodyHandle coin = s.Coin({0, 5, 0});
    s.Run(0.5f);
    s.world.SetLinearVelocity(coin, {3, 0, 0});
    // Called while the coin is falling and has a sideways speed, so there is motion to clear.
    s.world.Teleport(coin, {10, 0.2f, 10}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(s.world.LinearVelocity(coin), glm::vec3(0.0f));
    s.world.Step(kDt);
    const glm::vec3 p = s.world.Position(coin);
    // A surviving speed of 3 would move the coin by 0.05 in this one step, fifty times the
    // tolerance. The height is left out, as gravity may act on it.
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    EXPECT_NEAR(p.z, 10.0f, 1e-3f);
}

TEST(PhysicsWorld, CompoundColliderStandsAsOneBody) {
    Scene s;
    s.Table();
    RigidbodyDef def;
    def.position = {0, 1.0f, 0};
    ColliderDef tower;
    for (int i = 0; i < 3; ++i) {
        ShapeDef piece = ShapeDef::Cylinder(kCoinR, kCoinHH);
        // Pieces 0.4 thick at -0.4, 0 and 0.4 touch without overlapping. The lowest face is 0.6
        // under the body's origin, which gives the resting height below.
        piece.localPosition = {0, -0.4f + 0.4f * i, 0};
        tower.shapes.push_back(piece);
    }
    tower.layer = kItemLayer;
    const BodyHandle body = s.world.CreateBody(def, tower);
    s.Run(1.5f);
    EXPECT_NEAR(s.world.Position(body).y, 0.6f, 0.05f);  // bottom piece resting on the table
    EXPECT_TRUE(s.world.IsSleeping(body));
}

// The same seeded scene twice on the same build gives bit-identical poses.
TEST(PhysicsWorld, SeededRunReplaysExactly) {
    // Builds everything anew, including the random sequence, so that two calls share no state.
    auto run = [] {
        Scene s;
        s.Table();
        const BodyHandle pusher = s.Box({10, 1, 3}, {0, 1, -10}, BodyType::Kinematic);
        uint32_t seed = 12345;
        auto rnd = [&seed] {
            // A linear congruential generator whose unsigned overflow wraps by definition.
            // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result lies
            // in [0, 1).
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        std::vector<BodyHandle> coins;
        // The compiler may choose whether the position or the tilt draws its numbers first. Poses
        // are therefore compared within one build and not with stored ones.
        for (int i = 0; i < 60; ++i)
            coins.push_back(s.Coin({rnd() * 16 - 8, 1 + i * 0.5f, rnd() * 12 - 6}, i,
                                   glm::angleAxis(rnd() * 0.2f, glm::vec3(1, 0, 0))));
        for (int i = 0; i < 240; ++i) {
            s.world.MovePosition(pusher, {0, 1, -10 + 4 * std::sin(i * kDt * 2.0f)});
            s.world.Step(kDt);
        }
        std::vector<float> out;
        for (BodyHandle c : coins) {
            const glm::vec3 p = s.world.Position(c);
            const glm::quat q = s.world.Rotation(c);
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    // Exact equality, with no tolerance: a tiny difference grows quickly in a pile with many
    // contacts.
    EXPECT_EQ(run(), run());
}

// A crowded table stepped with helper threads: a pile of coins poured in
// and pushed, towers (compound bodies, also against each other), tokens
// across pins, bodies destroyed and made mid-run. Every pose must be the
// one-thread pose to the bit, whatever the thread count and however the
// threads happened to share the work.
std::vector<uint32_t> CrowdedTablePoses(int threads, int* threadsUsed = nullptr) {
    PhysicsTuning tuning;
    tuning.threads = threads;
    tuning.substeps = 2;
    tuning.rodShed = 0.05f;
    Scene s(tuning);
    s.Box({16, 2, 16}, {0, -2, 0});
    // The inner faces are at x = -16 and 16, flush with the table's edges. Together with the back
    // wall this leaves the side towards +z open, where coins can fall off.
    for (float x : {-17.0f, 17.0f}) s.Box({1, 6, 16}, {x, 6, 0});
    s.Box({16, 6, 1}, {0, 6, -17});
    const BodyHandle pusher = s.Box({15.5f, 1, 3}, {0, 1, -12}, BodyType::Kinematic);
    for (int i = 0; i < 4; ++i) {  // pins: thin rods lying along x, above the pile
        RigidbodyDef def;
        def.type = BodyType::Static;
        def.position = {0, 14, -6.0f + 4.0f * i};
        // A quarter turn about z, which lays the rods along x.
        def.rotation = glm::angleAxis(1.5707963f, glm::vec3(0, 0, 1));
        ColliderDef col;
        col.shapes = {ShapeDef::Cylinder(0.3f, 14.0f)};
        col.layer = kStaticLayer;
        col.collidesWith = kItemLayer;
        s.world.CreateBody(def, col);
    }
    uint32_t seed = 777;
    auto rnd = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<BodyHandle> bodies;
    // Drops coins at rising heights, 0.45 apart for a thickness of 0.4, so untilted coins would
    // not overlap. The 0.1 added to the tilt axis keeps it from being a zero vector, which could
    // not be normalized. The sequence runs on from call to call, so the second pour differs from
    // the first.
    auto pour = [&](int count, float y0) {
        for (int i = 0; i < count; ++i)
            bodies.push_back(s.Coin({rnd() * 28 - 14, y0 + 0.45f * i, rnd() * 26 - 11}, 0,
                                    glm::angleAxis(rnd() * 0.6f, glm::normalize(glm::vec3(rnd(), 0, rnd() + 0.1f)))));
    };
    pour(320, 3);
    // Ten towers spread from x = -12 to 11.4 and y = 20 to 38, coming down among the poured coins.
    for (int t = 0; t < 10; ++t) {
        RigidbodyDef def;
        def.position = {-12.0f + 2.6f * t, 20.0f + 2 * t, 4.0f * std::sin(float(t))};
        ColliderDef tower;
        for (int k = 0; k < 3; ++k) {
            ShapeDef piece = ShapeDef::Cylinder(kCoinR, kCoinHH);
            piece.localPosition = {0, -0.4f + 0.4f * k, 0};
            tower.shapes.push_back(piece);
        }
        tower.layer = kItemLayer;
        bodies.push_back(s.world.CreateBody(def, tower));
    }
    for (int frame = 0; frame < 300; ++frame) {
        s.world.MovePosition(pusher, {0, 1, -12 + 4 * std::sin(frame * kDt * 2.0f)});
        if (frame == 150) {
            // Takes bodies 0, 7, 14 and so on up to 273, which are all from the first 320 coins,
            // so the towers stay. Clearing the entries keeps their places in the list; the final
            // loop skips them as invalid.
            for (int i = 0; i < 40; ++i) {
                s.world.DestroyBody(bodies[static_cast<size_t>(i * 7)]);
                bodies[static_cast<size_t>(i * 7)] = {};
            }
            // Making bodies right after destroying as many puts slot reuse into the comparison as
            // well.
            pour(40, 18);
        }
        s.world.Step(kDt);
    }
    // Reports the count the world really uses, so the caller can tell that the run was threaded as
    // asked.
    if (threadsUsed) *threadsUsed = s.world.Threads();
    std::vector<uint32_t> bits;
    // Copies the bit pattern instead of the value: compared as floats, 0 and -0 would pass as
    // equal, and a NaN would differ even from itself.
    auto put = [&bits](float v) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        bits.push_back(u);
    };
    for (BodyHandle b : bodies) {
        if (!s.world.IsValid(b)) continue;
        const glm::vec3 p = s.world.Position(b);
        const glm::quat q = s.world.Rotation(b);
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) put(v);
    }
    // The number of contact pairs is compared too, as it could differ while the poses still agree.
    bits.push_back(static_cast<uint32_t>(s.world.ContactPairCount()));
    return bits;
}

TEST(PhysicsWorld, ThreadedStepsGiveTheOneThreadPosesBitForBit) {
    const std::vector<uint32_t> one = CrowdedTablePoses(1);
    // Guards against an empty comparison. 320 coins, 10 towers and 40 new coins less 40 destroyed
    // leave 330 bodies with 7 numbers each, plus the pair count: 2311, against a floor of 2100.
    ASSERT_GT(one.size(), 300u * 7);
    int used = 0;
    EXPECT_EQ(CrowdedTablePoses(3, &used), one) << "three threads moved the table differently";
    EXPECT_EQ(used, 3);
    // Repeated with the same count, because a result that depends on how threads share the work
    // may match once by luck.
    EXPECT_EQ(CrowdedTablePoses(3), one) << "a second three-thread run differs";
    EXPECT_EQ(CrowdedTablePoses(2), one) << "two threads moved the table differently";
}

// A tuning value above zero wins, as {1, 3, 1} shows; zero falls back to the process default, and
// zero in both places to the automatic count.
TEST(PhysicsWorld, ThreadCountFollowsTheTuningThenTheProcessDefault) {
    struct Case {
        int tuning, processDefault, expected;
    };
    const Case cases[] = {
        {1, 3, 1}, {3, 1, 3}, {0, 2, 2}, {0, 1, 1}, {0, 0, StepWorkers::Automatic()},
    };
    for (const Case& c : cases) {
        // This setting is shared by the whole process, and a world's count is read here right
        // after construction, so it has to be set before the world is made.
        PhysicsWorld::SetDefaultThreads(c.processDefault);
        PhysicsTuning tuning;
        tuning.threads = c.tuning;
        EXPECT_EQ(PhysicsWorld(tuning).Threads(), c.expected) << "tuning " << c.tuning << ", default " << c.processDefault;
    }
    // Back to zero, so that worlds in later tests do not inherit the last case. The loop uses
    // EXPECT, so a failed case does not skip this line.
    PhysicsWorld::SetDefaultThreads(0);
    EXPECT_GE(StepWorkers::Automatic(), 1);
    EXPECT_LE(StepWorkers::Automatic(), 4);
}

}  // namespace
}  // namespace tumbla
