// The phone-zone table: the packaged file, the stored copy of the last
// fetch, the fetch with its tries, and the look-up by country.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/account/PhoneZoneConfig.h"
#include "game/net/WebRequestHost.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Serves /config/phonezone.json with `status` and `body`, counting requests.
class ZoneServer {
public:
    // The handler runs on the server's threads while the test reads from its own, which is why the
    // counter and the status are atomic. The body is a plain string, so a test sets it before the
    // request goes out.
    ZoneServer() {
        server.Get("/config/phonezone.json", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = status;
            res.set_content(body, "application/json");
        });
        server.set_keep_alive_max_count(1);  // so stop() need not wait out a kept connection
        // The system picks a free port, so runs side by side do not collide. Binding before the
        // thread starts means the port is known by the time Base() is called.
        port = server.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until stop(), so it needs a thread of its own. The wait below
        // keeps a test from going on before the server accepts connections.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() makes the listening call return and only then can join() finish; the other way round
    // the join would wait forever.
    ~ZoneServer() {
        server.stop();
        thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/config/"; }
    std::atomic<int> requests{0};
    std::atomic<int> status{200};
    std::string body;

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
};

// The stored preferences and the zone table are process-wide state, so the fixture clears them
// before and after every test.
class PhoneZones : public ::testing::Test {
protected:
    PhoneZones() {
        PlayerPrefs::Reset();
        PhoneZoneConfig::ResetForTests();
    }
    ~PhoneZones() override {
        WebRequestHost::ResetForTests();
        PhoneZoneConfig::ResetForTests();
        PlayerPrefs::Reset();
        ::unsetenv("TUMBLA_BACKEND_CONFIGBASEURL");
        // Comes after the variable is removed, so settings read later no longer hold this test's
        // server address.
        Settings::ResetGlobal();
    }
    void PointAt(const ZoneServer& s) {
        ::setenv("TUMBLA_BACKEND_CONFIGBASEURL", s.Base().c_str(), 1);
        // Drops the settings read so far, so that the next read picks up the variable. Call
        // PointAt() before the fetch.
        Settings::ResetGlobal();
    }
    // Polls the request host until `done` or five seconds.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            WebRequestHost::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A few more polls let work queued by the last one run. The condition is then asked again,
        // so one that came true late still counts.
        for (int i = 0; i < 3; ++i) WebRequestHost::Poll();
        return done();
    }

    // Runs the whole span with no early exit, for tests which show that something does not happen.
    void PumpFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            WebRequestHost::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    test::TempDir dir;
    test::LogCapture log;
};

// US has zone 1 and the fallback is 1 as well, so GB with 44 and DE with 49 are the cases that
// prove a real look-up.
TEST_F(PhoneZones, ThePackagedTableIsTheStandInsFileAndCountriesMatchExactlyElseOne) {
    const auto& list = PhoneZoneConfig::config();
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->isDefaultConfig);
    EXPECT_EQ(list->zones.size(), 49u);
    struct Case {
        const char* country;
        int32_t zone;
    };
    for (const Case& c : {Case{"US", 1}, Case{"GB", 44}, Case{"DE", 49}, Case{"us", 1}, Case{"XX", 1}, Case{"", 1}})
        EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry(c.country), c.zone) << c.country;
    PhoneZoneList own;
    own.zones = {{"JP", 81}, {"JP", 82}, {"jp", 7}};
    EXPECT_EQ(own.GetZoneOfCountry("JP"), 81);  // the first match
    EXPECT_EQ(own.GetZoneOfCountry("KR"), 1);
}

TEST_F(PhoneZones, AStoredListWinsOverThePackagedOneWithoutARequest) {
    ZoneServer server;
    PointAt(server);
    PlayerPrefs::SetString(PhoneZoneConfig::PRE_KEY, R"({"zones":[{"region_code":"JP","zone":81}]})");
    const auto& list = PhoneZoneConfig::config();
    ASSERT_TRUE(list.has_value());
    EXPECT_FALSE(list->isDefaultConfig);
    EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry("JP"), 81);
    // GB is 44 in the packaged table; getting 1 shows that the stored list replaces the table
    // whole and is not merged with it.
    EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry("GB"), 1);
    EXPECT_EQ(server.requests.load(), 0);
}

TEST_F(PhoneZones, AnUnreadableStoredListIsLoggedAndLeavesNoListSoEveryoneGetsOne) {
    PlayerPrefs::SetString(PhoneZoneConfig::PRE_KEY, "{not json");
    log.Expect("[PhoneZoneConfig] construction method error {not json");
    // A broken stored text does not fall back to the packaged table: the optional is empty and GB
    // gets 1 instead of 44.
    EXPECT_FALSE(PhoneZoneConfig::config().has_value());
    EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry("GB"), 1);
}

TEST_F(PhoneZones, AFetchedListIsUsedAndStoredForTheNextStart) {
    ZoneServer server;
    server.body = R"({"zones":[{"region_code":"ZZ","zone":999}]})";
    PointAt(server);
    PhoneZoneConfig::FetchConfig(3);
    // Waits for the look-up and not for the request count, because the server counts a request
    // before the answer has been applied.
    ASSERT_TRUE(PumpUntil([] { return PhoneZoneConfig::ZoneOfCountry("ZZ") == 999; }));
    EXPECT_EQ(server.requests.load(), 1);
    EXPECT_FALSE(PhoneZoneConfig::config()->isDefaultConfig);
    EXPECT_EQ(PlayerPrefs::GetString(PhoneZoneConfig::PRE_KEY), server.body);
    // Next start: the stored text, no request.
    PhoneZoneConfig::ResetForTests();
    EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry("ZZ"), 999);
    EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry("GB"), 1);  // the fetched list replaced the packaged one
}

TEST_F(PhoneZones, AFailingFetchIsTriedThreeTimesAndKeepsTheList) {
    ZoneServer server;
    server.status = 500;
    PointAt(server);
    log.Expect("Response Error");
    PhoneZoneConfig::FetchConfig(3);
    // The count reaches three when the last request arrives, before its answer is handled; the
    // pumping that follows covers that answer and any further try.
    ASSERT_TRUE(PumpUntil([&] { return server.requests.load() >= 3; }));
    PumpFor(std::chrono::milliseconds(300));  // no fourth try comes
    EXPECT_EQ(server.requests.load(), 3);
    EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry("GB"), 44);
    EXPECT_FALSE(PlayerPrefs::HasKey(PhoneZoneConfig::PRE_KEY));
}

TEST_F(PhoneZones, AFetchedTextThatDoesNotParseKeepsTheListAndTheStoredText) {
    const std::string stored = R"({"zones":[{"region_code":"JP","zone":81}]})";
    PlayerPrefs::SetString(PhoneZoneConfig::PRE_KEY, stored);
    ZoneServer server;
    // Valid JSON of the wrong shape: the zones are a string where a list belongs.
    server.body = R"({"zones":"none"})";
    PointAt(server);
    log.Expect("[PhoneZoneConfig] FetchConfig error");
    PhoneZoneConfig::FetchConfig(3);
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("FetchConfig error"); }));
    // Three tries were allowed and one was used: a text that arrives but cannot be read is not
    // fetched again.
    EXPECT_EQ(server.requests.load(), 1);
    EXPECT_EQ(PhoneZoneConfig::ZoneOfCountry("JP"), 81);
    EXPECT_EQ(PlayerPrefs::GetString(PhoneZoneConfig::PRE_KEY), stored);
}

}  // namespace
}  // namespace tumbla
