#pragma once
// Pieces shared by the backend-client tests: a fixture that resets the
// clients' statics on top of the local-server fixture, pumps the request
// host and the timers like the frame loop does, and records analytics; and
// a loopback HTTP server that records what it is sent.

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/net/AnalyticsUtil.h"
#include "localserver/ServerTestSupport.h"

namespace tumbla::test {

// One request as the capturing server saw it.
struct CapturedRequest {
    std::string method;
    std::string path;
    std::string body;                                          // raw
    std::vector<std::pair<std::string, std::string>> fields;  // the form, decoded, in order
    std::string authorization;
    bool hasAuthorization = false;
};

// A server on 127.0.0.1 that answers every request with `status` and
// `body` (settable at any time) and records it.
class CaptureServer {
public:
    CaptureServer();
    ~CaptureServer();
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
    void Answer(int status, std::string body);
    std::vector<CapturedRequest> Requests() const;
    std::size_t Count() const;

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    int status = 200;
    std::string body = "{}";
    std::vector<CapturedRequest> requests;
};

// Events that reached the three analytics services, in order.
struct RecordedEvent {
    std::string service;  // "analytics", "social", "attribution"
    std::string name;
    std::vector<std::pair<std::string, std::string>> values;  // as text
    std::vector<AnalyticsParameter> parameters;                // analytics only
};

class BackendTest : public ServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame: the request host, then the timers (dt seconds of game time).
    void Frame(float dt = 1.0f / 60.0f);
    // Frames until `done` (checked before each) or `seconds` of wall time.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0);
    // Overrides a setting for the rest of this test (earlier overrides
    // stay) and makes the clients read the settings again.
    void SetSetting(const std::string& dottedPath, const nlohmann::json& value);
    std::vector<RecordedEvent> Events(const std::string& service) const;

    std::vector<RecordedEvent> events;
    nlohmann::json settingOverrides = nlohmann::json::object();
    double gameTime = 0.0;
};

}  // namespace tumbla::test
