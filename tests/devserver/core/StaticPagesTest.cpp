#include <fstream>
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
    EXPECT_NE(res->body.find("&lt;script&gt;"), std::string::npos);
}

TEST(DevServerLifecycle, StartsOnFreePortsStopsTwiceAndRefusesBadSettings) {
    TempDir dir;
    LogCapture log;
    const auto config = DevServerConfig::FromJson(DefaultSettings());
    {
        DevServer first(config);
        DevServer second(config);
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
        auto res = c->Get("/time");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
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

}  // namespace
}  // namespace tumbla::test
