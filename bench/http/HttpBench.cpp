// Per-frame cost of the HTTP client: Poll() with nothing in flight, Poll()
// while a request waits on a slow peer, and a whole loopback GET measured
// from the call to its completion.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/base/EngineLog.h"
#include "engine/http/HttpClient.h"

namespace tumbla {
namespace {

using namespace std::chrono_literals;

class LoopbackServer {
public:
    LoopbackServer() {
        server.Get("/time", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Date", "Wed, 23 Dec 2026 17:00:00 GMT");
            res.set_content("ok", "text/plain");
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            while (!stopping) std::this_thread::sleep_for(5ms);
            res.set_content("late", "text/plain");
        });
        // Without it the server's split header/body writes meet delayed ACKs
        // and every answer takes tens of milliseconds.
        server.set_tcp_nodelay(true);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LoopbackServer() {
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int port = 0;
};

void BM_HttpPollIdle(benchmark::State& state) {
    HttpClient client;
    for (auto _ : state) client.Poll();
}
BENCHMARK(BM_HttpPollIdle);

void BM_HttpPollOneStalledRequest(benchmark::State& state) {
    LoopbackServer server;
    HttpClient client;
    client.Get(server.Url("/stall"), [](const HttpResponse&) {});
    for (int i = 0; i < 50; ++i) {  // let the connection open first
        client.Poll();
        std::this_thread::sleep_for(1ms);
    }
    for (auto _ : state) client.Poll();
    client.Shutdown();
}
BENCHMARK(BM_HttpPollOneStalledRequest);

void BM_HttpLoopbackGetRoundTrip(benchmark::State& state) {
    LoopbackServer server;
    HttpClient client;
    const std::string url = server.Url("/time");
    for (auto _ : state) {
        bool done = false;
        client.Get(url, [&](const HttpResponse& r) {
            done = true;
            if (!r.Succeeded()) EngineLog::Write(LogSeverity::Error, "bench request failed: " + r.errorText);
        });
        while (!done) client.Poll();  // a busy frame loop
    }
}
BENCHMARK(BM_HttpLoopbackGetRoundTrip)->UseRealTime();

}  // namespace
}  // namespace tumbla

BENCHMARK_MAIN();
