/*
 * Checks how scene objects and the physics simulation stay in step, by running a small world and
 * reading back poses, velocities, body counts, contact hooks and ray hits. The tests build boxes
 * and coins through the Board fixture, which holds a fresh TestHost per test. Bodies are built
 * when the world steps, so a test sets up its objects, steps, and then compares. ContactProbe
 * records the hooks and can run a callback inside them, while Shelf drives a kinematic body. The
 * component registry, the object pool and the default thread count outlive a Board, so the tests
 * that change them also reset them.
 */
#include "engine/physics/ScenePhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/AppHost.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/physics/StepWorkers.h"
#include "engine/render/Camera.h"
#include "engine/settings/Settings.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Coin size shared by the builders and the expected heights. A coin lying flat has its centre at
// kCoinH / 2 = 0.2 above the surface and its top at 0.4.
constexpr float kCoinR = 1.6f;
constexpr float kCoinH = 0.4f;

// Counts and forwards the contact hooks of its object.
class ContactProbe : public Component {
public:
    // The enter hooks also record the other object, but the exit hooks only count, so lastOther
    // keeps the latest entry after the contact ends.
    int collisionEnter = 0, collisionExit = 0, triggerEnter = 0, triggerExit = 0;
    ObjectHandle lastOther;
    CollisionInfo lastInfo;
    std::function<void(ContactProbe&, ObjectHandle)> onTriggerEnter;
    std::function<void(ContactProbe&, ObjectHandle)> onCollisionEnter;

    void OnCollisionEnter(ObjectHandle other, const CollisionInfo& info) override {
        ++collisionEnter;
        lastOther = other;
        lastInfo = info;
        // The callback runs after the counters and lastInfo are stored, so it sees the current
        // contact, and nothing of the probe is touched after it returns.
        if (onCollisionEnter) onCollisionEnter(*this, other);
    }
    void OnCollisionExit(ObjectHandle, const CollisionInfo&) override { ++collisionExit; }
    void OnTriggerEnter(ObjectHandle other, const CollisionInfo&) override {
        ++triggerEnter;
        lastOther = other;
        // Kept as the last statement because the callback may destroy or deactivate the probe's
        // own object; the count must already be in place by then.
        if (onTriggerEnter) onTriggerEnter(*this, other);
    }
    void OnTriggerExit(ObjectHandle, const CollisionInfo&) override { ++triggerExit; }
};

// A kinematic shelf sliding along +z at `speed` through MovePosition.
class Shelf : public Component {
public:
    float speed = 3.0f;
    void FixedUpdate() override {
        // The pointer is used unchecked, so the component belongs on an object that already has a
        // Rigidbody.
        Rigidbody* rb = GetComponent<Rigidbody>();
        // The target is measured from the body's current position in each fixed step. With speed 3
        // and a step of 1/60 s that is 0.05 units per step, or 3 units per second.
        rb->MovePosition(rb->Position() + glm::vec3(0, 0, speed * Time::FixedDeltaTime()));
    }
};

// The members initialise in declaration order: world is taken from host and physics from world, so
// host has to stay first. Both references are valid for as long as the Board lives.
struct Board {
    TestHost host;
    World& world = host.GetWorld();
    ScenePhysics& physics = ScenePhysics::Of(world);

    // Builds a box centred on `at`. Without a Rigidbody it is static; tests that want a kinematic
    // box add one to the returned object before the next step.
    GameObject& Box(const char* name, glm::vec3 size, glm::vec3 at, bool trigger = false) {
        GameObject& o = world.CreateObject(name);
        o.transform.SetPosition(at);
        BoxCollider& box = o.AddComponent<BoxCollider>();
        box.SetSize(size);
        box.SetTrigger(trigger);
        box.SetMaterial({0.6f, 0.0f});
        return o;
    }
    // The box is 4 high and centred at y = -2, which puts the table top at y = 0. The resting
    // heights expected in the tests are counted from there.
    GameObject& Table() { return Box("table", {60, 4, 140}, {0, -2, 0}); }
    // Builds a dynamic coin whose centre is at `at`. The collider sits on the same object as the
    // Rigidbody, so the object's position is also the centre of the cylinder.
    GameObject& Coin(glm::vec3 at, const char* name = "coin") {
        GameObject& o = world.CreateObject(name);
        o.transform.SetPosition(at);
        o.AddComponent<Rigidbody>();
        CylinderCollider& c = o.AddComponent<CylinderCollider>();
        c.SetRadius(kCoinR);
        c.SetHeight(kCoinH);
        return o;
    }
    void Run(double seconds) { host.StepFor(seconds); }
};

TEST(ScenePhysics, BodiesFollowTheComponentLifecycle) {
    Board b;
    b.Table();
    GameObject& coin = b.Coin({0, 5, 0});
    Rigidbody& rb = *coin.GetComponent<Rigidbody>();
    EXPECT_FALSE(rb.HasBody()) << "bodies are built at the next step";
    b.host.Step();
    EXPECT_TRUE(rb.HasBody());
    // The table counts too: a collider without a Rigidbody gets a static body of its own.
    EXPECT_EQ(b.physics.BodyCount(), 2);
    EXPECT_LT(coin.transform.Position().y, 5.0f) << "the step writes the pose back";

    // Parking (pool): the body leaves at once.
    rb.SetVelocity({0, 0, 9});
    coin.SetActive(false);
    // Checked without a step in between: building waits for the next step, but removal does not.
    EXPECT_EQ(b.physics.BodyCount(), 1);
    EXPECT_FALSE(rb.HasBody());
    b.Run(0.5);

    // Back out at a new place: at the transform pose, at rest.
    coin.transform.SetPosition({10, 3, 4});
    coin.SetActive(true);
    b.host.Step();
    EXPECT_EQ(b.physics.BodyCount(), 2);
    EXPECT_NEAR(rb.Position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(rb.Position().z, 4.0f, 1e-4f);
    EXPECT_NEAR(rb.Velocity().z, 0.0f, 1e-4f);
    EXPECT_LT(rb.Velocity().y, 0.0f) << "falling from rest";

    // Removing the collider leaves a Rigidbody without shape: no body.
    b.world.Destroy(*coin.GetComponent<CylinderCollider>());
    // The Rigidbody component stays on the coin; what is gone is its shape. The remaining body is
    // the table's.
    b.host.Step();
    b.host.Step();
    EXPECT_FALSE(rb.HasBody());
    EXPECT_EQ(b.physics.BodyCount(), 1);

    b.world.Destroy(coin);
    b.host.Step();
    EXPECT_EQ(b.physics.BodyCount(), 1);
}

// Six cylinders under one Rigidbody must simulate as a single rigid tower instead of six separate
// bodies.
TEST(ScenePhysics, CollidersOnChildrenFormOneCompoundBody) {
    Board b;
    b.Table();
    GameObject& tower = b.world.CreateObject("tower");
    tower.transform.SetPosition({0, kCoinH / 2 + 0.02f, 0});
    Rigidbody& rb = tower.AddComponent<Rigidbody>();
    for (int i = 0; i < 6; ++i) {
        GameObject& piece = b.world.CreateObject("piece", &tower.transform);
        // The pieces sit at local heights 0, 0.4, ... 2.0, touching without a gap. The parent's
        // origin is the centre of the lowest piece, so a settled tower has its origin at 0.2 and
        // its top at 6 * 0.4 = 2.4.
        piece.transform.SetLocalPosition({0, i * kCoinH, 0});
        CylinderCollider& c = piece.AddComponent<CylinderCollider>();
        c.SetRadius(kCoinR);
        c.SetHeight(kCoinH);
    }
    b.Run(2.0);
    EXPECT_EQ(b.physics.BodyCount(), 2) << "table + one tower";
    // A collider on a child finds the Rigidbody on its parent, not just one on its own object.
    EXPECT_EQ(tower.transform.GetChild(3)->Owner().GetComponent<Collider>()->AttachedRigidbody(), &rb);
    EXPECT_TRUE(rb.IsSleeping());
    EXPECT_NEAR(tower.transform.Position().y, kCoinH / 2, 0.1f);
    EXPECT_LT(std::abs(tower.transform.Position().x), 0.1f);

    // A ray from above hits the top piece of the tower.
    const auto hit = b.physics.Raycast({0, 20, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit);
    // For a compound body the hit names the object holding the Rigidbody, not the child piece that
    // was struck.
    EXPECT_EQ(hit->object, tower.Handle());
    EXPECT_NEAR(hit->point.y, 6 * kCoinH, 0.1f);

    // Deactivating one piece rebuilds the body without it.
    tower.transform.GetChild(5)->Owner().SetActive(false);
    b.host.Step();
    const auto lower = b.physics.Raycast({0, 20, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(lower);
    EXPECT_NEAR(lower->point.y, 5 * kCoinH, 0.1f);
}

// Re-parenting an active object sends no enable hooks; its colliders must
// still end up in the body of the Rigidbody now above them.
TEST(ScenePhysics, ReparentedCollidersJoinTheBodyAboveThem) {
    Board b;
    b.Table();
    // Builds a Rigidbody parent with its only collider on a child, so moving that child away
    // leaves the parent without any shape.
    auto body = [&](const char* name, glm::vec3 at) -> GameObject& {
        GameObject& o = b.world.CreateObject(name);
        o.transform.SetPosition(at);
        o.AddComponent<Rigidbody>();
        GameObject& piece = b.world.CreateObject("piece", &o.transform);
        CylinderCollider& c = piece.AddComponent<CylinderCollider>();
        c.SetRadius(kCoinR);
        c.SetHeight(kCoinH);
        return o;
    };
    GameObject& a = body("a", {-10, kCoinH / 2, 0});
    GameObject& bb = body("b", {10, kCoinH / 2, 0});
    GameObject& block = b.Box("block", {2, 2, 2}, {0, 1, 20});
    // Taken before the moves, because the child lists of a and bb change with each SetParent and
    // an index would no longer find this piece.
    GameObject& pieceA = a.transform.GetChild(0)->Owner();
    b.Run(1.0);
    // Table, a, b and the static block make four.
    ASSERT_EQ(b.physics.BodyCount(), 4);
    // Looks straight down at (x, z) and returns the object hit. A miss gives an empty handle,
    // which fails the comparison with a real object's handle instead of dereferencing an empty
    // result.
    auto hitAt = [&](float x, float z) {
        const auto hit = b.physics.Raycast({x, 20, z}, {0, -1, 0}, 100.0f);
        return hit ? hit->object : ObjectHandle{};
    };

    // The move keeps the piece's world pose: the next ray still finds it at x = -10, although its
    // new parent stands at x = 10.
    pieceA.transform.SetParent(&bb.transform);
    b.host.Step();
    EXPECT_EQ(hitAt(-10, 0), bb.Handle()) << "a's piece is now part of b";
    EXPECT_EQ(pieceA.GetComponent<Collider>()->AttachedRigidbody(), bb.GetComponent<Rigidbody>());
    EXPECT_FALSE(a.GetComponent<Rigidbody>()->HasBody()) << "a has no collider left";
    // The piece merged into b and a lost its body, leaving table, b and block.
    EXPECT_EQ(b.physics.BodyCount(), 3);

    block.transform.SetParent(&a.transform);  // a static collider taken under a Rigidbody
    b.host.Step();
    EXPECT_EQ(hitAt(0, 20), a.Handle());
    EXPECT_TRUE(a.GetComponent<Rigidbody>()->HasBody());
    // The count stays at three because the block's static body goes away while a gets a body
    // again, now shaped by the block.
    EXPECT_EQ(b.physics.BodyCount(), 3);

    pieceA.transform.SetParent(nullptr);  // out from under any Rigidbody: static on its own
    b.host.Step();
    EXPECT_EQ(hitAt(-10, 0), pieceA.Handle());
    EXPECT_EQ(pieceA.GetComponent<Collider>()->AttachedRigidbody(), nullptr);
    // Table, a with the block, b with its own piece, and the released piece as a static body.
    EXPECT_EQ(b.physics.BodyCount(), 4);
}

TEST(ScenePhysics, TriggerEnterFiresOncePerEntryOnBothObjects) {
    Board b;
    b.world.time.fixedDeltaTime = 1.0f / 60.0f;
    // The zone spans z = -1 to 1. With the coin's radius of 1.6 they overlap while the coin's
    // centre is between about -2.6 and 2.6.
    GameObject& zone = b.Box("zone", {10, 10, 2}, {0, 0, 0}, true);
    ContactProbe& zoneProbe = zone.AddComponent<ContactProbe>();
    GameObject& coin = b.Coin({0, 0, -8});
    ContactProbe& coinProbe = coin.AddComponent<ContactProbe>();
    Rigidbody& rb = *coin.GetComponent<Rigidbody>();
    // Gravity and drag are off so the path is a straight line at constant speed, and a changed
    // velocity at the end can only come from the trigger.
    rb.SetUseGravity(false);
    rb.SetDrag(0.0f);
    rb.SetVelocity({0, 0, 6});  // crosses the zone in about a second
    // At 6 units/s the coin goes from z = -8 to about 10, entering near 0.9 s and leaving near 1.8
    // s, so both hooks fall well inside the run.
    b.Run(3.0);
    EXPECT_EQ(coinProbe.triggerEnter, 1);
    EXPECT_EQ(coinProbe.triggerExit, 1);
    EXPECT_EQ(zoneProbe.triggerEnter, 1);
    EXPECT_EQ(zoneProbe.lastOther, coin.Handle());
    EXPECT_EQ(coinProbe.collisionEnter, 0) << "a trigger never pushes or collides";
    EXPECT_NEAR(rb.Velocity().z, 6.0f, 1e-3f);

    // Back through: a second entry.
    rb.SetVelocity({0, 0, -6});
    // The same distance in reverse, from about z = 10 back to -8, again clear of the zone at the
    // end.
    b.Run(3.0);
    EXPECT_EQ(coinProbe.triggerEnter, 2);
    EXPECT_EQ(zoneProbe.triggerExit, 2);
}

enum class Recycle { Destroy, Deactivate, ParkAndReuseElsewhere };

class HandlerRemoves : public ::testing::TestWithParam<Recycle> {};

// Two overlapping triggers report the coin in the same step; the first
// handler takes the coin away, the second report must not arrive.
TEST_P(HandlerRemoves, TheBodyInsideItsOwnEnterHookSafely) {
    Board b;
    GameObject& zoneA = b.Box("zoneA", {10, 10, 2}, {0, 0, 0}, true);
    GameObject& zoneB = b.Box("zoneB", {10, 10, 2}, {0, 0, 0.5f}, true);
    ContactProbe& probeA = zoneA.AddComponent<ContactProbe>();
    ContactProbe& probeB = zoneB.AddComponent<ContactProbe>();
    GameObject& coin = b.Coin({0, 0, -6});
    ContactProbe& coinProbe = coin.AddComponent<ContactProbe>();
    Rigidbody& rb = *coin.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetVelocity({0, 0, 8});
    const Recycle how = GetParam();
    // Saved up front because the coin reference must not be used after Destroy; a handle can still
    // be resolved to ask whether the object exists.
    const ObjectHandle coinHandle = coin.Handle();
    World& world = b.world;
    int coinEnters = 0;  // the probe itself may be gone by the end
    coinProbe.onTriggerEnter = [&world, &coinEnters, how](ContactProbe& self, ObjectHandle) {
        ++coinEnters;
        GameObject& o = self.Owner();
        switch (how) {
            case Recycle::Destroy: world.Destroy(o); break;
            case Recycle::Deactivate: o.SetActive(false); break;
            case Recycle::ParkAndReuseElsewhere:
                o.SetActive(false);
                // Far outside both zones, which reach only x = 5, so the reused coin cannot
                // legitimately enter them again.
                o.transform.SetPosition({40, 0, 0});
                o.SetActive(true);
                break;
        }
    };
    b.Run(2.0);
    EXPECT_EQ(coinEnters, 1);
    // Only the sum is checked, so the test does not depend on which of the two zones gets the
    // report.
    EXPECT_EQ(probeA.triggerEnter + probeB.triggerEnter, 1)
        << "the first zone hears of the coin; the second report is dropped once the coin is gone";
    // The `coin` and `rb` references are read only in the two branches where the object survives;
    // the Destroy branch goes through the handle.
    if (how == Recycle::ParkAndReuseElsewhere) {
        ASSERT_TRUE(rb.HasBody());
        EXPECT_NEAR(coin.transform.Position().x, 40.0f, 1e-3f);
        EXPECT_NEAR(rb.Velocity().z, 0.0f, 1e-3f) << "reused at rest";
    } else if (how == Recycle::Deactivate) {
        EXPECT_FALSE(rb.HasBody());
        // The two zones are what remains.
        EXPECT_EQ(b.physics.BodyCount(), 2);
    } else {
        EXPECT_FALSE(b.world.Resolve(coinHandle));
        EXPECT_EQ(b.physics.BodyCount(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(ScenePhysics, HandlerRemoves,
                         ::testing::Values(Recycle::Destroy, Recycle::Deactivate, Recycle::ParkAndReuseElsewhere),
                         [](const ::testing::TestParamInfo<Recycle>& info) {
                             switch (info.param) {
                                 case Recycle::Destroy: return "Destroy";
                                 case Recycle::Deactivate: return "Deactivate";
                                 case Recycle::ParkAndReuseElsewhere: return "ParkAndReuseElsewhere";
                             }
                             return "";
                         });

TEST(ScenePhysics, CollisionEnterReachesBothObjectsWithOpposedNormals) {
    Board b;
    GameObject& table = b.Table();
    ContactProbe& tableProbe = table.AddComponent<ContactProbe>();
    GameObject& coin = b.Coin({0, 3, 0});
    ContactProbe& coinProbe = coin.AddComponent<ContactProbe>();
    b.Run(2.0);
    EXPECT_EQ(coinProbe.collisionEnter, 1);
    EXPECT_EQ(tableProbe.collisionEnter, 1);
    EXPECT_EQ(coinProbe.lastOther, table.Handle());
    // Each side receives the normal pointing towards itself, so the coin sees up and the table
    // sees down for the same contact.
    EXPECT_GT(coinProbe.lastInfo.normal.y, 0.9f) << "from the table towards the coin";
    EXPECT_LT(tableProbe.lastInfo.normal.y, -0.9f);
    // The coin's underside starts at 2.8, so a free fall reaches about sqrt(2 * 9.81 * 2.8) = 7.4
    // units/s. The bound of 3 leaves ample room for drag and step size.
    EXPECT_GT(coinProbe.lastInfo.relativeSpeed, 3.0f) << "dropped from about 3 units";
}

// The three boxes overlap heavily on purpose: a solid static one, a static trigger and a kinematic
// one. No hook may fire and no contact pair may even be kept, as none of them is moved by the
// simulation.
TEST(ScenePhysics, StaticAndKinematicCollidersNeverTestEachOther) {
    Board b;
    GameObject& a = b.Box("a", {4, 4, 4}, {0, 0, 0});
    GameObject& c = b.Box("c", {4, 4, 4}, {1, 0, 0}, true);
    GameObject& k = b.Box("kinematic", {4, 4, 4}, {0, 1, 0});
    k.AddComponent<Rigidbody>().SetKinematic(true);
    ContactProbe& pa = a.AddComponent<ContactProbe>();
    ContactProbe& pc = c.AddComponent<ContactProbe>();
    ContactProbe& pk = k.AddComponent<ContactProbe>();
    b.Run(0.5);
    EXPECT_EQ(b.physics.BodyCount(), 3);
    EXPECT_EQ(pa.collisionEnter + pa.triggerEnter + pc.collisionEnter + pc.triggerEnter, 0);
    EXPECT_EQ(pk.collisionEnter + pk.triggerEnter, 0);
    EXPECT_EQ(b.physics.Bodies().ContactPairCount(), 0);
}

TEST(ScenePhysics, IgnoredLayersPassThrough) {
    Board b;
    b.physics.IgnoreLayerCollision(0, 3);
    b.Table();
    GameObject& ghost = b.Coin({0, 2, 0});
    // Set before the first step, so the body is built with this layer. The second coin keeps its
    // default layer and shows that the table still holds others.
    ghost.layer = 3;
    GameObject& coin = b.Coin({5, 2, 0});
    b.Run(1.0);
    // One second of free fall is about 4.9 units, taking the ghost from y = 2 to well below the
    // table top at 0.
    EXPECT_LT(ghost.transform.Position().y, -1.0f);
    EXPECT_NEAR(coin.transform.Position().y, kCoinH / 2, 0.1f);
}

TEST(ScenePhysics, KinematicShelfDragsARestingCoin) {
    Board b;
    b.Table();
    GameObject& shelf = b.Box("shelf", {20, 1, 20}, {0, 3, 0});
    Rigidbody& shelfBody = shelf.AddComponent<Rigidbody>();
    shelfBody.SetKinematic(true);
    // The shelf is 1 high and centred at y = 3, so its top is at 3.5; the coin starts 0.02 above
    // its resting place.
    GameObject& coin = b.Coin({0, 3.5f + kCoinH / 2 + 0.02f, 0});
    b.Run(1.0);  // the coin settles on the parked shelf
    const glm::vec3 before = coin.transform.Position();
    Shelf& mover = shelf.AddComponent<Shelf>();
    mover.speed = 3.0f;
    b.Run(2.0);
    EXPECT_NEAR(shelf.transform.Position().z, 6.0f, 0.2f) << "the Transform follows MovePosition";
    EXPECT_NEAR(shelfBody.Velocity().z, 3.0f, 0.05f) << "a kinematic move carries its velocity";
    const glm::vec3 after = coin.transform.Position();
    // 0.24 friction at 9.81 takes ~1.3 s to bring the coin up to 3 units/s.
    EXPECT_GT(after.z - before.z, 3.5f) << "friction carries the coin with the shelf";
    EXPECT_NEAR(coin.GetComponent<Rigidbody>()->Velocity().z, 3.0f, 0.1f) << "and then holds it";
    EXPECT_NEAR(after.y, before.y, 0.1f);
}

TEST(ScenePhysics, FreezeRotationAboutTheVerticalAxisHolds) {
    Board b;
    b.Table();
    GameObject& coin = b.Coin({0, kCoinH / 2 + 0.01f, 0});
    Rigidbody& rb = *coin.GetComponent<Rigidbody>();
    rb.SetConstraints(BodyConstraints::FreezeRotationY());
    // Builds the body first, so the angular velocity below is set on a live body.
    b.host.Step();
    rb.SetAngularVelocity({0, 8, 0});
    // Read back with no step in between: the frozen axis is filtered when the velocity is set, not
    // just during simulation.
    EXPECT_NEAR(rb.AngularVelocity().y, 0.0f, 1e-5f);
    // A glancing knock off-centre, which would spin a free coin about y.
    rb.AddForceAtPosition({0, 0, 5}, coin.transform.Position() + glm::vec3(kCoinR, 0, 0), ForceMode::Impulse);
    b.Run(1.0);
    const glm::vec3 forward = coin.transform.Rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 0.0f, 1e-3f) << "no yaw";
    EXPECT_GT(coin.transform.Position().z, 0.5f) << "the knock still moves it";

    // Lifting the constraint must give the axis back; the same call that was filtered above now
    // takes effect.
    rb.SetConstraints(BodyConstraints::None());
    rb.SetAngularVelocity({0, 8, 0});
    EXPECT_NEAR(rb.AngularVelocity().y, 8.0f, 1e-4f);
}

TEST(ScenePhysics, TowerOfStackedCoinsStaysStable) {
    Board b;
    b.Table();
    constexpr int kCoins = 8;
    std::vector<GameObject*> coins;
    // Separate bodies this time, each 0.01 above the one below. Coin 7 starts at 0.2 + 7 * 0.41 =
    // 3.07 and should settle near 0.2 + 7 * 0.4 = 3.0.
    for (int i = 0; i < kCoins; ++i) coins.push_back(&b.Coin({0, kCoinH / 2 + i * (kCoinH + 0.01f), 0}));
    b.Run(3.0);
    for (int i = 0; i < kCoins; ++i) {
        const glm::vec3 p = coins[i]->transform.Position();
        EXPECT_LT(std::hypot(p.x, p.z), kCoinR / 4) << "coin " << i;
        EXPECT_NEAR(p.y, kCoinH / 2 + i * kCoinH, 0.1f) << "coin " << i;
        // Sleep shows that the stack has really come to rest and is not still creeping within the
        // position limits.
        EXPECT_TRUE(coins[i]->GetComponent<Rigidbody>()->IsSleeping()) << "coin " << i;
    }
}

TEST(ScenePhysics, OutsideTransformChangesTeleportAndKeepVelocity) {
    Board b;
    GameObject& coin = b.Coin({0, 10, 0});
    Rigidbody& rb = *coin.GetComponent<Rigidbody>();
    rb.SetUseGravity(false);
    rb.SetDrag(0.0f);
    rb.SetVelocity({1, 0, 0});
    b.host.Step();
    // Writing the Transform directly, past the Rigidbody, must move the body at the next step
    // instead of being overwritten by the old simulated pose.
    coin.transform.SetPosition({0, 10, 30});
    b.host.Step();
    EXPECT_NEAR(rb.Position().z, 30.0f, 1e-4f);
    EXPECT_NEAR(rb.Velocity().x, 1.0f, 1e-4f);
    rb.SetPosition({5, 5, 5});
    // In the other direction no step is needed: SetPosition on the body writes the Transform at
    // once, hence the exact comparison.
    EXPECT_EQ(coin.transform.Position(), glm::vec3(5, 5, 5));
    EXPECT_NEAR(rb.Position().y, 5.0f, 1e-4f);
}

TEST(ScenePhysics, CameraRayPicksTheCoinUnderThePointer) {
    Board b;
    GameObject& table = b.Table();
    // Moves the table off the coin's layer so that the mask further down can select it alone.
    table.layer = 1;
    GameObject& coin = b.Coin({4, kCoinH / 2, -6});
    b.host.Step();
    Camera cam;
    cam.position = {0, 40, 30};
    cam.rotation = camera::LookRotation(cam.position, {0, 0, 0});
    const glm::vec2 viewport{540, 960};
    // A round trip: the coin's centre is projected to a screen point, and the ray built from that
    // point has to lead back to the coin. An error in either conversion would make it miss.
    const glm::vec3 screen = camera::WorldToScreenPoint(cam, viewport, coin.transform.Position());
    const Ray ray = camera::ScreenPointToRay(cam, viewport, {screen.x, screen.y});
    const auto hit = b.physics.Raycast(ray.origin, ray.direction, 500.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, coin.Handle());
    EXPECT_EQ(hit->rigidbody.Get(), coin.GetComponent<Rigidbody>());
    // Seen from above, the ray meets the coin's top face at 0.2 + 0.2 = 0.4 before it reaches the
    // centre.
    EXPECT_NEAR(hit->point.y, kCoinH, 0.05f);
    EXPECT_GT(hit->normal.y, 0.9f);

    // Only the table's layer: the ray passes the coin.
    const auto tableHit = b.physics.Raycast(ray.origin, ray.direction, 500.0f, 1u << 1);
    ASSERT_TRUE(tableHit);
    EXPECT_EQ(tableHit->object, table.Handle());
    EXPECT_EQ(tableHit->collider.Get(), table.GetComponent<Collider>());
    // The table is a static collider, so the hit carries a collider but no Rigidbody.
    EXPECT_FALSE(tableHit->rigidbody);
}

TEST(ScenePhysics, TemplatesReadFieldsAndCopiesKeepThem) {
    ComponentRegistry::ResetForTests();
    // The template names its components by string, so the types are registered before it is parsed
    // and instantiated.
    RegisterPhysicsComponents();
    Board b;
    const auto tmpl = ParseObjectTemplate(nlohmann::json::parse(R"({
        "name": "Token",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 2, "isKinematic": false, "continuous": true,
                                            "constraints": ["FreezeRotationY"]}},
            {"type": "CylinderCollider", "fields": {"radius": 1.6, "height": 0.4, "friction": 0.3}}
        ]})"),
                                          "test");
    ASSERT_TRUE(tmpl);
    GameObject* token = b.world.Instantiate(tmpl);
    ASSERT_TRUE(token);
    // Copied from the live object and not from the template, so the field values have to pass
    // through the component copy as well.
    GameObject* copy = b.world.Instantiate(*token);
    for (GameObject* o : {token, copy}) {
        const Rigidbody* rb = o->GetComponent<Rigidbody>();
        const CylinderCollider* c = o->GetComponent<CylinderCollider>();
        ASSERT_TRUE(rb && c);
        EXPECT_FLOAT_EQ(rb->Mass(), 2.0f);
        EXPECT_TRUE(rb->ContinuousCollision());
        EXPECT_EQ(rb->Constraints(), BodyConstraints::FreezeRotationY());
        EXPECT_FLOAT_EQ(c->Radius(), 1.6f);
        EXPECT_FLOAT_EQ(c->Material().friction, 0.3f);
    }
    b.host.Step();
    EXPECT_EQ(b.physics.BodyCount(), 2);
    ComponentRegistry::ResetForTests();
}

TEST(ScenePhysics, PooledItemsLeaveTheSimulationAndComeBackAtRest) {
    ComponentRegistry::ResetForTests();
    ObjectPoolManager::ResetForTests();
    RegisterPhysicsComponents();
    {
        Board b;
        b.Table();
        GameObject& coin = b.Coin({0, 6, 0});
        coin.GetComponent<Rigidbody>()->SetConstraints(BodyConstraints::FreezeRotationY());
        // After half a second the coin falls at nearly 5 units/s, so any speed kept through the
        // pool would stand out against the 0.16 expected later.
        b.Run(0.5);
        ASSERT_EQ(b.physics.BodyCount(), 2);

        ObjectPoolManager::RecycleObj("Coin", &coin);
        EXPECT_EQ(b.physics.BodyCount(), 1) << "a parked item is out of the step at once";

        GameObject* again = ObjectPoolManager::CreateObj("unused", "Coin");
        // The pool hands back the very same object, not an equal one.
        ASSERT_EQ(again, &coin);
        // Both places are in the air above the table and far apart, so the first step is pure
        // falling without contacts.
        again->transform.SetPosition({-8, 1, 3});
        GameObject* copy = ObjectPoolManager::CreateObj("unused", "Coin");  // the pool is empty: a copy
        ASSERT_TRUE(copy && copy != &coin);
        copy->transform.SetPosition({8, 1, 3});
        b.host.Step();
        EXPECT_EQ(b.physics.BodyCount(), 3);
        for (GameObject* o : {again, copy}) {
            const Rigidbody* rb = o->GetComponent<Rigidbody>();
            ASSERT_TRUE(rb && rb->HasBody());
            EXPECT_NEAR(rb->Position().z, 3.0f, 1e-3f);
            EXPECT_NEAR(glm::length(rb->Velocity()), 9.81f / 60, 0.01f) << "one step of falling from rest";
            EXPECT_EQ(rb->Constraints(), BodyConstraints::FreezeRotationY()) << "kept while pooled, and copied";
            EXPECT_FLOAT_EQ(o->GetComponent<CylinderCollider>()->Radius(), kCoinR);
        }
        ObjectPoolManager::RecycleObj("Coin", again);
        ObjectPoolManager::RecycleObj("Coin", copy);
        b.Run(0.5);
        EXPECT_EQ(b.physics.BodyCount(), 1);
        // Both the original and the copy end up in the pool under the same name.
        EXPECT_EQ(ObjectPoolManager::Instance().AvailableCount("Coin"), 2u);
    }
    ObjectPoolManager::ResetForTests();
    ComponentRegistry::ResetForTests();
}

// "physics.threads" picks the thread count of the worlds made afterwards;
// a value out of range is logged and taken as automatic.
TEST(ScenePhysics, ThePhysicsThreadsSettingSetsTheThreadsOfLaterWorlds) {
    struct Case {
        const char* value;
        int expected;  // 0: automatic
        bool warns;
    };
    // Covers fixed counts, the explicit automatic value 0, and a value beyond each end of the
    // range, which must warn and fall back to automatic.
    const Case cases[] = {{"1", 1, false}, {"3", 3, false}, {"0", 0, false}, {"-2", 0, true}, {"65", 0, true}};
    for (const Case& c : cases) {
        // A fresh capture per case, so a warning from an earlier value cannot satisfy or spoil
        // this one.
        test::LogCapture log;
        // The second text overrides the first: the base says 0, and the case's value is what must
        // come out.
        const Settings settings = Settings::FromText(R"({"physics": {"threads": 0}})", std::string(R"({"physics": {"threads": )") + c.value + "}}");
        ScenePhysics::ApplySettings(settings);
        EXPECT_EQ(PhysicsWorld::DefaultThreads(), c.expected) << c.value;
        EXPECT_EQ(log.Contains("physics.threads"), c.warns) << c.value;
        // Created after ApplySettings, since a world takes its thread count from the default in
        // force when it is made.
        TestHost host;
        EXPECT_EQ(ScenePhysics::Of(host.GetWorld()).Bodies().Threads(), c.expected ? c.expected : StepWorkers::Automatic()) << c.value;
    }
    // The default is shared by later worlds in the same process, so it is put back to automatic
    // for the tests that follow.
    PhysicsWorld::SetDefaultThreads(0);
}

}  // namespace
}  // namespace tumbla
