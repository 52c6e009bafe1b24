/*
 * Runs a DevServer inside the test process and talks to it over real HTTP. SetUp builds the
 * configuration from the settings file and hands the server a clock the test can move; the posting
 * helpers then sign and encrypt with that same configuration and clock, so both sides agree on
 * keys and time. RequestCode joins two routes: it asks for a code with a form post, then reads it
 * off the operator page.
 */
#include "DevServerFixture.h"

#include <stdlib.h>

#include <fstream>
#include <regex>

#include "engine/base/Paths.h"
#include "engine/crypto/AesCbc.h"
#include "engine/crypto/Crypto.h"

namespace tumbla::test {

namespace {
// Runs before any test: the server finds its configuration files and the
// tests their settings in the built asset folder.
const bool kAssetDirSet = [] {
    // The last argument 0 keeps a value that is already in the environment, so a run can choose
    // another asset folder.
    setenv("TUMBLA_ASSET_DIR", TUMBLA_TEST_ASSET_DIR, 0);
    return true;
}();
}  // namespace

nlohmann::json DefaultSettings() {
    std::ifstream in(Paths::AssetPath() + "settings/default.json");
    return nlohmann::json::parse(in);
}

void DevServerFixture::SetUp() {
    dir = std::make_unique<TempDir>();
    log = std::make_unique<LogCapture>();
    settings = DefaultSettings();
    config = DevServerConfig::FromJson(settings);
    server = std::make_unique<DevServer>(config);
    // The lambda holds its own shared_ptr, so the clock lives as long as the server may call it.
    // Storing a new value through `now` moves the server's time; replacing the pointer would not.
    auto clock = now;
    server->SetClock([clock] { return clock->load(); });
    const int port = server->Start(0);
    ASSERT_GT(port, 0);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(5, 0);
    client->set_read_timeout(10, 0);
}

void DevServerFixture::TearDown() {
    // The client goes before the server it talks to, and the server goes while the log capture and
    // the folder still exist.
    client.reset();
    server.reset();
    log.reset();
    dir.reset();
}

nlohmann::json DevServerFixture::PostForm(const std::string& path, const httplib::Params& form) {
    auto res = client->Post(path, form);
    if (!res || res->status != 200) return nullptr;
    return nlohmann::json::parse(res->body, nullptr, false);
}

nlohmann::json DevServerFixture::PostSigned(const std::string& path, const nlohmann::json& body, const Signed& how) {
    auto aes = AesCbc::Create(config.aesKey, config.aesIv);
    const std::string data = aes->EncryptToBase64(body.dump());
    const std::string timestamp = std::to_string(how.timestamp != 0 ? how.timestamp : now->load());
    const std::string key = how.signKey.empty() ? config.signKey : how.signKey;
    // The parts are joined without separators, and the data part is the base64 text before form
    // encoding. With user 7 and timestamp 1800000000 the hashed text ends in "71800000000".
    const std::string signature =
        Crypto::AsciiLower(Crypto::Md5UpperHex(data + key + std::to_string(how.userId) + timestamp));
    httplib::Headers headers = {{"Authorization", how.authorization}};
    httplib::Params form = {{"data", data}, {"signature", signature}, {"timestamp", timestamp}};
    auto res = client->Post(path, headers, form);
    if (!res || res->status != 200) return nullptr;
    return nlohmann::json::parse(res->body, nullptr, false);
}

std::string DevServerFixture::RequestCode(const std::string& phone, const std::string& zone) {
    auto sent = PostForm("/api/send_verify",
                         {{"country_code", zone}, {"bundle_id", "t"}, {"timestamp", "1"}, {"phone", phone}});
    EXPECT_EQ(sent.value("status", -1), 1) << sent.dump();
    auto page = client->Get("/operator?token=" + OperatorToken());
    if (!page || page->status != 200) return {};
    // The newest waiting code is listed first.
    const auto section = page->body.find("Verification codes waiting");
    if (section == std::string::npos) return {};
    // Dropping the page above the heading keeps a six-digit cell from an earlier section from
    // being taken for a code.
    const std::string codes = page->body.substr(section);
    std::smatch m;
    static const std::regex code(R"(<td>(\d{6})</td>)");
    if (!std::regex_search(codes, m, code)) return {};
    return m[1];
}

}  // namespace tumbla::test
