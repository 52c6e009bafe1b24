// Load on the in-process dev server: 20 concurrent clients post 2,000
// cash-rule requests in all (100 each) and every answer must be a 200 with
// status 1. Reports requests per second ("req/s").
//
//   build/bench/devserver/devserver_bench
//
// Uses a scratch data folder under /tmp, removed at the end.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "devserver/core/DevServer.h"
#include "engine/base/Paths.h"

namespace {

constexpr int kClients = 20;
constexpr int kRequestsPerClient = 100;

struct Fixture {
    Fixture() {
        char pattern[] = "/tmp/tumbla-devserver-bench-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("TUMBLA_DATA_DIR", (folder + "/").c_str(), 1);
        std::ifstream in(tumbla::Paths::AssetPath() + "settings/default.json");
        server = std::make_unique<tumbla::DevServer>(
            tumbla::DevServerConfig::FromJson(nlohmann::json::parse(in, nullptr, false)));
        port = server->Start(0);
    }
    ~Fixture() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    std::unique_ptr<tumbla::DevServer> server;
    int port = 0;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// One iteration = 2,000 requests from 20 threads.
void RunLoad(benchmark::State& state, bool keepAlive) {
    Fixture& f = Shared();
    if (f.port == 0) {
        state.SkipWithError("dev server did not start");
        return;
    }
    std::int64_t errors = 0;
    for (auto _ : state) {
        std::atomic<int> failed{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&f, &failed, keepAlive] {
                httplib::Client client("127.0.0.1", f.port);
                client.set_keep_alive(keepAlive);
                client.set_tcp_nodelay(true);
                const httplib::Params form = {{"bundle_id", "org.tumbla.game"}, {"timestamp", "1800000000"}};
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    auto res = client.Post("/api/cash_types", form);
                    if (!res || res->status != 200 || res->body.find("\"status\":1") == std::string::npos) ++failed;
                }
            });
        }
        for (auto& t : clients) t.join();
        errors += failed.load();
    }
    const double requests = static_cast<double>(state.iterations()) * kClients * kRequestsPerClient;
    state.counters["req/s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
    state.counters["errors"] = static_cast<double>(errors);
    if (errors > 0) state.SkipWithError("some requests failed");
}

void BM_CashTypes20ClientsKeepAlive(benchmark::State& state) { RunLoad(state, true); }
void BM_CashTypes20ClientsNewConnections(benchmark::State& state) { RunLoad(state, false); }

BENCHMARK(BM_CashTypes20ClientsKeepAlive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CashTypes20ClientsNewConnections)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
