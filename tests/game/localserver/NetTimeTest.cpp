/*
 * Checks how the game takes its start-up time from the Date headers of web pages, with a local
 * HTTP server in place of real sites. A fetch asks its pages side by side, keeps the time of the
 * first usable answer and falls back to the device clock when none comes. The tests poll the
 * client in frames until a completion counter moves. The time taken is shared by the whole
 * process, so it is reset before each test, and the later tests follow it into ServerTimeUtil and
 * GameClock.
 */
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ServerTestSupport.h"
#include "engine/http/HttpClient.h"
#include "game/core/GameClock.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/RealtimeClock.h"
#include "game/localserver/ServerTimeUtil.h"
#include "game/localserver/ShadowServerManager.h"
#include "engine/settings/Settings.h"
#include "game/localserver/BehaviourUtil.h"
#include "game/net/CashServerHelper.h"

namespace tumbla::test {
namespace {

using namespace std::chrono_literals;
using ShadowServer::NetTimeOptions;
using ShadowServer::NetTimeUtil;

// A loopback server whose pages answer with or without a Date header, at once or late.
class TimePages {
public:
    TimePages() {
        server.Get("/dateA", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "Tue, 01 Dec 2026 08:00:00 GMT");
            res.set_content("a", "text/plain");
        });
        server.Get("/dateLate", [this](const httplib::Request&, httplib::Response& res) {
            // Holds the answer back for 30 x 10 ms, about 300 ms, so that a page answering at once
            // gets ahead of it. Checking stopping lets the destructor cut the wait short.
            for (int i = 0; i < 30 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            res.set_header("Date", "Wed, 02 Dec 2026 09:30:00 GMT");
            res.set_content("b", "text/plain");
        });
        server.Get("/noDate", [](const httplib::Request&, httplib::Response& res) { res.set_content("c", "text/plain"); });
        server.Get("/badDate", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "yesterday");
            res.set_content("d", "text/plain");
        });
        server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            // 1000 x 10 ms is about 10 s, longer than the timeouts used here, so the client gives
            // up first.
            for (int i = 0; i < 1000 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        // Binding before the thread starts makes the port known to Url, and the wait below keeps a
        // test from asking too early.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~TimePages() {
        // The flag goes up first so that a handler still sleeping leaves its loop within about 10
        // ms; otherwise the join could wait for /hang's 10 s. Destroying the thread member without
        // the join would end the process.
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
};

// A loopback port with nothing listening: a refused connection.
// (A port bound and closed again: nothing listens there afterwards.)
std::string RefusedUrl() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below in network byte
    // order.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port) + "/";
}

class NetTimeTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        NetTimeUtil::ResetForTests();  // the fixture had taken a time
    }
    // Frames until `done` or `seconds` of wall time have passed.
    template <class Done>
    void Frames(Done done, double seconds = 5.0) {
        // steady_clock is used because tests move the game's own clock. Running out of time is not
        // reported, so a caller has to check its counter.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < limit) {
            client.Poll();
            std::this_thread::sleep_for(1ms);
        }
    }
    // Runs the fetch to its end and a little beyond, so late answers arrive too.
    void Fetch(const std::vector<std::string>& sites, double timeout = 3.0) {
        NetTimeOptions o;
        o.sites = sites;
        o.timeoutSeconds = timeout;
        NetTimeUtil::FetchNetTime(client, o, [this] { ++finished; });
        Frames([this] { return finished > 0; });
        // Tests expect finished to be exactly 1, so the wait goes on until no request is pending:
        // a late answer gets its chance to run the completion twice.
        Frames([this] { return client.PendingCount() == 0; });
    }

    TimePages pages;
    HttpClient client;
    int finished = 0;
};

TEST_F(NetTimeTest, TwoPagesAnswerAndTheFirstWins) {
    // The slow page stands first to show that the order of arrival decides, not the order of the
    // list. Its 2 December comes about 300 ms later and must not replace the time.
    Fetch({pages.Url("/dateLate"), pages.Url("/dateA"), pages.Url("/noDate"), RefusedUrl()});
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(NetTimeUtil::IsFinish());
    EXPECT_EQ(NetTimeUtil::Now(), DateTime(2026, 12, 1, 8, 0, 0));  // TZ=UTC in tests
    EXPECT_TRUE(logs.Contains("[NetTimeUtil] url:" + pages.Url("/dateA") + ", gmt:Tue, 01 Dec 2026 08:00:00 GMT"));
}

TEST_F(NetTimeTest, OnePageAnswersAfterThreeFailures) {
    Fetch({RefusedUrl(), pages.Url("/noDate"), pages.Url("/badDate"), pages.Url("/dateLate")});
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(NetTimeUtil::Now(), DateTime(2026, 12, 2, 9, 30, 0));
}

TEST_F(NetTimeTest, NoPageAnswersSoTheDeviceClockIsTaken) {
    // This date matches neither page's header, so the check below can pass only through the
    // fallback. The 0.5 s timeout is what ends /hang.
    const int64_t device = GameClock::FromCivil(2026, 12, 20, 18, 45, 0);
    GameClock::SetNowForTests(device);
    Fetch({RefusedUrl(), pages.Url("/noDate"), pages.Url("/badDate"), pages.Url("/hang")}, 0.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(NetTimeUtil::Now().Ticks(), device);
    EXPECT_TRUE(logs.Contains("using the device clock"));
}

TEST_F(NetTimeTest, APageThatNeverAnswersFailsAfterThreeSeconds) {
    const NetTimeOptions defaults = NetTimeOptions::FromSettings();
    EXPECT_EQ(defaults.timeoutSeconds, 3.0);
    ASSERT_FALSE(defaults.sites.empty());
    for (const std::string& site : defaults.sites)
        EXPECT_EQ(site.rfind("http://127.0.0.1:", 0), 0u) << site << ": the game asks only loopback stand-ins";

    const auto start = std::chrono::steady_clock::now();
    NetTimeOptions o;
    o.sites = {pages.Url("/hang")};
    o.timeoutSeconds = defaults.timeoutSeconds;
    NetTimeUtil::FetchNetTime(client, o, [this] { ++finished; });
    // The 8 s limit lies beyond the 6 s bound below, so a slow timeout is still measured and not
    // cut off. The lower bound of 2.9 leaves 0.1 s of slack under the 3 s timeout.
    Frames([this] { return finished > 0; }, 8.0);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(finished, 1);
    EXPECT_GE(waited, 2.9);
    EXPECT_LT(waited, 6.0) << "the page answers after 10 s; the request must give up well before";
    EXPECT_TRUE(logs.Contains("using the device clock"));
}

TEST_F(NetTimeTest, TimeIsTakenOncePerProcess) {
    Fetch({pages.Url("/dateA")});
    int second = 0;
    NetTimeOptions o;
    o.sites = {pages.Url("/dateLate")};
    // With the time already taken, this call opens no request and does not run its completion, so
    // code must not wait for the callback of a second fetch.
    NetTimeUtil::FetchNetTime(client, o, [&second] { ++second; });
    EXPECT_EQ(client.PendingCount(), 0u) << "no new requests";
    Frames([] { return false; }, 0.1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(NetTimeUtil::Now(), DateTime(2026, 12, 1, 8, 0, 0));
}

TEST_F(NetTimeTest, ClocksCountRealTimeAndIgnoreTheDeviceClock) {
    Fetch({pages.Url("/dateA")});
    // The device clock jumps to 2030, yet 90.5 s of real time still turn 08:00:00 into
    // 08:01:30.500.
    GameClock::SetNowForTests(GameClock::FromCivil(2030, 1, 1));
    Advance(90.5);
    EXPECT_EQ(NetTimeUtil::Now(), DateTime(2026, 12, 1, 8, 1, 30, 500));

    EXPECT_EQ(ServerTimeUtil::Now(), DateTime(realtime * TimeSpan::TicksPerSecond)) << "before the first login";
    ServerTimeUtil::SetNetTime(0, std::nullopt);
    EXPECT_EQ(ServerTimeUtil::Now(), DateTime(1970, 1, 1));
    // 1000 s after the epoch is 00:16:40, and the 20 s added below make it 00:17:00.
    ServerTimeUtil::SetNetTime(1000, 0);
    EXPECT_EQ(ServerTimeUtil::Now(), DateTime(1970, 1, 1, 0, 16, 40));
    Advance(20);
    EXPECT_EQ(ServerTimeUtil::Now(), DateTime(1970, 1, 1, 0, 17, 0));
}

TEST_F(NetTimeTest, InitServerFetchesAndMakesTheLoginCopyTheGameServerClock) {
    const std::vector<std::string> sites = {pages.Url("/dateA")};
    // InitServer takes no site list, so the test page reaches it through the global settings. They
    // are reset before the ASSERT below, since a failed ASSERT leaves the test at once.
    Settings::SetGlobal(Settings::FromText(
        nlohmann::json{{"netTime", {{"sites", sites}, {"timeoutSeconds", 3}}}}.dump()));
    ShadowServerManager::InitServer(client, [this] { ++finished; });
    EXPECT_NE(ShadowServer::BehaviourUtil::instance(), nullptr);
    Frames([this] { return finished > 0; });
    Settings::ResetGlobal();
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(NetTimeUtil::Now(), DateTime(2026, 12, 1, 8, 0, 0));

    CashServerHelper::Login(nullptr);
    EXPECT_EQ(ServerTimeUtil::Now(), DateTime(2026, 12, 1, 8, 0, 0));
    EXPECT_EQ(GameClock::ServerNowTicks(), ServerTimeUtil::Now().Ticks());
}

}  // namespace
}  // namespace tumbla::test

namespace tumbla::test {
namespace {

TEST_F(NetTimeTest, InAutomationBothServerCopiesCountTheScriptedClockAndItsJumps) {
    ShadowServer::RealtimeClock::ResetForTests();  // the clock a real run counts on
    double frames = 0.0;
    // The lambda's value counts as seconds since the start and is read by reference, so setting
    // frames to 20 turns 09:59:50 into 10:00:10.
    GameClock::UseScriptedClock(GameClock::FromCivil(2026, 3, 1, 9, 59, 50), [&frames] { return frames; });
    Fetch({});  // no sites: the (scripted) device clock, at once
    ASSERT_EQ(finished, 1);
    const DateTime taken = NetTimeUtil::Now();
    ServerTimeUtil::SetNetTime(taken.ToUnixSeconds(), 0);  // the login's hand-over
    ServerTimeUtil::InstallAsServerTimeSource();

    frames = 20.0;
    const int64_t tenOhTen = GameClock::FromCivil(2026, 3, 1, 10, 0, 10);
    EXPECT_EQ(GameClock::NowTicks(), tenOhTen);
    EXPECT_EQ(NetTimeUtil::Now().Ticks(), tenOhTen);
    EXPECT_EQ(GameClock::ServerNowTicks(), tenOhTen);

    // 4320 s are 1 h 12 min, so 10:00:10 becomes 11:12:10 on the device clock and on both server
    // copies.
    ASSERT_TRUE(GameClock::JumpScripted(4320.0));
    const int64_t jumped = GameClock::FromCivil(2026, 3, 1, 11, 12, 10);
    EXPECT_EQ(GameClock::NowTicks(), jumped);
    EXPECT_EQ(NetTimeUtil::Now().Ticks(), jumped);
    EXPECT_EQ(GameClock::ServerNowTicks(), jumped);
}

}  // namespace
}  // namespace tumbla::test
