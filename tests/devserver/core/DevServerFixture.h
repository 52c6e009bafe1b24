#pragma once
// A DevServer on a free loopback port with its own data folder, a settable
// clock, and helpers for plain and signed form posts.

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "devserver/core/DevServer.h"
#include "support/TestSupport.h"

namespace tumbla::test {

// The built default settings (the same file the game reads).
nlohmann::json DefaultSettings();

class DevServerFixture : public ::testing::Test {
public:
    static constexpr std::int64_t kStartTime = 1'800'000'000;

    void SetUp() override;
    void TearDown() override;

    // POSTs a url-encoded form; the parsed JSON answer (null when it is not
    // JSON or the request failed).
    nlohmann::json PostForm(const std::string& path, const httplib::Params& form);

    // The remote backend's request: JSON body encrypted, signed for
    // `userId`, posted with `authorization`.
    struct Signed {
        std::int64_t timestamp = 0;  // 0: the server's current time
        std::int64_t userId = 0;
        std::string authorization;
        std::string signKey;  // empty: the settings' key
    };
    nlohmann::json PostSigned(const std::string& path, const nlohmann::json& body, const Signed& how);
    nlohmann::json PostSigned(const std::string& path, const nlohmann::json& body) {
        return PostSigned(path, body, Signed{});
    }

    // Requests a code for the phone and reads it from the operator page.
    std::string RequestCode(const std::string& phone, const std::string& zone);

    std::string OperatorToken() const { return settings["devserver"]["operatorToken"].get<std::string>(); }

    std::unique_ptr<TempDir> dir;
    std::unique_ptr<LogCapture> log;
    nlohmann::json settings;
    DevServerConfig config;
    std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(kStartTime);
    std::unique_ptr<DevServer> server;
    std::unique_ptr<httplib::Client> client;
};

}  // namespace tumbla::test
