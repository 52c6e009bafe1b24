// The ad manager over the two stand-in networks: which network plays, what
// a close delivers and in which order, and the retries after failures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/ADManager.h"
#include "game/ads/AdsDoors.h"
#include "game/ads/AdsStartup.h"
#include "game/ads/Loom.h"
#include "game/ads/MoPubBridge.h"
#include "game/core/TimerManager.h"
#include "services/ads/StandInAdNetwork.h"

namespace tumbla {
namespace {

using test::AdsTest;
using State = StandInAdNetwork::State;

// Lucky energy as the day/night cycle will take it.
class RecordingLuckyDoor : public AdsLuckyEnergyDoor {
public:
    // Keeps a reference, so the list must outlive the installed door. A power of 10 is recorded as
    // "lucky +10" among the other entries, which makes the order of the calls comparable.
    explicit RecordingLuckyDoor(std::vector<std::string>& order) : order(order) {}
    void AddPower(int32_t power) override { order.push_back("lucky +" + std::to_string(power)); }
    std::vector<std::string>& order;
};

// Fill rates are 0 or 1, so each request surely fails or surely loads and the outcome does not
// hang on chance.
struct ChoiceCase {
    const char* name;
    double mediationFill, makerFill;
    double mediationBid, makerBid;
    bool bidding;
    const char* expected;  // "mopub", "tarnads" or "" (nothing shown)
};

// The bids decide only when both networks are ready and bidding is on: 3.0 against 2.0 gives the
// show to the maker's network, while the same bids with bidding off leave it with the mediation.
// When one network alone is ready, it plays whatever the bids are.
TEST_F(AdsTest, TheMediationPlaysByDefaultAndTheMakersNetworkWhenItBidHigherOrIsAloneReady) {
    const ChoiceCase cases[] = {
        {"both ready, mediation bid higher", 1, 1, 2.5, 2.0, true, "mopub"},
        {"only the maker ready", 0, 1, 2.5, 2.0, true, "tarnads"},
        {"maker bid higher", 1, 1, 2.0, 3.0, true, "tarnads"},
        {"maker bid higher, bidding off", 1, 1, 2.0, 3.0, false, "mopub"},
        {"only the mediation ready", 1, 0, 2.5, 2.0, true, "mopub"},
        {"neither ready", 0, 0, 2.5, 2.0, true, ""},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is built once for all cases, so the static manager and its timers are
        // cleared here for each round.
        AdsStartup::ResetForTests();
        TimerManager::ResetForTests();
        UseSdk({{"adFillRate", c.mediationFill},
                {"tarnAdsFillRate", c.makerFill},
                {"adBid", c.mediationBid},
                {"tarnAdsBid", c.makerBid}});
        Start();
        // Set after the start, so that nothing the start reads can replace the value of the case.
        ADManager::enableTarnAdsBidding = c.bidding;
        Wait(4.0);
        // The question and the show must agree: whenever the manager says it can show, ShowAD()
        // has to succeed, and the other way round.
        EXPECT_EQ(ADManager::IsCanShowAD(AdType::Reward), std::string(c.expected) != "");
        const bool shown = ADManager::ShowAD(AdType::Reward, std::make_shared<RewardADNotify>());
        EXPECT_EQ(shown, std::string(c.expected) != "");
        EXPECT_EQ(ADManager::Statistics().lastNetwork, c.expected);
        // Both networks are looked at, so a case also fails if the two play at once or the wrong
        // one does.
        const bool mopubShows = Mediation().CurrentState() == State::Showing;
        const bool tarnShows = Maker().CurrentState() == State::Showing;
        EXPECT_EQ(mopubShows, std::string(c.expected) == "mopub");
        EXPECT_EQ(tarnShows, std::string(c.expected) == "tarnads");
        if (shown) {
            EXPECT_NE(world.Find("AdVideo/closeBtn"), nullptr);
            EXPECT_EQ(Time::TimeScale(), 0.0f) << "the game pauses under the video";
            (mopubShows ? Mediation() : Maker()).CloseVideo();
            // A short wait lets the close travel through the frames before the normal time scale
            // is checked.
            Wait(0.1);
            EXPECT_EQ(Time::TimeScale(), 1.0f);
        }
    }
}

// The expected list holds the whole sequence and is compared exactly, so an extra, missing or
// swapped call fails the case.
struct CloseCase {
    const char* name;
    bool makerBidsHigher;  // false: the mediation plays
    bool watchToTheEnd;
    std::vector<std::string> expected;
};

TEST_F(AdsTest, AtACloseTheCallerHearsFirstThenLuckyEnergyThenTheManagersEventsThenTheNetworkFlags) {
    const CloseCase cases[] = {
        {"mediation, watched",
         false,
         true,
         {"caller reward", "caller close", "lucky +10", "onRewardADClose", "onRewardADChange (mopub ready)"}},
        {"mediation, closed early",
         false,
         false,
         {"caller skip", "caller close", "onRewardADClose", "onRewardADChange (mopub ready)"}},
        {"maker, watched",
         true,
         true,
         {"caller reward", "caller close", "lucky +10", "onRewardADClose", "onRewardADChange (higher bid)"}},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdsStartup::ResetForTests();
        TimerManager::ResetForTests();
        std::vector<std::string> order;
        AdsLuckyEnergyDoor::Install(std::make_unique<RecordingLuckyDoor>(order));
        // The mediation always bids 2.5. The maker's 3.0 beats it and its 2.0 does not, which
        // selects the network for the case while both have an ad ready.
        UseSdk({{"adFillRate", 1}, {"tarnAdsFillRate", 1}, {"adBid", 2.5}, {"tarnAdsBid", c.makerBidsHigher ? 3.0 : 2.0},
                {"adVideoSeconds", 5}});
        Start();
        ASSERT_TRUE(WaitUntil([] { return ADManager::isMopubAdReady; }, 5.0));
        ASSERT_EQ(ADManager::hasHigherEcpmTarnAdCompareMopub, c.makerBidsHigher);

        // Listeners are added once the ads are ready, so changes raised during loading do not
        // enter the recorded order.
        ADManager::onRewardADClose.AddListener([&] { order.push_back("onRewardADClose"); });
        // The network's flag is still set while the manager's events run.
        ADManager::onRewardADChange.AddListener([&] {
            // The flag's value goes into the recorded text. Were the flag cleared before the
            // event, the entry would lack its suffix and the comparison would fail, so this pins
            // down that flags drop last.
            if (c.makerBidsHigher) {
                order.push_back(ADManager::hasHigherEcpmTarnAdCompareMopub ? "onRewardADChange (higher bid)"
                                                                          : "onRewardADChange");
            } else {
                order.push_back(ADManager::isMopubAdReady ? "onRewardADChange (mopub ready)" : "onRewardADChange");
            }
        });
        auto notify = std::make_shared<RewardADNotify>();
        notify->onAdReward.AddListener([&] { order.push_back("caller reward"); });
        notify->onAdSkip.AddListener([&] { order.push_back("caller skip"); });
        notify->onAdClose.AddListener([&] { order.push_back("caller close"); });
        ASSERT_TRUE(ADManager::ShowAD(AdType::Reward, notify));
        StandInAdNetwork& playing = c.makerBidsHigher ? Maker() : Mediation();
        ASSERT_EQ(playing.CurrentState(), State::Showing);

        // The video lasts 5 seconds: 5.1 passes its end and earns the reward, while 2.0 leaves
        // early and counts as a skip.
        Wait(c.watchToTheEnd ? 5.1 : 2.0);
        EXPECT_TRUE(order.empty()) << "nothing is granted before the close";
        playing.CloseVideo();
        Wait(0.1);
        EXPECT_EQ(order, c.expected);
        if (!c.makerBidsHigher) {
            EXPECT_FALSE(ADManager::isMopubAdReady) << "the mediation's flag drops at its close";
        }
        EXPECT_FALSE(ADManager::hasHigherEcpmTarnAdCompareMopub) << "the bid flag drops at the maker's close";
        // Each case expects a single reward or a single skip, which holds only because the reset
        // at the top of the loop also clears the counters.
        EXPECT_EQ(ADManager::Statistics().rewards, c.watchToTheEnd ? 1 : 0);
        EXPECT_EQ(ADManager::Statistics().skips, c.watchToTheEnd ? 0 : 1);
        // The door refers to the list of this round, so it must go before the list leaves scope.
        AdsLuckyEnergyDoor::Reset();
    }
}

TEST_F(AdsTest, AnotherShowReplacesTheTemporaryNotifyAndTheRewardGoesToTheLatestCallerOnly) {
    // The maker's network never fills, so both shows go to the mediation. The video of one second
    // is over after the waits of 1.2.
    UseSdk({{"adFillRate", 1}, {"tarnAdsFillRate", 0}, {"adVideoSeconds", 1}});
    Start();
    ASSERT_TRUE(WaitUntil([] { return ADManager::isMopubAdReady; }, 5.0));
    int first = 0, second = 0;
    auto one = std::make_shared<RewardADNotify>();
    one->onAdReward.AddListener([&] { ++first; });
    ASSERT_TRUE(ADManager::ShowAD(AdType::Reward, one));
    Wait(1.2);
    Mediation().CloseVideo();
    Wait(0.1);
    // The flag must be down first; otherwise the wait that follows would be satisfied by the old
    // ad and not by a new load.
    ASSERT_FALSE(ADManager::isMopubAdReady);
    ASSERT_TRUE(WaitUntil([] { return ADManager::isMopubAdReady; }, 5.0));
    auto two = std::make_shared<RewardADNotify>();
    two->onAdReward.AddListener([&] { ++second; });
    ASSERT_TRUE(ADManager::ShowAD(AdType::Reward, two));
    Wait(1.2);
    Mediation().CloseVideo();
    Wait(0.1);
    // Still one after the second reward: the first notify was replaced and no longer hears
    // anything.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// One kind of failure with the analytics event it must produce. The error flag says whether a
// second parameter with a reason follows the ad unit id; an expiry has none.
struct FailureCase {
    const char* name;
    nlohmann::json sdk;
    bool show;  // the failure comes at the show
    const char* event;
    bool hasError;
};

TEST_F(AdsTest, AMediationFailureIsReportedAndTheNextRequestFollowsEightSecondsLater) {
    const FailureCase cases[] = {
        {"no fill", {{"adFillRate", 0}}, false, "ad_reward_fail", true},
        {"expiry", {{"adFillRate", 1}, {"adExpireSeconds", 3}}, false, "ad_reward_expire", false},
        {"play failure", {{"adFillRate", 1}, {"adPlayFailRate", 1}}, true, "ad_reward_failtoplay", true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdsStartup::ResetForTests();
        TimerManager::ResetForTests();
        // Puts back the values that another case may have changed, such as the expiry of 3
        // seconds, before the case's own values are laid over them.
        UseSdk({{"tarnAdsFillRate", 0}, {"adExpireSeconds", 0}, {"adPlayFailRate", 0}});
        UseSdk(c.sdk);
        Start();
        // Events pile up over the cases, so the check at the end compares with this count: exactly
        // one more must have come.
        const size_t before = AnalyticsEvents(c.event).size();
        int skipped = 0;
        if (c.show) {
            ASSERT_TRUE(WaitUntil([] { return ADManager::isMopubAdReady; }, 5.0));
            auto notify = std::make_shared<RewardADNotify>();
            // A play failure reaches the caller through the load-failed listener, and ShowAD() has
            // still returned true, because the fault shows itself only after the show has been
            // accepted.
            notify->onAdLoadFailed.AddListener([&] { ++skipped; });
            ASSERT_TRUE(ADManager::ShowAD(AdType::Reward, notify));
            EXPECT_EQ(world.Find("AdVideo"), nullptr) << "a video that fails to play opens nothing";
        }
        // The failure queues the retry; from there the next request is 8 s away.
        ASSERT_TRUE(WaitUntil([] { return Loom::DelayedCount() == 1; }, 12.0));
        host.Step();  // the notifies hear the failure one frame after the network reported it
        // The baseline is taken after the failure. 7.9 seconds later it must be unchanged, and
        // another 0.2 seconds must add exactly one request, which brackets the delay between 7.9
        // and 8.1.
        const int requests = Mediation().RequestCount();
        EXPECT_FALSE(ADManager::isMopubAdReady);
        if (c.show) {
            EXPECT_EQ(skipped, 1) << "the caller hears a play failure as a load failure";
        }
        Wait(7.9);
        EXPECT_EQ(Mediation().RequestCount(), requests) << "no request before the 8 s";
        Wait(0.2);
        EXPECT_EQ(Mediation().RequestCount(), requests + 1);

        const std::vector<nlohmann::json> events = AnalyticsEvents(c.event);
        ASSERT_EQ(events.size(), before + 1);
        const nlohmann::json& params = events.back()["params"];
        // Guards the access by index below; the exact number of parameters is checked only for
        // failures that carry an error.
        ASSERT_GE(params.size(), 1u);
        EXPECT_EQ(params[0]["name"], "adUnitId");
        EXPECT_EQ(params[0]["value"], ADManager::adUnitReward.id);
        if (c.hasError) {
            ASSERT_EQ(params.size(), 2u);
            EXPECT_EQ(params[1]["name"], "error");
            EXPECT_FALSE(params[1]["value"].get<std::string>().empty());
        }
    }
}

// Asking too early is allowed: both calls return false instead of needing the networks to exist.
// The banner is tried with ads hidden and is refused in the same way.
TEST_F(AdsTest, BeforeTheStartNothingIsReadyAndNothingIsShown) {
    EXPECT_FALSE(ADManager::IsCanShowAD(AdType::Reward));
    EXPECT_FALSE(ADManager::ShowAD(AdType::Reward, std::make_shared<RewardADNotify>()));
    ADManager::isHideAD = true;
    EXPECT_FALSE(ADManager::ShowAD(AdType::Banner, std::make_shared<ADNotify>()));
}

struct FileCase {
    const char* name;
    const char* text;
    bool parsed;
    const char* id;
    bool tarnAds;
    bool bidding;
    int storedTarnAds;  // -1: not stored
};

// The values are read in order: the reward id, then the enable flag, then the bidding flag.
// "False" and "TRUE" show that letter case does not matter. With "yes" the reading stops, so the
// new id stays while the "false" for bidding behind it is never applied. Members that are absent
// are no fault and leave the defaults.
TEST_F(AdsTest, TheAdFileSetsAndStoresItsValuesAndAFaultKeepsWhatWasReadBeforeIt) {
    logs.Expect("[ADManager] parse json error");
    const FileCase cases[] = {
        {"all three",
         R"({"mopub_id":{"us":{"android":{"rewarded_id":"aaaabbbbccccddddeeeeffff00001111"}}},
             "tarnads":{"android":{"enable":"False","enable_bidding":"TRUE"}}})",
         true, "aaaabbbbccccddddeeeeffff00001111", false, true, 0},
        {"enable is yes",
         R"({"mopub_id":{"us":{"android":{"rewarded_id":"11112222333344445555666677778888"}}},
             "tarnads":{"android":{"enable":"yes","enable_bidding":"false"}}})",
         false, "11112222333344445555666677778888", true, true, -1},
        {"members missing", R"({"other":1})", true, "0123456789abcdef0123456789abcdef", true, true, -1},
        {"not JSON", "<html>", false, "0123456789abcdef0123456789abcdef", true, true, -1},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ADManager::ResetForTests();
        // Without this, a flag stored by the first case would be found in the later ones, where
        // nothing may be stored.
        PlayerPrefs::DeleteAll();
        ADManager::adUnitReward = {AdType::Reward, "0123456789abcdef0123456789abcdef"};
        EXPECT_EQ(ADManager::ApplyAdFile(c.text), c.parsed);
        EXPECT_EQ(ADManager::adUnitReward.id, c.id);
        EXPECT_EQ(ADManager::enableTarnAds, c.tarnAds);
        EXPECT_EQ(ADManager::enableTarnAdsBidding, c.bidding);
        // Asks for the key first, so a stored 0 and a flag that was never stored give different
        // results, 0 and -1.
        EXPECT_EQ(PlayerPrefs::HasKey(ADManager::kPrefEnableTarnAds) ? PlayerPrefs::GetInt(ADManager::kPrefEnableTarnAds)
                                                                   : -1,
                  c.storedTarnAds);
    }
    // The country's file first, then the general one; the US reads the general one twice.
    EXPECT_EQ(ADManager::AdFileName("DE", 2), "ad-de.json");
    EXPECT_EQ(ADManager::AdFileName("DE", 1), "ad.json");
    EXPECT_EQ(ADManager::AdFileName("US", 2), "ad.json");
    // With no country known, even the first try goes to the general file, so no name with an empty
    // country part is built.
    EXPECT_EQ(ADManager::AdFileName("", 2), "ad.json");
}

}  // namespace
}  // namespace tumbla

namespace tumbla {
namespace {

// The revenue is optional, so an impression without one stays distinct from one that earned zero.
struct ImpressionCase {
    const char* name;
    nlohmann::json impression;
    AdType type;
    const char* networkId;
    const char* adSource;
    std::optional<double> revenue;
};

// A marketplace impression with an empty placement takes its id from the ad group name and its
// source from the group type. Chartboost uses the group name even though a placement is given,
// with the network name as source. Other networks use the placement id, so "p-2" comes back
// unchanged. The format text alone decides the ad type: "Fullscreen" becomes an interstitial.
TEST(MoPubImpression, TheNetworkIdAndAdSourceFollowThePlacementTheMarketplaceAndChartboostRules) {
    const ImpressionCase cases[] = {
        {"marketplace without placement",
         {{"adunit_format", "Rewarded Video"}, {"network_placement_id", ""}, {"adgroup_type", "marketplace"},
          {"adgroup_name", "MPX"}, {"network_name", "any"}, {"publisher_revenue", 0.004}},
         AdType::Reward, "MPX", "marketplace", 0.004},
        {"chartboost",
         {{"adunit_format", "Fullscreen"}, {"network_placement_id", "p-1"}, {"adgroup_type", "network"},
          {"adgroup_name", "CB group"}, {"network_name", "chartboost"}},
         AdType::Interstitial, "CB group", "chartboost", std::nullopt},
        {"any other network",
         {{"adunit_format", "Banner"}, {"network_placement_id", "p-2"}, {"adgroup_type", "network"},
          {"adgroup_name", "group"}, {"network_name", "other"}, {"publisher_revenue", 0.5}},
         AdType::Banner, "p-2", "other", 0.5},
    };
    for (const ImpressionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MoPubBridge::ImpressionSource s = MoPubBridge::ReadImpression(c.impression);
        EXPECT_EQ(s.adType, c.type);
        EXPECT_EQ(s.networkId, c.networkId);
        EXPECT_EQ(s.adSource, c.adSource);
        // The chartboost case has no publisher_revenue, and the result must be unset there, not 0.
        EXPECT_EQ(s.revenue, c.revenue);
    }
}

}  // namespace
}  // namespace tumbla
