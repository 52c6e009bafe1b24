// The login screen on a headless game: the first run's country lookup, a
// returning player's silent refresh, the language reload, the bar, and the
// probability page's text.
#include "game/account/UILogin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "devserver/core/DevDatabase.h"
#include "devserver/core/EmbeddedBackends.h"
#include "engine/base/Paths.h"
#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "engine/http/HttpClient.h"
#include "engine/platform/QuitSignal.h"
#include "engine/settings/Settings.h"
#include "game/account/LiveOdds.h"
#include "game/boot/BoardLaunch.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/localserver/ServerOdds.h"
#include "game/presentation/LocalizationManager.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/RateUtil.h"
#include "game/ui/UINetPanel.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

using namespace std::chrono_literals;

// Runs the real launch on a headless host. A test first picks its backend with NoBackend or
// StandIns, then calls Start, then drives frames with StepUntil. The backend choice has to come
// first because it works through the settings the launch reads.
class LoginFlowTest : public ::testing::Test {
protected:
    // Points the configuration folder into the temporary directory, so a settings file of the user
    // running the tests has no influence. The environment is set before the settings are reset, so
    // that the next read picks it up.
    void SetUp() override {
        ::setenv("TUMBLA_NETTIME_SITES", "[]", 1);
        ::setenv("XDG_CONFIG_HOME", (dir.Path() / "xdg").string().c_str(), 1);
        Settings::ResetGlobal();
        // These messages belong to every start here, whichever backend is used; the last two go
        // with the scene name that Start passes.
        log.Expect("/config/ad.json"), log.Expect("fetch reward id failed"), log.Expect("Response Error");
        log.Expect("NoSuchScene"), log.Expect("could not be loaded");
        host = std::make_unique<TestHost>();
    }
    // Takes things down in order of use: the launch while its world still exists, then the host,
    // then the backends it talks to. The quit request is process-wide and would otherwise carry
    // over from the test that closes the panel.
    void TearDown() override {
        BoardLaunch::ResetForTests();
        host.reset();
        backends.reset();
        QuitSignal::Reset();
        ::unsetenv("TUMBLA_NETTIME_SITES");
        ::unsetenv("TUMBLA_BACKEND_MAKERBASEURL");
        ::unsetenv("XDG_CONFIG_HOME");
        Settings::ResetGlobal();
    }
    // No maker backend: a loopback port nobody listens on.
    void NoBackend() {
        ::setenv("TUMBLA_BACKEND_MAKERBASEURL", "http://127.0.0.1:9", 1);
        Settings::ResetGlobal();
    }
    // The stand-in backends, answering the lookup with `country`.
    void StandIns(const std::string& country) {
        std::filesystem::create_directories(dir.Path() / "xdg" / "tumbla2");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the settings are reset and the backends start.
        std::ofstream(dir.Path() / "xdg" / "tumbla2" / "settings.json")
            << R"({"devserver": {"countryByAddress": {"127.0.0.1": ")" << country << R"("}}})";
        Settings::ResetGlobal();
        backends = StartEmbeddedBackends();
        ASSERT_TRUE(backends);
    }
    // An empty storedCountry makes a first run, which has to wait for the lookup; any other value
    // makes a returning player.
    void Start(const std::string& storedCountry = "") {
        BoardLaunchDef def;
        def.scene = "NoSuchScene";
        def.boot.installCrashReporter = false;
        def.boot.silenceLogs = false;
        ASSERT_TRUE(BoardLaunch::Start(host->GetWorld(), http, def));
        if (!storedCountry.empty()) {
            // The country goes into a copy of the account, which keeps its other fields. This
            // happens after the launch has started but before the first frame is stepped, so the
            // login finds it in place.
            auto account = std::make_shared<Account>(*UserData::AccountInfo());
            account->country = storedCountry;
            UserData::SetAccountInfo(account);
        }
    }
    // Frames with a little real time each, for answers from loopback.
    bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        const auto until = std::chrono::steady_clock::now() + limit;
        // The condition is tested before the time limit, so one that already holds needs no frame
        // and a result from the last step still counts. It runs once per frame, which lets a
        // caller also take samples in it.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            host->Step();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    GameObject* NetPanelOn(int layer) {
        return host->GetWorld().Find("UIRoot/Canvas/Layer" + std::to_string(layer) + "/UINetPanel");
    }
    // A failed launch also counts as finished, so a wait on this ends early instead of running to
    // its limit. Callers therefore check the outcome themselves.
    static bool Finished() {
        const auto p = BoardLaunch::CurrentPhase();
        return p == BoardLaunch::Phase::Ready || p == BoardLaunch::Phase::Failed;
    }

    test::TempDir dir;
    test::LogCapture log;
    std::unique_ptr<DevServer> backends;
    std::unique_ptr<TestHost> host;
    // The launch is handed this client, which stays alive until after TearDown has reset the
    // launch.
    HttpClient http;
};

TEST_F(LoginFlowTest, AFirstRunWithoutAnAnswerWaitsOnLayer4UntilTheLookupSucceedsOrThePlayerQuits) {
    log.Expect("country lookup failed");
    NoBackend();
    Start();
    ASSERT_TRUE(StepUntil([&] { return NetPanelOn(4) != nullptr; }));
    EXPECT_EQ(BoardLaunch::CurrentPhase(), BoardLaunch::Phase::LoggingIn) << "no login without a country";
    EXPECT_TRUE(NetPanelOn(4)->transform.Find("Content/closeBtn")->Owner().ActiveSelf());

    // Each retry meets the same dead port, so the panel must come back every time and the login
    // must stay where it is, however often the player tries.
    for (int i = 0; i < 3; ++i) {
        NetPanelOn(4)->GetComponent<UINetPanel>()->OnRetry();
        host->StepFor(0.5);
        ASSERT_TRUE(StepUntil([&] {
            // The old panel can still be found while it is closing. Without the IsClosing check,
            // it could pass for the one the failed retry opens.
            return NetPanelOn(4) && !PanelManager::Instance()->IsClosing(UI::UINETPANEL);
        })) << "retry " << i + 1;
        EXPECT_EQ(BoardLaunch::CurrentPhase(), BoardLaunch::Phase::LoggingIn) << "retry " << i + 1;
    }
    EXPECT_FALSE(PanelManager::Instance()->GetUI(UI::UIMAINPANEL));
    EXPECT_FALSE(QuitSignal::QuitRequested());
    NetPanelOn(4)->GetComponent<UINetPanel>()->OnClose();
    EXPECT_TRUE(QuitSignal::QuitRequested()) << "close quits through the engine's quit path";
}

TEST_F(LoginFlowTest, AReturningPlayerLogsInAtOnceAndItsFailedRefreshIsSilent) {
    // The refresh still fails and is logged; silent means only that neither layer 4 nor layer 1
    // shows a network panel.
    log.Expect("[GetCountry]");
    NoBackend();
    Start("FR");
    std::vector<float> bar;
    ASSERT_TRUE(StepUntil([&] {
        // Samples the bar once per frame. The instance is null once the login panel is gone, so
        // the last sample is the value just before the hand-over.
        if (UILogin* login = UILogin::Instance()) bar.push_back(login->BarValue());
        return Finished();
    }));
    EXPECT_FALSE(NetPanelOn(4));
    EXPECT_FALSE(NetPanelOn(1));
    EXPECT_TRUE(PanelManager::Instance()->GetUI(UI::UIMAINPANEL)) << "the main screen takes over";
    EXPECT_FALSE(UILogin::Instance()) << "the login panel is closed";
    EXPECT_EQ(UserData::AccountInfo()->country, "FR");
    ASSERT_FALSE(bar.empty());
    for (size_t i = 1; i < bar.size(); ++i) ASSERT_GE(bar[i], bar[i - 1]) << "the bar went back at frame " << i;
    // The limit is below 1 because the last sample may be taken shortly before the tween ends.
    EXPECT_GT(bar.back(), 0.95f) << "the 0.2 s tween to 1 ran before the hand-over";
}

TEST_F(LoginFlowTest, TheFirstLookupStoresTheCountryAndReloadsTheLanguageItChooses) {
    StandIns("JP");
    Start();
    // Checked before any frame runs: the language loaded at the start is not Chinese, so the match
    // further down can only come from a reload after the lookup answered JP.
    ASSERT_EQ(LocalizationManager::Instance().LoadedFile().find("Chinese"), std::string::npos);
    ASSERT_TRUE(StepUntil(Finished));
    EXPECT_EQ(UserData::AccountInfo()->country, "JP");
    EXPECT_EQ(GlobalData::country, "JP");
    EXPECT_NE(LocalizationManager::Instance().LoadedFile().find("Chinese.bytes"), std::string::npos);
    EXPECT_TRUE(PanelManager::Instance()->GetUI(UI::UIMAINPANEL));
}

TEST_F(LoginFlowTest, TheRatingFeedbackReachesTheStandInWithItsClientInfo) {
    StandIns("US");
    Start("US");
    ASSERT_TRUE(StepUntil(Finished));
    // The space and the ampersand would split or alter the text if it were sent unencoded, so the
    // stored row has to match it exactly.
    RateUtil::Feedback(5, "Great & fun");
    const std::string db = Paths::DataPath() + "devserver/devserver.sqlite";
    std::vector<DbRow> rows;
    ASSERT_TRUE(StepUntil([&] {
        std::string error;
        auto open = DevDatabase::Open(db, &error);
        rows = open ? open->Run("SELECT rate, content, client_info FROM feedback").rows : std::vector<DbRow>{};
        return !rows.empty();
    }));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text(0), "5");
    EXPECT_EQ(rows[0].Text(1), "Great & fun");
    // With exceptions turned off, unreadable text gives a discarded value that is no object, so
    // the next check fails with the raw text in its message.
    const auto info = nlohmann::json::parse(rows[0].Text(2), nullptr, false);
    ASSERT_TRUE(info.is_object()) << "client_info: \"" << rows[0].Text(2) << "\"";
    EXPECT_EQ(info.value("packageName", ""), "org.tumbla.coinpusher") << rows[0].Text(2);
    EXPECT_FALSE(info.value("version", "").empty()) << rows[0].Text(2);
}

TEST(LoginCountry, OnlyASuccessfulAnswerWithALetterCodeNamesTheCountry) {
    // The country may sit under data or at the top level. A status, where present, must be the
    // number 1: 0 and the string "1" both refuse the answer. The code itself must be a short
    // string of letters, so digits, path characters, four letters and the number 7 all give no
    // country.
    const struct {
        bool ok;
        const char* text;
        const char* country;  // "" = no country
    } cases[] = {
        {true, R"({"status":1,"data":{"country":"DE"}})", "DE"},
        {true, R"({"country":"US"})", "US"},
        {true, R"({"status":0,"info":"no","data":{"country":"DE"}})", ""},
        {true, R"({"status":"1","data":{"country":"DE"}})", ""},
        {true, R"({"status":1})", ""},
        {false, R"({"country":"US"})", ""},
        {true, "not json", ""},
        {true, R"({"country":""})", ""},
        {true, R"({"country":"../../etc"})", ""},
        {true, R"({"country":"U1"})", ""},
        {true, R"({"country":"ABCD"})", ""},
        {true, R"({"country":7})", ""},
    };
    for (const auto& c : cases) {
        const auto country = UILogin::CountryOf(c.ok, c.text);
        EXPECT_EQ(country.value_or(""), c.country) << c.text;
    }
}

TEST(LiveOddsText, EveryOutcomeOfTheTablesIsListedWithItsChance) {
    ShadowServer::ServerOdds odds;
    odds.variant = 'B';
    odds.limited = true;
    odds.chips = 9001;
    odds.coinLimit = 9000;
    odds.cards = 3;
    odds.cardLimit = 12;
    // The third value is the chance, for example 42 / 1440 = 2.9% and 126 / 1440 = 8.75%, shown as
    // 8.8%. The fourth is a token prize and the fifth, used by the slots below, cents: 50 reads
    // $0.50. Outcomes 2 and 7 have neither and are named in words.
    odds.wheel.outcomes = {{2, 42, 42.0 / 1440, 0, 0}, {3, 126, 126.0 / 1440, 30, 0}, {7, 600, 600.0 / 1440, 0, 0}};
    odds.slots.fixed = true;
    odds.slots.outcomes = {{3, 0, 1.0, 0, 50}};
    odds.golden.outcomes = {{0, 1, 0.25, 144, 0}};
    // 0.0035 is 0.35%, which rounds up to the 0.4% looked for below.
    odds.tokenTiers.outcomes = {{6, 35, 0.0035, 0, 0}};
    const std::string text = LiveOdds::Text(odds);
    for (const char* part : {"$90.01 of $90.00", "gift cards 3 of 12", "dollar prizes are paid in tokens",
                             "Free time  2.9%", "30 tokens  8.8%", "No prize  41.7%", "$0.50  100%  (fixed result)",
                             "144 tokens  25.0%", "  0.4%"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // 0.04% would round to 0.0% and look impossible, so a chance this small is given as a bound
    // instead.
    EXPECT_EQ(LiveOdds::Percent(0.0004), "<0.1%");
    EXPECT_EQ(LiveOdds::Percent(1.0), "100%");
}

}  // namespace
}  // namespace tumbla
