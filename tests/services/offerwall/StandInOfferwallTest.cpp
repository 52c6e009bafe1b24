// The stand-in offerwalls' backends: what a task earns, what a spend or a
// hand-over takes, and what the store keeps across a restart.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "services/offerwall/StandInOfferwall.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Time in these tests is a plain number that moves only in Pass, so latencies elapse without real
// waiting. Callbacks write short texts into one list, which the tests compare as a whole and so
// check order and count together.
class StandInOfferwallTest : public ::testing::Test {
protected:
    StandInOfferwallConfig Config(const char* file) {
        StandInOfferwallConfig c;
        c.latencySeconds = 0.5;
        // Using the same file name twice within a test gives the second wall the first one's
        // store; this is how a restart is played.
        c.storePath = dir.DataPath() + file;
        return c;
    }
    double Now() const { return now; }
    // Moves the clock, advances the service and runs a frame (its deferred destroys).
    void Pass(StandInOfferwallBase& wall, double seconds) {
        // The clock moves first, so an answer that falls due within this step is delivered by the
        // Advance that follows.
        now += seconds;
        wall.Advance();
        host.Step();
    }
    void Note(const std::string& event) {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> Events() {
        // Returns a copy made under the lock, so the comparison is not disturbed by a later
        // callback.
        std::lock_guard lock(mutex);
        return events;
    }

    test::TempDir dir;
    TestHost host;
    double now = 0;
    std::mutex mutex;  // the callbacks come from the service's thread
    std::vector<std::string> events;
};

TEST_F(StandInOfferwallTest, TheBalanceIsSpentOnceAndWhatIsLeftOutlivesARestart) {
    auto clock = [this] { return Now(); };
    {
        auto wall = std::make_shared<StandInBalanceOfferwall>(Config("first.json"), clock);
        wall->SetWorld(&host.GetWorld());
        BalanceOfferwallListener l;
        l.onSpend = [this](const std::string&, int32_t balance) { Note("spend " + std::to_string(balance)); };
        l.onSpendFailure = [this](const std::string& error) { Note("spend failed: " + error); };
        // The listener is in place before connecting, so no answer can come too early for it.
        wall->SetListener(l);
        wall->Connect();
        // Half a second is exactly the configured latency, so the connection and then the content
        // request are each answered in a single pass.
        Pass(*wall, 0.5);
        wall->RequestContent("p");
        Pass(*wall, 0.5);
        ASSERT_TRUE(wall->ShowContent("p"));
        EXPECT_FALSE(wall->IsContentReady("p")) << "a show uses the content up";
        ASSERT_TRUE(wall->CompleteTask(0));
        EXPECT_FALSE(wall->CompleteTask(0)) << "a task is done once";
        ASSERT_TRUE(wall->CompleteTask(1));
        // The two finished tasks bring 37 and 120, together 157; the refused repeat of the first
        // one added nothing.
        EXPECT_EQ(wall->Balance(), 37 + 120);
        ASSERT_TRUE(wall->CloseWall());

        wall->SpendCurrency(100);
        // The first spend leaves 157 - 100 = 57. The second fails as a whole and takes nothing, so
        // 57 is also the balance found after the restart.
        wall->SpendCurrency(100);  // only 57 left
        // No time passes here: both spend answers are expected without the half-second latency.
        Pass(*wall, 0);
        EXPECT_EQ(Events(), std::vector<std::string>({"spend 57", "spend failed: Balance too low"}));
    }
    auto again = std::make_shared<StandInBalanceOfferwall>(Config("first.json"), clock);
    // The first wall went out of scope with its block, so balance and finished tasks can only come
    // from the file.
    EXPECT_EQ(again->Balance(), 57);
    EXPECT_EQ(again->CompletedTasks(), std::vector<std::string>({"puzzle-level-5", "short-survey"}));
}

TEST_F(StandInOfferwallTest, CreditsAreHandedOverOnceWithARunningTotalThatOutlivesARestart) {
    auto clock = [this] { return Now(); };
    {
        auto wall = std::make_shared<StandInCreditsOfferwall>(Config("second.json"), clock);
        wall->SetWorld(&host.GetWorld());
        CreditsOfferwallListener l;
        l.onCredited = [this](const nlohmann::json& c) { Note(c.dump()); };
        wall->SetListener(l);
        wall->Init("0a1B2c3D", "offerwall");
        Pass(*wall, 0.5);
        ASSERT_TRUE(wall->IsAvailable());
        wall->ShowOfferwall();
        ASSERT_TRUE(wall->CompleteTask(2));
        ASSERT_TRUE(wall->CloseWall());
        // Two requests but one event: the first hands over the 5 credits and empties the pending
        // amount, while the total stays at 5.
        wall->GetOfferwallCredits();
        wall->GetOfferwallCredits();  // nothing new: no answer
        Pass(*wall, 0);
        EXPECT_EQ(Events(), std::vector<std::string>({R"({"credits":5,"totalCredits":5})"}));
        EXPECT_EQ(wall->PendingCredits(), 0);
    }
    auto again = std::make_shared<StandInCreditsOfferwall>(Config("second.json"), clock);
    EXPECT_EQ(again->TotalCredits(), 5);
    // The hand-over is stored too, so credits already given are not offered again after a restart.
    EXPECT_EQ(again->PendingCredits(), 0);
}

TEST_F(StandInOfferwallTest, AKeyThatIsNotEightHexadecimalCharactersNeverMakesTheWallAvailable) {
    test::LogCapture logs;
    logs.Expect("the app key is not 8 hexadecimal characters");
    auto clock = [this] { return Now(); };
    // The keys are empty, one character short, one too long, and of the right length with a "g" in
    // it. The test above shows that a key of eight with mixed case is accepted.
    for (const char* key : {"", "1a2b3c4", "1a2b3c4d5", "1a2b3c4g"}) {
        auto wall = std::make_shared<StandInCreditsOfferwall>(Config("keys.json"), clock);
        wall->Init(key, "offerwall");
        // One second is twice the latency, so a wall that is still unavailable was refused and is
        // not merely slow.
        Pass(*wall, 1);
        EXPECT_FALSE(wall->IsAvailable()) << key;
    }
}

}  // namespace
}  // namespace tumbla
