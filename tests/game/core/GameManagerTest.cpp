/*
 * Drives GameManager with fakes in place of the services behind GameSeams. Creating the component
 * runs the first group of start-up steps, the next frame runs the start step, and the reports and
 * push binding follow five seconds later. The fakes write to one Calls record, so the order across
 * services can be compared as a list. Two further tests cover DataHub, the registry in which the
 * manager is found by type.
 */
#include "game/core/GameManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/framework/MonoSingleton.h"
#include "game/core/CoroutineTaskExecutor.h"
#include "game/core/DataHub.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameSeams.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Singleton.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Held by reference in the fakes that record. Since start-up and language share the steps list, it
// shows how their calls interleave.
struct Calls {
    std::vector<std::string> steps;
    std::vector<std::string> events;
    std::vector<std::string> tags;
    std::vector<std::string> binds;
};

struct FakeStartup : IGameStartup {
    explicit FakeStartup(Calls& c) : calls(c) {}
    bool SilenceLogs() override { return false; }
    void InitConfig() override { calls.steps.push_back("config"); }
    void InitCrashReporter() override { calls.steps.push_back("crash"); }
    void SetupScreen() override { calls.steps.push_back("screen"); }
    std::string AccountCountry() override { return "JP"; }
    void StartServices(GameManager&) override { calls.steps.push_back("services"); }
    void FetchConfigs() override { calls.steps.push_back("fetch"); }
    // Reads pushUserId at the time of the call, so a test can still set it after SetUp. By default
    // it is empty, which stands for no subscriber.
    PushSubscriptionState GetPushSubscriptionState() override { return {"{}", pushUserId}; }
    Calls& calls;
    std::string pushUserId;
};

struct FakeLanguage : ILanguageStartup {
    explicit FakeLanguage(Calls& c) : calls(c) {}
    void InitLanguage() override { calls.steps.push_back("language"); }
    // Ends without a wait, so it takes no frame and its step is logged with the other creation
    // steps.
    Routine LoadLanguageConfig() override {
        calls.steps.push_back("language-routine");
        co_return;
    }
    Calls& calls;
};

struct FakeAB : IABTestInfo {
    // Gives B for one test and Random for the others, so a report that mixed up two tests would
    // show.
    ABTestState GetABTestState(ABTestType type) override {
        return type == ABTestType::AB_BALLOON ? ABTestState::B : ABTestState::Random;
    }
};
struct FakeAnalytics : IAnalyticsEvents {
    explicit FakeAnalytics(Calls& c) : calls(c) {}
    void LogEvent(const std::string& name) override { calls.events.push_back(name); }
    Calls& calls;
};
struct FakeTarn : ITarnAnalytics {
    explicit FakeTarn(Calls& c) : calls(c) {}
    void ABTestTag(ABTestType no, const std::string& name, const std::string& group,
                   const std::string& groupName) override {
        // Joins the four arguments with spaces, the enum's number first, as in "3 ab_balloon B B".
        calls.tags.push_back(std::to_string(static_cast<int>(no)) + " " + name + " " + group + " " + groupName);
    }
    Calls& calls;
};
struct FakeCash : ICashServerHelper {
    explicit FakeCash(Calls& c) : calls(c) {}
    void BindOneSignal(const std::string& id) override { calls.binds.push_back(id); }
    Calls& calls;
};

class GameManagerTest : public ::testing::Test {
protected:
    // The seams have to be filled before Boot, as the manager already calls start-up and language
    // while it is being created.
    void SetUp() override {
        Reset();
        startup = std::make_shared<FakeStartup>(calls);
        GameSeams& seams = GameSeams::Current();
        seams.startup = startup;
        seams.language = std::make_shared<FakeLanguage>(calls);
        seams.abTestInfo = std::make_shared<FakeAB>();
        seams.analytics = std::make_shared<FakeAnalytics>(calls);
        seams.tarnAnalytics = std::make_shared<FakeTarn>(calls);
        seams.cashServer = std::make_shared<FakeCash>(calls);
    }
    void TearDown() override {
        // The world goes before the seams and registries, so no component is left that could still
        // use them.
        host.reset();
        Reset();
    }
    static void Reset() {
        GameSeams::ResetForTests();
        DataHub::ResetForTests();
        EventCenter::ResetForTests();
        TimerManager::ResetForTests();
        MonoSingleton<CoroutineTaskExecutor>::ResetForTests();
        SingletonRegistry::ResetAllForTests();
    }
    // When this returns, the creation steps have run. The start step has not; it waits for the
    // first host step.
    GameManager& Boot() {
        host = std::make_unique<TestHost>();
        return host->GetWorld().CreateObject("GameManager").AddComponent<GameManager>();
    }
    void CountTicks() {
        // The token is kept in a member because dropping it would end the subscription at once.
        ticks = EventCenter::Subscribe(EventID::TICKS, [this](const EventPayload&) { ++tickCount; });
    }

    test::LogCapture logs;
    Calls calls;
    std::shared_ptr<FakeStartup> startup;
    std::unique_ptr<TestHost> host;
    int tickCount = 0;
    EventSubscription ticks;
};

TEST_F(GameManagerTest, TheTickNeedsStrictlyMoreThanASecondAndComesAtMostOncePerFrame) {
    struct Case {
        std::vector<float> frames;
        std::vector<int> ticksAfterEach;
        float timeLeft;
    };
    // Traced for the first row: 2.5 is more than 1, so one tick is raised and 1.5 stays; adding
    // 0.1 makes 1.6, which raises the second and leaves 0.6. In the third row 1.0 is not enough,
    // but 1.25 is, and 0.25 stays.
    const Case cases[] = {
        {{2.5f, 0.1f}, {1, 2}, 0.6f},        // a long frame raises one tick; the carry raises the next
        {{0.5f, 0.5f}, {0, 0}, 1.0f},        // exactly one second raises nothing
        {{0.5f, 0.5f, 0.25f}, {0, 0, 1}, 0.25f},
        {{3.0f, 0.0f, 0.0f}, {1, 2, 2}, 1.0f},  // 3 s: one per frame, then 1.0 stays
    };
    GameManager& gm = Boot();
    CountTicks();
    for (const Case& c : cases) {
        // Clears the time carried over from the previous row, which would otherwise bring its
        // first tick forward.
        gm.time = 0;
        tickCount = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Tick is called directly and the host is never stepped, so only the listed frame
            // lengths count.
            gm.Tick(c.frames[i]);
            EXPECT_EQ(tickCount, c.ticksAfterEach[i]) << "frame " << i;
        }
        EXPECT_FLOAT_EQ(gm.time, c.timeLeft);
    }
}

TEST_F(GameManagerTest, TheFrameStepDrivesTheTimers) {
    GameManager& gm = Boot();
    int fired = 0;
    TimerManager::Start("t", [&] { ++fired; }, 0.5f, 0.0f, 1, nullptr);
    // The timer is due after 0.5 s: 0.3 s is too early, and the second frame brings it to 0.6 s.
    gm.Tick(0.3f);
    EXPECT_EQ(fired, 0);
    gm.Tick(0.3f);
    EXPECT_EQ(fired, 1);
}

TEST_F(GameManagerTest, CreationAndStartStepsRunInOrderAndRegisterTheManager) {
    GameManager& gm = Boot();
    EXPECT_EQ(calls.steps, (std::vector<std::string>{"config", "language", "crash", "language-routine"}));
    EXPECT_EQ(DataHub::Get<GameManager>(), &gm);
    EXPECT_EQ(gm.Owner().SceneId(), World::kDontDestroyOnLoadScene);
    host->Step();
    EXPECT_EQ(calls.steps, (std::vector<std::string>{"config", "language", "crash", "language-routine", "screen",
                                                     "services", "fetch"}));
}

TEST_F(GameManagerTest, TheABReportAndPushBindingRunFiveSecondsAfterTheStartStep) {
    startup->pushUserId = "subscriber-1";
    Boot();
    host->Step();  // start step
    // 4.9 s after the start step is just short of the delay, and 0.2 s more makes 5.1 s.
    host->StepFor(4.9);
    EXPECT_TRUE(calls.events.empty());
    EXPECT_TRUE(calls.binds.empty());
    host->StepFor(0.2);
    EXPECT_EQ(calls.events, (std::vector<std::string>{"ab_test__physical_ad_limit_Random", "ab_test__balloon_B"}));
    EXPECT_EQ(calls.tags, (std::vector<std::string>{"2 ab_physical_ad_limit Random Random", "3 ab_balloon B B"}));
    EXPECT_EQ(calls.binds, (std::vector<std::string>{"subscriber-1"}));
    // Ten more seconds would show a second binding if the delayed step repeated itself.
    host->StepFor(10);
    EXPECT_EQ(calls.binds.size(), 1u);
    EXPECT_TRUE(logs.Contains("[Push] {}"));
}

TEST_F(GameManagerTest, APushStateWithoutUserIdBindsNothing) {
    Boot();
    host->StepFor(6);
    EXPECT_TRUE(calls.binds.empty());
    // Both test reports still went out, so an empty user id skips the binding alone.
    EXPECT_EQ(calls.events.size(), 2u);
}

class Registered : public Component {};

TEST_F(GameManagerTest, DataHubKeepsAMissedLookupAndRefusesALaterRegisterAsDuplicate) {
    host = std::make_unique<TestHost>();
    // The miss is stored as an entry with no value. That is why Contains is true below, and why
    // the real component is then turned away as a duplicate and the lookup stays null. A type has
    // to be registered before it is first looked up.
    EXPECT_EQ(DataHub::Get<Registered>(), nullptr);
    EXPECT_EQ(DataHub::Get<Registered>(), nullptr);
    EXPECT_TRUE(DataHub::Contains("Registered"));
    Registered& r = host->GetWorld().CreateObject("r").AddComponent<Registered>();
    logs.Expect("Registered");
    EXPECT_FALSE(DataHub::Register<Registered>(&r));
    EXPECT_EQ(DataHub::Get<Registered>(), nullptr);
}

TEST_F(GameManagerTest, ADestroyedComponentReadsAsNothing) {
    host = std::make_unique<TestHost>();
    GameObject& obj = host->GetWorld().CreateObject("r");
    Registered& r = obj.AddComponent<Registered>();
    // Accepted, since nothing has looked this type up since the reset.
    ASSERT_TRUE(DataHub::Register<Registered>(&r));
    EXPECT_EQ(DataHub::Get<Registered>(), &r);
    host->GetWorld().Destroy(obj);
    // The step sweeps the destroyed object; after it the hub answers null instead of handing out
    // the old pointer.
    host->Step();
    EXPECT_EQ(DataHub::Get<Registered>(), nullptr);
}

}  // namespace
}  // namespace tumbla
