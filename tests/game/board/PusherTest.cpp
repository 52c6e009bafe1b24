// The pusher: the normal stroke repeats, a full push waits for the end of the
// current stroke, and the shake tool holds the shelf forward for 6.5 s.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "BoardTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/Pusher.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"

namespace tumbla {
namespace {

using test::BoardTest;

// Drives a Pusher on a kinematic test shelf and reads its depth back as the distance from its rest
// position at z 165. The fixture sets both curves itself, so the periods and peaks the tests wait
// for are known. Full pushes and shakes are requested through EventCenter, while IsNormal,
// IsShake, TimeDelta and the recorded sounds tell which motion is in force.
constexpr float kDt = 1.0f / 60.0f;

class PusherTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        GameObject& shelf = host->GetWorld().CreateObject("Pusher");
        auto& rb = shelf.AddComponent<Rigidbody>();
        rb.SetKinematic(true);
        shelf.AddComponent<BoxCollider>().SetSize({40.0f, 4.0f, 40.0f});
        pusher = &shelf.AddComponent<Pusher>();
        // A 5 s stroke of 23 units, and a 6 s full push of 40.
        pusher->normalCurve = Pusher::ReadCurve(nlohmann::json::parse(
            R"({"keys": [[0, 0], [2.5, 23], [5, 0]], "wrap": "loop"})"), "test");
        pusher->AllPushCurve = Pusher::ReadCurve(nlohmann::json::parse(R"({"keys": [[0, 0], [3, 40], [6, 0]]})"), "test");
        pusher->baseVec = {0.0f, -27.6f, 165.0f};
        Step();
    }
    // Forward is towards smaller z: a shelf at z 142 gives 23.
    float Offset() const { return 165.0f - pusher->OwnerTransform().Position().z; }
    // std::any keeps the exact type it is given, so the lambda must become a std::function before
    // it is wrapped.
    void PushAll(std::function<void()> done) {
        EventCenter::PostDispatchEvent(EventID::NOTIFY_PUSHALL, std::any(std::move(done)));
    }
    Pusher* pusher = nullptr;
};

TEST(PusherCurve, TheShortFormReadsAsFlatKeysWithOneWrapForBothEnds) {
    const AnimationCurve a = Pusher::ReadCurve(nlohmann::json::parse(R"({"keys": [[0, 0], [2, 10]], "wrap": "pingpong"})"), "t");
    const AnimationCurve b = AnimationCurve::ReadJson(nlohmann::json::parse(R"({"keys": [
        {"time": 0, "value": 0}, {"time": 2, "value": 10}], "preWrapMode": "PingPong", "postWrapMode": "PingPong"})"), "t");
    for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, 3.0f, 4.5f})
        EXPECT_FLOAT_EQ(a.Evaluate(t), b.Evaluate(t)) << t;
    // Time 3 runs back to 1, midway between two flat keys, so 5; holding the last key would give
    // 10.
    EXPECT_FLOAT_EQ(a.Evaluate(3.0f), 5.0f);
}

TEST_F(PusherTest, TheNormalStrokeRepeatsAtItsCurvesPeriod) {
    std::vector<float> first;
    // 300 frames at 60 a second are one 5 s stroke, so frame i has the same phase in both passes.
    for (int i = 0; i < 300; ++i) {
        Step();
        first.push_back(Offset());
    }
    float most = 0.0f;
    for (int i = 0; i < 300; ++i) {
        Step();
        EXPECT_NEAR(Offset(), first[i], 0.05f) << i;
        most = std::max(most, first[i]);
    }
    EXPECT_NEAR(most, 23.0f, 0.05f);
    EXPECT_TRUE(pusher->IsNormal());
}

TEST_F(PusherTest, AFullPushStartsAtTheEndOfTheStrokeAndFinishesOnce) {
    // SetUp has already run a frame, so its time is subtracted. The waits below are tight: 2.5 +
    // 2.4 = 4.9 s is just inside the stroke, 5.1 s just past it.
    host->StepFor(2.5 - pusher->TimeDelta(), kDt);  // half-way through the stroke
    int done = 0, ignored = 0;
    PushAll([&] { ++done; });
    PushAll([&] { ++ignored; });  // while the first waits: ignored
    host->StepFor(2.4, kDt);
    EXPECT_TRUE(pusher->IsNormal()) << "still finishing its stroke";
    EXPECT_EQ(hooks.Count("sounds/push1"), 0);
    host->StepFor(0.2, kDt);
    EXPECT_FALSE(pusher->IsNormal());
    EXPECT_EQ(hooks.Count("sounds/push1"), 1);
    PushAll([&] { ++ignored; });  // while it runs: ignored
    // This ends about 3 s into the push, near its peak of 40; the next wait passes its end at 6 s.
    host->StepFor(2.9, kDt);
    EXPECT_GT(Offset(), 30.0f) << "deeper than any normal stroke";
    host->StepFor(3.2, kDt);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(pusher->IsNormal());
    host->StepFor(12.0, kDt);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ignored, 0);
    EXPECT_EQ(hooks.Count("sounds/push1"), 1);
}

TEST_F(PusherTest, TheShakeHoldsTheShelfForwardThenResumesFromAFixedPointOfItsStroke) {
    host->StepFor(1.0, kDt);
    EventCenter::PostDispatchEvent(EventID::NOTIFY_SHAKEPUSH);
    host->StepFor(0.1, kDt);
    EXPECT_TRUE(pusher->IsShake());
    // At 6.4 s after the event the hold still lasts; 0.2 s later it has been over for about 0.1 s,
    // which the tolerance on the resume time covers.
    host->StepFor(6.3, kDt);
    EXPECT_LT(glm::distance(pusher->OwnerTransform().Position(), Pusher::kShakePosition), 1e-3f);
    host->StepFor(0.2, kDt);
    EXPECT_FALSE(pusher->IsShake());
    EXPECT_NEAR(pusher->TimeDelta(), Pusher::kShakeResumeTime, 0.2f);
}

}  // namespace
}  // namespace tumbla
