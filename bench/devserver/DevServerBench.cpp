// Load on the in-process dev server: 20 concurrent clients post 2,000
// cash-rule requests in all (100 each) and every answer must be a 200 with
// status 1. Reports requests per second ("req/s") and the latency of one
// request as the client sees it (median, 99th percentile and slowest, in ms,
// over every request of every iteration).
//
//   build/bench/devserver/devserver_bench
//
// Uses a scratch data folder under /tmp, removed at the end.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "devserver/core/DevServer.h"
#include "engine/base/Paths.h"

namespace {

// Puts parallel HTTP clients on one in-process DevServer and records throughput, failures and
// latency. Shared() starts the server on first use and keeps it for both benchmarks, which differ
// only in whether connections are kept alive. RunLoad starts new client threads in each iteration,
// gives each its own latency vector and merges the vectors after joining, so the failure count is
// the only result the threads write in common.
constexpr int kClients = 20;
constexpr int kRequestsPerClient = 100;

struct Fixture {
    Fixture() {
        // A writable array, since mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/tumbla-devserver-bench-XXXXXX";
        folder = mkdtemp(pattern);
        // Set before the server is built, so it starts with the scratch folder in its environment;
        // the final 1 overwrites a value already there.
        setenv("TUMBLA_DATA_DIR", (folder + "/").c_str(), 1);
        std::ifstream in(tumbla::Paths::AssetPath() + "settings/default.json");
        // With exceptions off, a missing or malformed settings file gives a discarded JSON value
        // here instead of a throw.
        server = std::make_unique<tumbla::DevServer>(
            tumbla::DevServerConfig::FromJson(nlohmann::json::parse(in, nullptr, false)));
        // Port 0 asks for any free port; RunLoad takes a stored 0 as a failed start.
        port = server->Start(0);
    }
    ~Fixture() {
        // The member would otherwise outlive this body, leaving the server running while its
        // folder is deleted.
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
    std::vector<double> latenciesMs;
    for (auto _ : state) {
        std::atomic<int> failed{0};
        std::vector<std::vector<double>> perClient(kClients);
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            // The reference to perClient[c] stays valid because the outer vector is sized up front
            // and not resized while threads run.
            clients.emplace_back([&f, &failed, &mine = perClient[c], keepAlive] {
                httplib::Client client("127.0.0.1", f.port);
                client.set_keep_alive(keepAlive);
                client.set_tcp_nodelay(true);
                const httplib::Params form = {{"bundle_id", "org.tumbla.game"}, {"timestamp", "1800000000"}};
                mine.reserve(kRequestsPerClient);
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    auto res = client.Post("/api/cash_types", form);
                    // Recorded before the answer is checked, so failed requests count in the
                    // latencies too.
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                    // The null test comes first because a failed request has no response to read.
                    if (!res || res->status != 200 || res->body.find("\"status\":1") == std::string::npos) ++failed;
                }
            });
        }
        for (auto& t : clients) t.join();
        errors += failed.load();
        for (const auto& mine : perClient) latenciesMs.insert(latenciesMs.end(), mine.begin(), mine.end());
    }
    const double requests = static_cast<double>(state.iterations()) * kClients * kRequestsPerClient;
    state.counters["req/s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
    state.counters["errors"] = static_cast<double>(errors);
    if (!latenciesMs.empty()) {
        std::sort(latenciesMs.begin(), latenciesMs.end());
        // Rounds the index down: with 10,000 samples, 0.99 * 9,999 = 9,899.01 picks element 9,899
        // of the sorted list.
        auto at = [&](double q) { return latenciesMs[static_cast<std::size_t>(q * (latenciesMs.size() - 1))]; };
        state.counters["p50_ms"] = at(0.50);
        state.counters["p99_ms"] = at(0.99);
        state.counters["max_ms"] = latenciesMs.back();
    }
    if (errors > 0) state.SkipWithError("some requests failed");
}

void BM_CashTypes20ClientsKeepAlive(benchmark::State& state) { RunLoad(state, true); }
void BM_CashTypes20ClientsNewConnections(benchmark::State& state) { RunLoad(state, false); }

// Wall time is used because the main thread mostly waits in join, so its CPU time would miss the
// load. Five iterations make 10,000 requests.
BENCHMARK(BM_CashTypes20ClientsKeepAlive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CashTypes20ClientsNewConnections)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
