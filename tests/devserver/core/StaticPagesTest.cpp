/*
 * Runs the development web server and checks its static pages, its start and stop, and its
 * treatment of slow clients. Fixture tests reach it through a ready HTTP client or through new
 * ones aimed at server->Port(), while the lifecycle test builds servers from default settings.
 * Responses are asserted before their fields are read, because httplib reports a transport failure
 * as an empty result. The last two tests measure real time, so their limits depend on how quickly
 * the server drops connections.
 */
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

#include "devserver/core/HttpUtil.h"
#include "engine/base/Paths.h"
#include "engine/image/ImageCodec.h"
#include "DevServerFixture.h"

namespace tumbla::test {
namespace {

using StaticPages = DevServerFixture;

TEST_F(StaticPages, ServesEveryConfigFileAsWritten) {
    for (const char* name : {"ad.json", "ad-de.json", "gameconfig.json", "offerwall.json", "push.json",
                             "push-br.json", "phonezone.json"}) {
        auto res = client->Get(std::string("/config/") + name);
        ASSERT_TRUE(res) << name;
        ASSERT_EQ(res->status, 200) << name;
        // The expected text is read from the asset folder at run time, so editing a config file
        // needs no change here.
        std::ifstream in(Paths::AssetPath() + "devserver/config/" + name);
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(res->body, expected.str()) << name;
        EXPECT_FALSE(nlohmann::json::parse(res->body, nullptr, false).is_discarded()) << name;
    }
    auto missing = client->Get("/config/ad-zz.json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(StaticPages, ConfigHostRefusesAnythingButAPlainFileName) {
    // These try plain and percent-encoded dots and slashes, a subfolder, a hidden file, an empty
    // name, a backslash, and an encoded NUL, which would end a C string right after ad.json.
    const char* attempts[] = {
        "/config/../settings/default.json",
        "/config/..%2Fsettings%2Fdefault.json",
        "/config/%2e%2e/settings/default.json",
        "/config/sub/ad.json",
        "/config/.hidden",
        "/config/..",
        "/config/",
        "/config/ad.json%00.txt",
        "/config/%2Fetc%2Fpasswd",
        "/config/ad.json\\..\\x",
    };
    for (const char* path : attempts) {
        auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_NE(res->status, 200) << path;
        EXPECT_EQ(res->body.find("aesKey"), std::string::npos) << path;
    }
}

TEST_F(StaticPages, TimePageDateHeaderIsTheServerClock) {
    auto res = client->Get("/time");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // An exact date can match only while the server runs on a pinned clock. The next check tests
    // the formatter alone, at second zero of the Unix epoch.
    EXPECT_EQ(res->get_header_value("Date"), "Fri, 15 Jan 2027 08:00:00 GMT");
    EXPECT_EQ(httputil::HttpDate(0), "Thu, 01 Jan 1970 00:00:00 GMT");
}

TEST_F(StaticPages, AvatarIsAStablePngPerId) {
    auto a = client->Get("/avatar/10153.png");
    auto b = client->Get("/avatar/10153.png");
    auto c = client->Get("/avatar/other_id.png");
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(a->status, 200);
    EXPECT_EQ(a->get_header_value("Content-Type"), "image/png");
    auto image = ImageCodec::Decode(a->body);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 128);
    EXPECT_EQ(image->height, 128);
    // rgba holds four bytes a pixel, row by row, so index 3 is the alpha of the first pixel. For
    // the centre at (64, 64) the alpha is at (64 * 128 + 64) * 4 + 3 = 33027.
    EXPECT_EQ(image->rgba[3], 0);                        // corner outside the disc
    EXPECT_EQ(image->rgba[(64 * 128 + 64) * 4 + 3], 255);  // centre
    EXPECT_EQ(a->body, b->body);
    EXPECT_NE(a->body, c->body);

    auto bad = client->Get("/avatar/..%2F..%2Fx.png");
    ASSERT_TRUE(bad);
    EXPECT_NE(bad->status, 200);
}

TEST_F(StaticPages, CashPageEscapesItsQuery) {
    auto res = client->Get("/cash?useDollar=%3Cscript%3E&useCoin=5");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body.find("<script>"), std::string::npos);
    // Finding the escaped form proves that the value is echoed; a page that dropped the query
    // would pass the check above.
    EXPECT_NE(res->body.find("&lt;script&gt;"), std::string::npos);
}

TEST(DevServerLifecycle, StartsOnFreePortsStopsTwiceAndRefusesBadSettings) {
    TempDir dir;
    LogCapture log;
    const auto config = DevServerConfig::FromJson(DefaultSettings());
    {
        DevServer first(config);
        DevServer second(config);
        // Port 0 asks for a free port and Start returns the one chosen, so two servers with equal
        // settings can run side by side.
        const int p1 = first.Start(0);
        const int p2 = second.Start(0);
        EXPECT_GT(p1, 0);
        EXPECT_GT(p2, 0);
        EXPECT_NE(p1, p2);
        EXPECT_EQ(first.Start(0), p1);
        EXPECT_EQ(first.BaseUrl(), "http://127.0.0.1:" + std::to_string(p1));
        first.Stop();
        first.Stop();
        EXPECT_FALSE(first.IsRunning());
        // Restart on the same data: the database opens again.
        EXPECT_GT(first.Start(0), 0);
    }  // destructors stop both

    log.Expect("cannot start: crypto.aesKey");
    auto broken = config;
    broken.aesKey = "short";
    DevServer bad(broken);
    EXPECT_EQ(bad.Start(0), 0);
    EXPECT_FALSE(bad.IsRunning());
    // The message names the field, never a secret value.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find(config.aesIv), std::string::npos);
}

}  // namespace
}  // namespace tumbla::test

namespace tumbla::test {
namespace {

using DevServerLifetime = DevServerFixture;

TEST_F(DevServerLifetime, StopEndsQuicklyWithKeepAliveConnectionsOpen) {
    // Idle keep-alive connections, as the game's HTTP client leaves them.
    std::vector<std::unique_ptr<httplib::Client>> clients;
    for (int i = 0; i < 4; ++i) {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
        c->set_keep_alive(true);
        // httplib connects on the first request, so this call opens the connection that Stop has
        // to deal with later.
        auto res = c->Get("/time");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // Keeping the client in the vector holds its connection open; otherwise it would close at
        // the end of this loop pass.
        clients.push_back(std::move(c));
    }
    const auto started = std::chrono::steady_clock::now();
    server->Stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 0.5);
    EXPECT_FALSE(server->IsRunning());
    // It starts again on a free port and serves.
    const int port = server->Start(0);
    ASSERT_GT(port, 0);
    httplib::Client again("127.0.0.1", port);
    auto res = again.Get("/time");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// A client that connects and sends `text` one byte a second, on its own thread.
class Trickle {
public:
    // Connects on the caller's thread, so connected is final when the constructor returns, and
    // starts the sender after fd is set.
    Trickle(int port, std::string text) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        thread = std::thread([this, text = std::move(text)] {
            for (char c : text) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error; without it
                // SIGPIPE would end the test process.
                if (stop || send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
                // The second is slept in ten slices, so the destructor waits about a tenth of a
                // second for the thread once stop is set.
                for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            // The server hung up when a read sees the end (or fails).
            char buffer[256];
            pollfd p{fd, POLLIN, 0};
            while (!stop) {
                if (poll(&p, 1, 100) > 0) {
                    // Zero means an orderly close and a negative result an error such as a reset.
                    // Bytes of a reply are read and dropped.
                    if (recv(fd, buffer, sizeof buffer, 0) <= 0) {
                        // closedAt is a plain field, so it is written before the atomic closed. A
                        // reader must see closed as true before it reads the time.
                        closedAt = std::chrono::steady_clock::now();
                        closed = true;
                        break;
                    }
                }
            }
        });
    }
    // The thread is joined before close, or it could still use fd after the number was given to
    // another socket.
    ~Trickle() {
        stop = true;
        thread.join();
        close(fd);
    }
    bool connected = false;
    std::atomic<bool> closed{false};
    std::chrono::steady_clock::time_point closedAt;

private:
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
};

TEST_F(DevServerLifetime, ClientsThatTrickleTheirRequestsAreCutAndTheGameIsAnsweredMeanwhile) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<Trickle>> slow;
    // More than there are workers: slow headers, and a slow form body.
    for (int i = 0; i < 45; ++i)
        slow.push_back(std::make_unique<Trickle>(server->Port(), "GET /time HTTP/1.1\r\nHost: x\r\nX-Pad: aaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n"));
    for (int i = 0; i < 5; ++i)
        slow.push_back(std::make_unique<Trickle>(
            server->Port(), std::string("POST /api/cash_types HTTP/1.1\r\nHost: x\r\nContent-Type: "
                                        "application/x-www-form-urlencoded\r\nContent-Length: 40\r\n\r\n") +
                                std::string(40, 'a')));
    for (const auto& t : slow) ASSERT_TRUE(t->connected);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The game's requests, from a fresh connection each time.
    for (int i = 0; i < 10; ++i) {
        httplib::Client game("127.0.0.1", server->Port());
        // Set above the 6 second limit below, so a reply after 7 seconds fails as too slow and not
        // as a missing response.
        game.set_read_timeout(15, 0);
        const auto asked = std::chrono::steady_clock::now();
        auto res = game.Post("/api/cash_types", httplib::Params{{"bundle_id", "b"}, {"timestamp", "1"}});
        ASSERT_TRUE(res) << "request " << i;
        EXPECT_EQ(res->status, 200);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count(), 6.0) << i;
    }
    // Every slow client is cut within a few seconds of connecting.
    const auto deadline = started + std::chrono::seconds(12);
    for (const auto& t : slow) {
        // The clients share one deadline, 12 seconds after the start, so the waits do not add up
        // over 50 connections.
        while (!t->closed && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(t->closed) << "a slow client still holds its connection";
        // Sending a header request in full would take over 40 seconds, so an early close is the
        // server's doing. A client notices it through a failed send or a later read, so closedAt
        // can trail the real close by a second or so, which the 8 seconds must cover.
        EXPECT_LT(std::chrono::duration<double>(t->closedAt - started).count(), 8.0);
    }
}

}  // namespace
}  // namespace tumbla::test
