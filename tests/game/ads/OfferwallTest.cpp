// The offerwalls on a headless host: the gate and its stored configuration,
// both services paying their currency as energy exactly once, and the list's
// buttons following the walls' readiness.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "AdsTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponents.h"
#include "game/ads/IronsourceManager.h"
#include "game/ads/OfferwallManager.h"
#include "game/ads/OfferwallPanels.h"
#include "game/ads/OfferwallStartup.h"
#include "game/ads/TapjoyManager.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/presentation/UiAnimations.h"
#include "game/state/UserData.h"
#include "game/ui/PanelTemplates.h"
#include "services/offerwall/StandInOfferwall.h"

namespace tumbla {
namespace {

constexpr int64_t kHour = 3600 * GameClock::TicksPerSecond;

class OfferwallTest : public test::AdsTest {
protected:
    OfferwallTest() {
        // The registry outlives a single test, so a group is registered only when it is missing.
        // One name stands for its whole group: "Image" for the UI components, "CircleLoading" for
        // the presentation ones.
        if (!ComponentRegistry::IsRegistered("Image")) RegisterUiComponents();
        if (!ComponentRegistry::IsRegistered("CircleLoading")) RegisterPresentationComponents();
    }
    ~OfferwallTest() override {
        // This body runs before the AdsTest destructor, so the walls are reset before the ads,
        // timers and settings beneath them.
        OfferwallStartup::ResetForTests();
        PanelTemplates::ResetForTests();
        UserData::ResetForTests();
    }
    void StartWalls() {
        // Start has to come first: it sets the global settings, so the walls are installed with
        // the test's overrides already in place.
        Start();
        OfferwallStartup::Install(world);
    }
    static void FirstLoginHoursAgo(int64_t hours) {
        auto info = std::make_shared<TimeInfo>();
        // A negative argument stores 0, the unset value, and not a time in the future. For 24 the
        // result is the server's current time less 24 * 3600 seconds, in ticks.
        info->offerwallWaitTime = hours < 0 ? 0 : GameClock::ServerNowTicks() - hours * kHour;
        UserData::SetTimeInfo(info);
    }
    static void StoreConfig(const std::string& text) {
        PlayerPrefs::SetString(OfferwallManager::PREFS_OFFERWALL, text);
        // The reset drops the manager's state, so that the next question is answered from the text
        // just written and not from a configuration read earlier.
        OfferwallManager::ResetForTests();
    }
    StandInBalanceOfferwall& First() { return *TapjoyManager::Service(); }
    StandInCreditsOfferwall& Second() { return *IronsourceManager::Service(); }
    IronsourceManager& SecondManager() { return *world.FindFirstComponent<IronsourceManager>(); }
};

TEST_F(OfferwallTest, TheGateNeedsTheFirstLoginAndAConfigurationAndCountsNetworkSeconds) {
    struct Case {
        const char* stored;          // nullptr: no stored configuration
        int64_t firstLoginHoursAgo;  // -1: unset
        bool shown;
    };
    // 86400 seconds are exactly 24 hours: a login 23 hours ago is 3600 seconds short, one 24 hours
    // ago just reaches the limit and counts. No frame is stepped in the loop, so the scripted
    // clock does not drift across that edge.
    const Case cases[] = {
        {nullptr, 48, false},               // no configuration: time -1
        {R"({"time": 0})", -1, false},      // no first login yet
        {R"({"time": 0})", 0, true},        // as soon as the first login is known
        {R"({"time": 86400})", 23, false},  // a day is not over yet
        {R"({"time": 86400})", 24, true},
        {R"({"time": -1})", 48, false},
    };
    for (const Case& c : cases) {
        if (c.stored) {
            StoreConfig(c.stored);
        } else {
            PlayerPrefs::DeleteKey(OfferwallManager::PREFS_OFFERWALL);
            OfferwallManager::ResetForTests();
        }
        FirstLoginHoursAgo(c.firstLoginHoursAgo);
        EXPECT_EQ(OfferwallManager::shouldShowOfferwall(), c.shown)
            << (c.stored ? c.stored : "none") << " first login " << c.firstLoginHoursAgo << " h ago";
    }
}

TEST_F(OfferwallTest, OnlyAnObjectWithAWholeTimeIsAConfigurationAndTheStoredFormLosesLineBreaks) {
    EXPECT_EQ(OfferwallManager::Parse(R"({"time": 86400})")->time, 86400);
    EXPECT_EQ(OfferwallManager::Parse("{\r\n \"time\": 0\r\n}")->time, 0);
    // The texts fail for different reasons: not JSON, not an object, a string, a fraction, no
    // member, nothing at all, and a number too large for 64 bits.
    for (const char* bad : {"time = 0", "[0]", R"({"time": "60"})", R"({"time": 1.5})", "{}", "",
                            R"({"time": 99999999999999999999})"})
        EXPECT_FALSE(OfferwallManager::Parse(bad)) << bad;
    // Each break and the two spaces of indent after it come out as one space, so the text is
    // squeezed and not merely stripped of its breaks.
    EXPECT_EQ(OfferwallManager::StoredForm("{\r\n  \"time\":\n  0 }"), "{ \"time\": 0 }");
}

TEST_F(OfferwallTest, AnUnreadableStoredConfigurationKeepsTheWallsHiddenAndIsReported) {
    StoreConfig("time = 0");
    FirstLoginHoursAgo(48);
    // Expected before the configuration is first asked for, because loading it is what logs the
    // message.
    logs.Expect("[Offerwall] [LoadLocalConfig] : json parse error time = 0");
    EXPECT_EQ(OfferwallManager::config().time, -1);
    EXPECT_FALSE(OfferwallManager::shouldShowOfferwall());
    // Both the configuration and the gate were asked, yet the failure is reported once and not on
    // each question.
    ASSERT_EQ(AnalyticsEvents("offerwall_localconfig_fail").size(), 1u);
}

TEST_F(OfferwallTest, TheFirstWallsCoinsArePaidOnceEvenWhenTheSpendAnswerComesAgain) {
    StartWalls();
    ASSERT_TRUE(WaitUntil([&] { return First().IsContentReady(TapjoyManager::kPlacement); }, 5));
    const int32_t energy = UserData::PhysicalCount();
    // Tier 1 is noted apart from the total, since the total alone would not show which tier the
    // coins went to.
    const int32_t tier1 = (*UserData::Physical())[1];
    ASSERT_TRUE(First().ShowContent(TapjoyManager::kPlacement));
    ASSERT_TRUE(First().CompleteTask(0));  // 37 coins
    ASSERT_TRUE(First().CloseWall());
    ASSERT_TRUE(WaitUntil([] { return OfferwallManager::CreditCount() == 1; }, 3));
    EXPECT_EQ(UserData::PhysicalCount(), energy + 37);
    EXPECT_EQ((*UserData::Physical())[1], tier1 + 37) << "paid into tier 1";
    // The 37 coins have left the service's balance and no spend is open any more. That is the
    // state in which the repeated answer below has to pay nothing.
    EXPECT_EQ(First().Balance(), 0);
    EXPECT_EQ(TapjoyManager::instance->spendAmount, 0);

    // The same answer once more (a callback delivered twice) pays nothing.
    TapjoyManager::instance->OnSpendCurrencyResponse("Tokens", 0);
    // Gives a late second payment time to show up before the counts are compared.
    Wait(2);
    EXPECT_EQ(UserData::PhysicalCount(), energy + 37);
    EXPECT_EQ(OfferwallManager::CreditCount(), 1);
}

TEST_F(OfferwallTest, AFailedBalanceCheckIsReportedAndTriedAgainFiveSecondsLater) {
    StartWalls();
    ASSERT_TRUE(WaitUntil([&] { return First().IsContentReady(TapjoyManager::kPlacement); }, 5));
    const int32_t energy = UserData::PhysicalCount();
    ASSERT_TRUE(First().ShowContent(TapjoyManager::kPlacement));
    ASSERT_TRUE(First().CompleteTask(2));  // 5 coins
    // Armed before the wall closes, so that the balance request which follows is the one to fail.
    // The count of 1 lets the retry succeed.
    First().FailNextBalanceRequests(1);
    ASSERT_TRUE(First().CloseWall());
    ASSERT_TRUE(WaitUntil([&] { return !AnalyticsEvents("tapjoy_balance_failure").empty(); }, 3));
    // Four seconds stay short of the five-second retry delay. The wait of up to 3 s after the
    // check reaches to about 7 s and so covers the retry.
    Wait(4);
    EXPECT_EQ(UserData::PhysicalCount(), energy) << "nothing before the retry";
    ASSERT_TRUE(WaitUntil([] { return OfferwallManager::CreditCount() == 1; }, 3));
    EXPECT_EQ(UserData::PhysicalCount(), energy + 5);
}

TEST_F(OfferwallTest, TheSecondWallPaysEachCreditOnceByItsRunningTotal) {
    StartWalls();
    ASSERT_TRUE(WaitUntil([&] { return SecondManager().isInited; }, 5));
    const int32_t energy = UserData::PhysicalCount();
    IronsourceManager::ShowOfferwall();
    ASSERT_TRUE(Second().CompleteTask(3));  // 1234 coins
    ASSERT_TRUE(Second().CloseWall());
    ASSERT_TRUE(WaitUntil([] { return OfferwallManager::CreditCount() == 1; }, 3));
    EXPECT_EQ(UserData::PhysicalCount(), energy + 1234);
    EXPECT_EQ(Second().PendingCredits(), 0);

    struct Case {
        nlohmann::json credited;
        int32_t paid;
    };
    // The rows build on one another, so their order matters; the total starts at 1234 from the
    // task above. In the last row 50 credits are claimed, but the total only grows from 1305 to
    // 1310, so 5 are paid.
    const Case cases[] = {
        {{{"credits", 1234}, {"totalCredits", 1234}}, 0},  // the same callback again
        {{{"credits", "1234"}, {"totalCredits", "1234"}}, 0},
        {{{"credits", 0}, {"totalCredits", 1300}}, 0},  // under one unit
        {{{"credits", 5}, {"totalCredits", 1305}}, 5},
        {{{"credits", 50}, {"totalCredits", 1310}}, 5},  // no more than the total grew
    };
    int32_t expected = energy + 1234;
    for (const Case& c : cases) {
        SecondManager().OnOfferwallCredited(c.credited);
        expected += c.paid;
        EXPECT_EQ(UserData::PhysicalCount(), expected) << c.credited.dump();
    }
    // What is stored is the last reported total, not the sum paid out, which is 1234 + 5 + 5 =
    // 1244.
    EXPECT_EQ(PlayerPrefs::GetString(IronsourceManager::PREFS_TOTAL), "1310");
}

TEST_F(OfferwallTest, TheListsButtonsWaitWithASpinnerUntilTheirWallIsReady) {
    StartWalls();
    GameObject* list = world.Instantiate(PanelTemplates::Load(OfferwallListController::kTemplate));
    ASSERT_NE(list, nullptr);
    auto* c = list->GetComponent<OfferwallListController>();
    ASSERT_NE(c, nullptr);
    int firstClicks = 0;
    c->onTapjoyDidClick = [&] { ++firstClicks; };
    // A few frames are enough for the list to set its buttons, but too few for the walls to become
    // ready.
    Wait(0.05);
    auto ready = [](const ObjectHandle& button, const ObjectHandle& spinner) {
        const bool interactable = button.Get()->GetComponent<Button>()->IsInteractable();
        const bool spinning = spinner.Get()->ActiveSelf();
        EXPECT_NE(interactable, spinning) << "the spinner shows exactly while the button is off";
        return interactable;
    };
    EXPECT_FALSE(ready(c->btnTapjoy, c->goTapjoyLoad));
    EXPECT_FALSE(ready(c->btnIronsource, c->goIronsourceLoad));
    // The spinners turn, a full turn a second.
    auto turn = [](const ObjectHandle& spinner) {
        // Turns the x axis by the spinner's rotation and measures where it points, which gives an
        // angle from -180 to 180 degrees.
        const glm::vec3 x = spinner.Get()->transform.LocalRotation() * glm::vec3(1, 0, 0);
        return glm::degrees(std::atan2(x.y, x.x));
    };
    const float tapjoyBefore = turn(c->goTapjoyLoad), ironsourceBefore = turn(c->goIronsourceLoad);
    Wait(0.25);
    // A quarter of a second is a quarter turn, 90 degrees. The remainder undoes the jump at 180:
    // from 170 to -100 the difference is -270, which becomes 90. The absolute value accepts either
    // direction, and the 8 degrees cover one frame of 6 degrees.
    EXPECT_NEAR(std::fabs(std::remainder(turn(c->goTapjoyLoad) - tapjoyBefore, 360.0f)), 90.0f, 8.0f);
    EXPECT_NEAR(std::fabs(std::remainder(turn(c->goIronsourceLoad) - ironsourceBefore, 360.0f)), 90.0f, 8.0f);
    Wait(4);
    EXPECT_TRUE(ready(c->btnTapjoy, c->goTapjoyLoad));
    EXPECT_TRUE(ready(c->btnIronsource, c->goIronsourceLoad));

    c->ClickTapjoy();
    EXPECT_EQ(firstClicks, 1);
    EXPECT_TRUE(First().IsShowing());
    world.Destroy(*list);
    Wait(0.05);
    // The checker is a timer kept by TimerManager under a name, not a part of the list. It has to
    // go with the list, or it would keep running for a destroyed object.
    EXPECT_EQ(TimerManager::Find(OfferwallListController::kTapjoyChecker), nullptr);
}

}  // namespace
}  // namespace tumbla
