/*
 * Implements a loopback server that records requests and a fixture that drives the networking
 * clients without the game's frame loop. The server handles requests on its own threads, so the
 * scripted answer and the recorded requests share one mutex. The fixture owns the game time: Frame
 * moves it forward, polls the request host and runs the timers, and PumpUntil repeats that until a
 * callback has fired. Setting overrides gather in one JSON tree that is laid over the defaults
 * again on each change, after which the clients that cache settings are reset. Analytics events go
 * to sinks that append to the fixture's list.
 */
#include "BackendTestSupport.h"

#include <chrono>
#include <fstream>

#include "engine/base/Paths.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/net/AESUtil.h"
#include "game/net/CashServerHelper.h"
#include "game/net/TarnAnalytics.h"
#include "game/net/VeskWebRequestUtil.h"
#include "game/net/WebRequestHost.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"

namespace tumbla::test {

CaptureServer::CaptureServer() {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        CapturedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.body = req.body;
        r.hasAuthorization = req.has_header("Authorization");
        r.authorization = req.get_header_value("Authorization");
        // The form in wire order (httplib's params are sorted by name).
        std::size_t start = 0;
        // Splits the body by hand at each '&'. For "a=1&b" the first pass ends at 3 and stores (a,
        // 1); the second finds no '&', takes the rest and stores (b, "") because there is no '='.
        // The second argument of decode_url turns '+' into a space.
        while (start < req.body.size()) {
            std::size_t end = req.body.find('&', start);
            if (end == std::string::npos) end = req.body.size();
            const std::string pair = req.body.substr(start, end - start);
            const std::size_t eq = pair.find('=');
            r.fields.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                  eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
            start = end + 1;
        }
        // Taken after the parsing, which touches local data alone. Holding it over both the status
        // and the body keeps an answer from mixing two Answer() calls.
        std::lock_guard lock(mutex);
        requests.push_back(std::move(r));
        res.status = status;
        res.set_content(body, "application/json");
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    // Binding happens here, before the thread starts, so BaseUrl() is valid as soon as the
    // constructor returns. Listening blocks, hence the thread, and the wait below keeps a test
    // from sending before the server runs.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

CaptureServer::~CaptureServer() {
    // Stopping makes the listening call return so that the join can finish. Both must happen
    // before the members are destroyed, since the thread uses them.
    server.stop();
    if (thread.joinable()) thread.join();
}

void CaptureServer::Answer(int newStatus, std::string newBody) {
    std::lock_guard lock(mutex);
    status = newStatus;
    body = std::move(newBody);
}

// Returns a copy, so a test can go through it without the lock while further requests arrive.
std::vector<CapturedRequest> CaptureServer::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

std::size_t CaptureServer::Count() const {
    std::lock_guard lock(mutex);
    return requests.size();
}

namespace {

// The clients that read the settings once.
void ResetSettingsReaders() {
    AESUtil::ResetForTests();
    CashServerHelper::ResetForTests();
    TarnAnalytics::ResetForTests();
}

// Runs at both ends of a test, because these statics outlive the fixture object. It also clears
// the preferences and the global settings, so a caller that needs those must set them up
// afterwards.
void ResetClients() {
    WebRequestHost::ResetForTests();
    ResetSettingsReaders();
    VeskWebRequestUtil::ResetForTests();
    AnalyticsUtil::ResetForTests();
    PlayerPrefs::Reset();
    Settings::ResetGlobal();
}

}  // namespace

void BackendTest::SetUp() {
    ServerTest::SetUp();
    ResetClients();
    // Needs the data directory of the base fixture, and must come after ResetClients, which would
    // drop the preferences and the settings again.
    PlayerPrefs::OpenAt(dir.DataPath() + "prefs.sqlite3");
    Settings::SetGlobal(Settings::Load());
    GameClock::SetGameTimeForTests(gameTime);
    AnalyticsSinks sinks;
    // The sinks hold a pointer to this fixture, so they must not be called once it is gone;
    // TearDown resets AnalyticsUtil for that reason.
    sinks.analytics = [this](const std::string& name, const std::vector<AnalyticsParameter>& parameters) {
        RecordedEvent e{"analytics", name, {}, parameters};
        // Copies the text field alone. The number of a Long parameter has to be read from
        // `parameters`.
        for (const auto& p : parameters) e.values.emplace_back(p.name, p.stringValue);
        events.push_back(std::move(e));
    };
    sinks.socialAppEvent = [this](const std::string& name, const AnalyticsParams& parameters) {
        RecordedEvent e{"social", name, {}, {}};
        for (const auto& [k, v] : parameters) e.values.emplace_back(k, AnalyticsUtil::ValueText(v));
        events.push_back(std::move(e));
    };
    sinks.attribution = [this](const std::string& name, const StringPairs& values) {
        events.push_back(RecordedEvent{"attribution", name, values, {}});
    };
    AnalyticsUtil::SetSinks(std::move(sinks));
}

void BackendTest::TearDown() {
    ResetClients();
    Log::ResetForTests();
    ServerTest::TearDown();
}

void BackendTest::Frame(float dt) {
    // Time moves before the poll and the timers, so a callback that runs in this frame already
    // sees the new time.
    gameTime += dt;
    GameClock::SetGameTimeForTests(gameTime);
    WebRequestHost::Poll();
    TimerManager::OnUpdate(dt);
}

bool BackendTest::PumpUntil(const std::function<bool()>& done, double seconds) {
    // The limit is wall time, since the network is real, while each pass adds 1/60 s of game time
    // whatever the wall clock says. The short sleep lets the server threads work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BackendTest::SetSetting(const std::string& dottedPath, const nlohmann::json& value) {
    // Walks down one object for each dotted part, creating those that are missing. For
    // "backend.requestTimeoutSeconds" the dot is at 7, so `at` moves to "backend", start becomes
    // 8, and the rest is the key that gets the value.
    nlohmann::json* at = &settingOverrides;
    std::size_t start = 0;
    for (std::size_t dot = dottedPath.find('.'); dot != std::string::npos; dot = dottedPath.find('.', start)) {
        at = &(*at)[dottedPath.substr(start, dot - start)];
        start = dot + 1;
    }
    (*at)[dottedPath.substr(start)] = value;
    std::ifstream in(Paths::AssetPath() + "settings/default.json");
    const std::string defaults((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Settings::SetGlobal(Settings::FromText(defaults, settingOverrides.dump()));
    // Without this the clients would go on using the values they cached from the old settings.
    ResetSettingsReaders();
}

std::vector<RecordedEvent> BackendTest::Events(const std::string& service) const {
    std::vector<RecordedEvent> out;
    for (const auto& e : events) {
        if (e.service == service) out.push_back(e);
    }
    return out;
}

}  // namespace tumbla::test
