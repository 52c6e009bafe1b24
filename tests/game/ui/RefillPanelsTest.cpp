// The energy refill panels: the video and free refills with their tap guard,
// the daily purchase, the count panel's target and the offline hint, on the
// real local server with a scripted rewarded video.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/UI.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/RealtimeClock.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/net/ServerBackends.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/board/BoardDoors.h"
#include "game/ui/OfferwallDoor.h"
#include "game/ui/RefillDoors.h"
#include "game/ui/UICountPanel.h"
#include "game/ui/UIOfflinePanel.h"
#include "game/ui/UIPhysicalPanel.h"

namespace tumbla::test {
namespace {

using ShadowServer::NetTimeUtil;

// A rewarded video the test finishes or skips by hand.
struct ScriptedVideo : RewardVideoDoor {
    bool ready = true;
    std::vector<int32_t> shownFor;
    // Kept until Finish or Skip, so a test can let time pass, or the panel disappear, between the
    // start of the video and its result.
    Handlers running;
    bool IsCanShow() override { return ready; }
    bool Show(int32_t rewardSubType, Handlers handlers) override {
        shownFor.push_back(rewardSubType);
        running = std::move(handlers);
        return true;
    }
    void Finish() {
        // Taken out of the member before any call, so a handler that starts another video can
        // store new handlers without destroying the ones being run.
        Handlers h = std::move(running);
        // The reward comes before the close; a skipped video reports the skip and the close but no
        // reward.
        if (h.onReward) h.onReward();
        if (h.onClose) h.onClose();
    }
    void Skip() {
        Handlers h = std::move(running);
        if (h.onSkip) h.onSkip();
        if (h.onClose) h.onClose();
    }
};

struct CountingGuide : BoardBoostsDoor {
    // Points to a counter owned by the test, because the door itself is handed over on
    // installation and is out of the test's reach afterwards.
    int* shown;
    explicit CountingGuide(int* s) : shown(s) {}
    void ShowOfferGuide() override { ++*shown; }
};

struct OneEntryList : OfferwallDoor {
    std::function<void()>* tap;
    explicit OneEntryList(std::function<void()>* t) : tap(t) {}
    // Stores the first callback where the test can call it as a tap on an entry. The second one is
    // ignored.
    GameObject* FillList(GameObject& list, std::function<void()> onFirst, std::function<void()>) override {
        *tap = std::move(onFirst);
        return &list;
    }
};

// The game backend answering every post with one text.
struct CannedRemote : IRemoteBackend {
    bool ok = true;
    std::string answer;
    std::vector<std::string> bodies;
    void Post(const std::string&, const nlohmann::ordered_json& body, BackendCompletion done) override {
        // Stored as text. The ordered JSON keeps its key order, so whole bodies can be compared as
        // strings.
        bodies.push_back(body.dump());
        // Answers before Post returns, so tests can check the outcome right after the tap without
        // waiting.
        done(ok, answer);
    }
};

class RefillPanelsTest : public UiTest {
protected:
    RefillPanelsTest() {
        ShadowServerManager::ResetForTests();
        ShadowServerManager::InstallPlayerSeams();
        // The network time stands still unless a test moves it.
        ShadowServer::RealtimeClock::SetSourceForTests([] { return 100.0; });
        auto v = std::make_unique<ScriptedVideo>();
        // The raw pointer is taken before the move, since Install takes over ownership and v is
        // empty afterwards.
        video = v.get();
        RewardVideoDoor::Install(std::move(v));
        SetEnergy(3);
        SetCounts(5, 2);
    }
    // The doors are reset after the test body has ended, when the counters and callbacks some of
    // them point to are already gone, so that no later test can reach them.
    ~RefillPanelsTest() override {
        RewardVideoDoor::Reset();
        BoardBoostsDoor::Reset();
        OfferwallDoor::Reset();
        ShadowServerManager::ResetForTests();
    }
    // Replaces all energy slots with a single one of kind 1, so the count a test reads afterwards
    // starts from exactly n.
    static void SetEnergy(int32_t n) { UserData::PhysicalResetAll({TokenCoinNum{1, n}}); }
    // Both sides agree on the allowances, as after a login.
    static void SetCounts(int32_t videos, int32_t free) {
        UserData::SetGetTokenByVideoCount(videos);
        UserData::SetGetTokenNoVideoCount(free);
        ShadowServerData::SetGetTokenByVideoCount(videos);
        ShadowServerData::SetGetTokenNoVideoCount(free);
    }
    std::string Text(const std::string& panel, const std::string& path) const {
        // A wrong path yields a text that fails the comparison with a readable message, rather
        // than a null dereference.
        GameObject* o = Child(panel, path);
        return o ? o->GetComponent<UiText>()->text : "<missing>";
    }
    UIPhysicalPanel* Open(const char* name = UI::UI_PHYSICAL_PANEL) {
        panels->Show(name);
        // Lets the panel finish opening before the test taps it.
        Wait(0.5);
        return panels->GetPanel<UIPhysicalPanel>(name);
    }
    // Stricter than GetUI, which still finds a panel while it animates out.
    bool IsOpen(const char* name) const { return panels->GetUI(name) && !panels->IsClosing(name); }

    // Not owned: it stays valid until the destructor resets the door.
    ScriptedVideo* video = nullptr;
};

TEST_F(RefillPanelsTest, AWatchedVideoClosesThePanelAtOnceAndItsRewardReplacesTheEnergy) {
    UIPhysicalPanel* panel = Open();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Text(UI::UI_PHYSICAL_PANEL, "Content/remainingText"), "Video refills left today: 5");
    EXPECT_FALSE(Child(UI::UI_PHYSICAL_PANEL, "Content/btnNormalBuy")->ActiveSelf());

    panel->OnClickVideo();
    panel->OnClickVideo();  // a second tap while the video runs starts nothing
    // One entry although there were two taps, and the reward sub type asked for is 1.
    EXPECT_EQ(video->shownFor, std::vector<int32_t>{1});
    EXPECT_TRUE(panels->IsClosing(UI::UI_PHYSICAL_PANEL)) << "closes before the video ends";
    EXPECT_EQ(UserData::PhysicalCount(), 3) << "nothing before the reward";

    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(UI::UI_PHYSICAL_PANEL));
    // The panel is already destroyed, so the reward must be handled without touching it.
    video->Finish();  // the answer comes after the panel has gone
    EXPECT_EQ(UserData::PhysicalCount(), 40) << "the answer's 40 replace the 3 left";
    // One video refill is taken on each side, 5 to 4. The free refills are a separate allowance
    // and stay at 2.
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 4);
    EXPECT_EQ(ShadowServerData::GetTokenByVideoCount(), 4);
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 2);
    EXPECT_EQ(UserData::SavedCoinNum(), 1);
}

TEST_F(RefillPanelsTest, ASkippedVideoGrantsNothingClosesAndTheNextTapStartsOver) {
    UIPhysicalPanel* panel = Open();
    panel->OnClickVideo();
    video->Skip();
    // Read before the wait, while the closing panel still exists; afterwards the pointer is stale.
    EXPECT_TRUE(panel->flag) << "the skip hands the guard back";
    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(UI::UI_PHYSICAL_PANEL));
    EXPECT_EQ(UserData::PhysicalCount(), 3);
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 5);

    Open()->OnClickVideo();
    EXPECT_EQ(video->shownFor.size(), 2u);
}

TEST_F(RefillPanelsTest, WithoutAVideoAFreeRefillIsAddedElseTheToastKeepsThePanel) {
    video->ready = false;
    UIPhysicalPanel* panel = Open();
    panel->OnClickVideo();
    EXPECT_TRUE(panels->IsClosing(UI::UI_PHYSICAL_PANEL));
    // Works differently from the video reward: 3 + 5 = 8 here, while the video's 40 take the place
    // of what was left.
    EXPECT_EQ(UserData::PhysicalCount(), 8) << "the free refill's 5 are added to the 3 left";
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 1);
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 5);
    EXPECT_EQ(panels->ToastText(), "Energy refilled!");
    Wait(0.5);

    SetCounts(5, 0);
    panel = Open();
    panel->OnClickVideo();
    EXPECT_EQ(panels->ToastText(), "No free refills are left today.");
    EXPECT_TRUE(panel->flag);
    EXPECT_TRUE(IsOpen(UI::UI_PHYSICAL_PANEL));
    EXPECT_EQ(UserData::PhysicalCount(), 8);

    // With no video refill left the button does nothing at all.
    SetCounts(0, 3);
    // The video is ready again, so the empty list below shows that the allowance of 0 stops the
    // tap. The three free refills are not used in its place either.
    video->ready = true;
    panel->OnClickVideo();
    EXPECT_TRUE(video->shownFor.empty());
    EXPECT_TRUE(IsOpen(UI::UI_PHYSICAL_PANEL));
    EXPECT_EQ(UserData::GetTokenNoVideoCount(), 3);
}

TEST_F(RefillPanelsTest, TheDailyPurchaseTakesTwoDollarsOnceOnBothSides) {
    UserData::SetCoin(1.5f);
    UIPhysicalPanel* panel = Open();
    panel->OnClickBuy();
    EXPECT_EQ(panels->ToastText(), "Your coins are not enough.");
    EXPECT_EQ(UserData::PhysicalCount(), 3);
    EXPECT_TRUE(IsOpen(UI::UI_PHYSICAL_PANEL));

    UserData::SetCoin(5.0f);
    // Dollars on the player's side are hundredths on the server's, so 5.0 must read as 500. Were
    // it otherwise, the check for 300 below would prove nothing.
    ASSERT_EQ(ShadowServerData::Coin(), 500);
    panel->OnClickBuy();
    EXPECT_FLOAT_EQ(UserData::Coin(), 3.0f);
    EXPECT_EQ(ShadowServerData::Coin(), 300) << "the server's copy loses 200 chips, once";
    // The purchase adds its 40 to the 3 already in slot 0, where the offerwall panel's purchase
    // replaces the energy.
    EXPECT_EQ((*UserData::Physical())[0], 43);
    EXPECT_EQ(UserData::CounterInfo()->todayBuyPhysicalTimes, 1);
    EXPECT_TRUE(panels->IsClosing(UI::UI_PHYSICAL_PANEL));
    Wait(0.5);

    // 3 dollars are still enough for another purchase, so only the daily count can be what stops
    // this one.
    Open()->OnClickBuy();
    EXPECT_FLOAT_EQ(UserData::Coin(), 3.0f) << "once a day";
    EXPECT_EQ(UserData::PhysicalCount(), 43);
}

TEST_F(RefillPanelsTest, TheOfferwallPanelBuysWithEveryDollarThroughTheGameBackend) {
    auto remote = std::make_shared<CannedRemote>();
    ServerBackends::SetRemoteBackend(remote);
    // One cent below the price of 2 dollars. The check happens before anything is sent, hence no
    // body below.
    UserData::SetCoin(1.99f);
    UIPhysicalPanel* panel = Open(UI::UIFREEPHYSICALPANEL);
    panel->OnClickBuy();
    EXPECT_EQ(panels->ToastText(), "Your coins is not enough");
    EXPECT_TRUE(remote->bodies.empty());

    UserData::SetCoin(7.25f);
    // The post itself succeeds and the refusal is only in the code, so the panel has to read the
    // answer and not just the success flag.
    remote->answer = R"({"code":3,"message":"no"})";
    panel->OnClickBuy();
    // The whole balance is sent, 7.25 dollars as 725 chips, and not only the price.
    EXPECT_EQ(remote->bodies, std::vector<std::string>{R"({"chips":725})"});
    EXPECT_EQ(panels->ToastText(), "OOPS!Something is wrong");
    EXPECT_TRUE(IsOpen(UI::UIFREEPHYSICALPANEL));
    EXPECT_FLOAT_EQ(UserData::Coin(), 7.25f) << "a refused purchase changes nothing";
    EXPECT_EQ(UserData::PhysicalCount(), 3);

    // An accepted answer carries the new state: 25 chips become 0.25 dollars, ad_times becomes the
    // number of video refills left, and the slots become the energy.
    remote->answer = R"({"code":0,"data":{"tokencoin_nums":[{"coins":1,"num":40}],)"
                     R"("balance":{"chips":25,"coins":0,"cards":0,"fruit_nums":[]},"ad_times":7}})";
    panel->OnClickBuy();
    EXPECT_TRUE(panels->IsClosing(UI::UIFREEPHYSICALPANEL));
    EXPECT_EQ(UserData::PhysicalCount(), 40) << "the answer's slots replace the energy";
    EXPECT_FLOAT_EQ(UserData::Coin(), 0.25f);
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 7);
    EXPECT_EQ(UserData::CounterInfo()->todayBuyPhysicalTimes, 1);
    Wait(0.5);
    Open(UI::UIFREEPHYSICALPANEL)->OnClickBuy();
    // The two bodies are the refused and the accepted purchase; the third tap ends before the
    // post. The refused one did not use up the day, or the second could not have been sent.
    EXPECT_EQ(remote->bodies.size(), 2u) << "once a day";
}

TEST_F(RefillPanelsTest, TheOfferwallPanelShowsTheOfferGuideOnceWhenTheLastVideoRefillIsSpent) {
    int guides = 0;
    std::function<void()> tapOffer;
    BoardBoostsDoor::Install(std::make_unique<CountingGuide>(&guides));
    OfferwallDoor::Install(std::make_unique<OneEntryList>(&tapOffer));
    SetCounts(2, 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Round 0 goes from 2 to 1 and shows no guide. Round 1 goes from 1 to 0 and shows it.
        // Round 2 reaches 0 again, but the stored step holds the guide back.
        SetCounts(round == 0 ? 2 : 1, 0);
        Open(UI::UIFREEPHYSICALPANEL)->OnClickVideo();
        video->Finish();
        Wait(0.5);
    }
    EXPECT_EQ(UserData::GetTokenByVideoCount(), 0);
    EXPECT_EQ(guides, 1) << "the step is stored: the guide shows once";
    EXPECT_EQ(UserData::CounterInfo()->offerGuideStep, 1);

    // The plain panel never shows it.
    UserData::CounterInfo()->offerGuideStep = 0;
    // The last refill is spent again with the guide step back at 0, so nothing stored can explain
    // why the counter stays at 1.
    SetCounts(1, 0);
    Open()->OnClickVideo();
    video->Finish();
    EXPECT_EQ(guides, 1);
    Wait(0.5);

    // A tap on an offerwall entry closes the panel.
    SetCounts(1, 0);
    Open(UI::UIFREEPHYSICALPANEL);
    ASSERT_TRUE(tapOffer);
    // Calls what the panel passed to the list as its tap action; the panel is expected to start
    // closing within this call.
    tapOffer();
    EXPECT_TRUE(panels->IsClosing(UI::UIFREEPHYSICALPANEL));
}

TEST(CountPanelTarget, IsTheFirstGrantTimeAtLeastOneSecondAhead) {
    struct Case {
        int h, m, s, ms;
        int32_t seconds;
    };
    const Case cases[] = {
        {9, 59, 50, 0, 10},        // 10:00
        {9, 59, 59, 0, 1},         // 10:00, exactly one second ahead
        {9, 59, 59, 500, 7201},    // 10:00 is less than a second ahead: 12:00, 7200.5 s rounded up
        {9, 59, 50, 300, 10},      // 9.7 s left read as 10, shown as 9
        {0, 0, 0, 0, 36000},       // 10:00
        {11, 0, 0, 0, 3600},       // 12:00
        {12, 0, 0, 0, 32400},      // 21:00
        {21, 0, 0, 0, 46800},      // all passed: tomorrow's 10:00
        {23, 59, 59, 0, 36001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s << "." << c.ms);
        const DateTime now(2026, 3, 1, c.h, c.m, c.s, c.ms, DateTimeKind::Local);
        // A grant time equal to now does not count as ahead: at 21:00:00 the answer is 3 h to
        // midnight plus 10 h, 46800 s.
        EXPECT_EQ(UICountPanel::SecondsToNextRefill(now), c.seconds);
    }
}

TEST_F(RefillPanelsTest, TheCountPanelShowsTheSecondsLeftMinusOneAndClosesAtZero) {
    NetTimeUtil::SetNetTimeForTests(DateTime(2026, 3, 1, 9, 59, 50, 0, DateTimeKind::Local));
    for (const char* name : {UI::UICOUNTPANEL, UI::UI_COUNT_OFFERWALL_PANEL}) {
        SCOPED_TRACE(name);
        NetTimeUtil::SetNetTimeForTests(DateTime(2026, 3, 1, 9, 59, 50, 0, DateTimeKind::Local));
        panels->Show(name);
        // The extra 0.05 s keeps the checks off the second boundaries: they fall at 0.05, 1.05,
        // 9.05 and 10.05 s. With 10 s left at the start, these read 9, 8 and 0, then closed.
        Wait(0.05);
        auto texts = [&] {
            return Text(name, "Content/textHour") + ":" + Text(name, "Content/textMin") + ":" +
                   Text(name, "Content/textSec");
        };
        EXPECT_EQ(texts(), "0:0:9");
        Wait(1.0);
        EXPECT_EQ(texts(), "0:0:8");
        Wait(8.0);
        EXPECT_EQ(texts(), "0:0:0");
        // Reaching 0:0:0 does not close the panel yet; it stays up for that last second.
        EXPECT_TRUE(IsOpen(name));
        Wait(1.0);
        EXPECT_FALSE(IsOpen(name)) << "closes itself at 0";
        Wait(0.5);
    }
    // Hours and minutes split as whole numbers; OK closes the panel under its own name.
    NetTimeUtil::SetNetTimeForTests(DateTime(2026, 3, 1, 12, 0, 0, 0, DateTimeKind::Local));
    panels->Show(UI::UI_COUNT_OFFERWALL_PANEL);
    // From 12:00 to 21:00 is 32400 s, shown minus one: 32399 = 8 * 3600 + 59 * 60 + 59.
    Wait(0.05);
    EXPECT_EQ(Text(UI::UI_COUNT_OFFERWALL_PANEL, "Content/textHour"), "8");
    EXPECT_EQ(Text(UI::UI_COUNT_OFFERWALL_PANEL, "Content/textMin"), "59");
    EXPECT_EQ(Text(UI::UI_COUNT_OFFERWALL_PANEL, "Content/textSec"), "59");
    // This panel shares its code with the plain count panel, so a close under a fixed name would
    // leave this one open.
    Press(UI::UI_COUNT_OFFERWALL_PANEL, "Content/btnOK");
    EXPECT_TRUE(panels->IsClosing(UI::UI_COUNT_OFFERWALL_PANEL));
}

TEST(OfflineDuration, ReadsClockTimeUnderADayAndTotalHoursBeyond) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00:00:00"},     {59, "00:00:59"},    {3661, "01:01:01"}, {86399, "23:59:59"},
        {86400, "24:00:00"}, {90061, "25:01:01"}, {360000, "100:00:00"}, {-5, "00:00:00"},
    };
    // Hours are not wrapped at a day and may grow past two digits: 90061 = 25 * 3600 + 61 gives
    // 25:01:01. A negative duration reads as zero.
    for (const auto& [seconds, text] : cases) EXPECT_EQ(UIOfflinePanel::DurationText(seconds), text) << seconds;
}

TEST_F(RefillPanelsTest, TheOfflinePanelTellsTimeAndEnergyAndBothButtonsClose) {
    // A little over a day, so the hint must show 25 hours in total and not the 01 of a clock time.
    UserData::OfflineTime = 90061;
    UserData::OfflineToken = 37;
    for (const char* button : {"Content/btnClose", "Content/btnConfirm"}) {
        SCOPED_TRACE(button);
        panels->Show(UI::UIOFFLINEPANEL);
        Wait(0.5);
        EXPECT_EQ(Text(UI::UIOFFLINEPANEL, "Content/textHint"),
                  "While you were away for <color=#458FFF>25:01:01</color>\nthe machine saved "
                  "<size=60><color=#FFAE00>37</color></size> energy for you!");
        Press(UI::UIOFFLINEPANEL, button);
        EXPECT_TRUE(panels->IsClosing(UI::UIOFFLINEPANEL));
        // The panel must be gone before the next round, so that the second button is tried on a
        // newly opened one.
        Wait(0.5);
    }
}

}  // namespace
}  // namespace tumbla::test
