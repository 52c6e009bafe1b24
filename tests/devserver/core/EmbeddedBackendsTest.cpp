/*
 * Checks how backend URLs in the settings are pointed at a server started inside the process.
 * RepointBackendUrls is tested alone on a small tree; the other tests install process-wide
 * settings, call StartEmbeddedBackends and read the URLs back from Settings::Global. They cover a
 * successful start, a mode that starts nothing and a start that fails, and in the last two the
 * URLs must keep the standing address.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "devserver/core/EmbeddedBackends.h"
#include "DevServerFixture.h"
#include "engine/settings/Settings.h"

namespace tumbla::test {
namespace {

// The settings are global state, so they are reset on both sides of each test and no test sees the
// patch of another.
class EmbeddedBackends : public ::testing::Test {
protected:
    void SetUp() override { Settings::ResetGlobal(); }
    void TearDown() override { Settings::ResetGlobal(); }

    // The built defaults with `patch` merged in, as the process-wide settings.
    static void UseSettings(const nlohmann::json& patch) {
        nlohmann::json tree = DefaultSettings();
        // A merge patch replaces only the members it names: a patch of backend.mode leaves the
        // other backend settings at their defaults. A null in the patch would remove a member.
        tree.merge_patch(patch);
        Settings::SetGlobal(Settings::FromText(tree.dump()));
    }

    TempDir dir;
    LogCapture log;
};

TEST_F(EmbeddedBackends, OnlyUrlsOfTheStandingAddressAreRepointed) {
    const auto tree = nlohmann::json::parse(R"({
        "backend": {"a": "http://127.0.0.1:48620", "b": "http://127.0.0.1:48620/api", "c": "http://127.0.0.1:486201/x",
                    "d": "https://backend.example/api", "e": "x http://127.0.0.1:48620", "n": 48620},
        "netTime": {"sites": ["http://127.0.0.1:48620/time", "https://www.debian.org"]},
        "support": {"page": "http://127.0.0.1:48620/terms"}
    })");
    // The address must stand at the start of the string and end there as a whole. "c" begins with
    // the same characters, but a further digit makes the port 486201; "e" has the address after
    // other text; "n" is a number, not a string.
    const auto out = RepointBackendUrls(tree, "http://127.0.0.1:48620", "http://127.0.0.1:5000");
    EXPECT_EQ(out["backend"]["a"], "http://127.0.0.1:5000");
    EXPECT_EQ(out["backend"]["b"], "http://127.0.0.1:5000/api");
    EXPECT_EQ(out["backend"]["c"], "http://127.0.0.1:486201/x");  // another port
    EXPECT_EQ(out["backend"]["d"], "https://backend.example/api");
    EXPECT_EQ(out["backend"]["e"], "x http://127.0.0.1:48620");
    EXPECT_EQ(out["backend"]["n"], 48620);
    EXPECT_EQ(out["netTime"]["sites"], nlohmann::json::parse(R"(["http://127.0.0.1:5000/time", "https://www.debian.org"])"));
    EXPECT_EQ(out["support"]["page"], "http://127.0.0.1:48620/terms");  // not a backend setting
}

TEST_F(EmbeddedBackends, EmbeddedModeStartsOnAFreePortAndEveryBackendUrlReachesIt) {
    // Port 0 lets the system pick a free port, so the URLs can only be right if they were
    // rewritten after the start.
    UseSettings({{"backend", {{"mode", "embedded"}, {"embeddedPort", 0}}}});
    auto server = StartEmbeddedBackends();
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->IsRunning());
    EXPECT_NE(server->Port(), DevServer::kStandingPort);

    const Settings& s = Settings::Global();
    const std::string base = server->BaseUrl();
    EXPECT_EQ(s.GetString("backend.makerBaseUrl"), base);
    EXPECT_EQ(s.GetString("backend.gameBaseUrl"), base + "/api");
    EXPECT_EQ(s.GetStringList("netTime.sites").front(), base + "/time");
    // The keys stay as they were.
    EXPECT_EQ(s.GetString("crypto.signKey"), DefaultSettings()["crypto"]["signKey"]);

    httplib::Client client("127.0.0.1", server->Port());
    struct Probe {
        std::string url;
        int status;
    };
    const Probe probes[] = {
        {s.GetString("backend.configBaseUrl") + "ad.json", 200},
        {s.GetString("backend.cashPageUrl") + "?useDollar=1&useCoin=2&useAmazon=3", 200},
        {s.GetString("backend.avatarBaseUrl") + "1.png", 200},
        {s.GetString("backend.termsUrl"), 200},
        {s.GetStringList("netTime.sites").front(), 200},
    };
    for (const auto& p : probes) {
        // The prefix check has to come first: the next line cuts off base.size() characters to get
        // the path, which is only meaningful if the URL begins with the base.
        ASSERT_EQ(p.url.rfind(base, 0), 0u) << p.url;
        auto res = client.Get(p.url.substr(base.size()));
        ASSERT_TRUE(res) << p.url;
        EXPECT_EQ(res->status, p.status) << p.url;
    }
    // The maker URL equals the base, so the cut leaves an empty string and the request path is
    // just "/api/cash_types".
    auto types = client.Post(s.GetString("backend.makerBaseUrl").substr(base.size()) + "/api/cash_types",
                             httplib::Params{{"bundle_id", "b"}, {"timestamp", "1"}});
    ASSERT_TRUE(types);
    EXPECT_NE(types->body.find("\"status\":1"), std::string::npos);
}

TEST_F(EmbeddedBackends, OtherModesStartNothingAndLeaveTheUrls) {
    UseSettings({{"backend", {{"mode", "remote"}}}});
    EXPECT_FALSE(StartEmbeddedBackends());
    EXPECT_EQ(Settings::Global().GetString("backend.makerBaseUrl"), "http://127.0.0.1:48620");
}

TEST_F(EmbeddedBackends, AServerThatCannotStartLeavesTheUrls) {
    log.Expect("cannot start");
    log.Expect("embedded backends did not start");
    // An AES key has 16, 24 or 32 bytes; this one has nine, so the server must refuse to start.
    UseSettings({{"crypto", {{"aesKey", "too-short"}}}});
    EXPECT_FALSE(StartEmbeddedBackends());
    EXPECT_EQ(Settings::Global().GetString("backend.gameBaseUrl"), "http://127.0.0.1:48620/api");
}

}  // namespace
}  // namespace tumbla::test
