// Cost of one frame of the whole board, headless: the game started as the
// executable starts it (BoardLaunch: boot, local server, login, scene
// "Main"), N items lying on the table, the pointer held on the board so a
// token drops every 0.3 s, and one frame = one World frame of 1/60 s (one
// physics step with the pusher, collectors, walls, timers, the game's
// updates and the main screen over it).
//
// Procedure: fill the table with N tier-0 tokens in batches (dropped over
// the table, settled), warm up 3 s with the pointer held, then time frames.
// Items pushed over the edge are credited by the game; outside the timed
// region the pile is topped up to N again and the energy kept above zero, so
// every frame sees about N items and a drop every 0.3 s.
//
// Counters: median_ms / p90_ms per frame; physics_ms (median of the physics
// step inside the frame: Bullet plus the body/transform sync); game_ms
// (median of frame minus physics: fixed updates, contact hooks, updates,
// routines, timers, the sweep); physics_share (physics_ms / median_ms);
// items (mean items on the board), awake (mean awake bodies), drops (tokens
// dropped while timing), credited (tokens credited while timing), pairs
// (touching manifolds at the end), bodies (all bodies in the physics world),
// threads (threads of the physics step: the "physics.threads" setting,
// TUMBLA_PHYSICS_THREADS=n to try another count; 0 there is automatic).
//
// Knobs: TUMBLA_BENCH_FRAMES=n (timed frames, default 600).
// Pin it to one core for stable figures: taskset -c 3 board_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/AppHost.h"
#include "engine/core/World.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/http/HttpClient.h"
#include "engine/input/InputState.h"
#include "engine/physics/ScenePhysics.h"
#include "engine/settings/Settings.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/boot/BoardLaunch.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"

namespace {

using namespace tumbla;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 1.0f / 60.0f;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double P90(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 9 / 10)];
}

int ItemsOnBoard() {
    GameObject* root = ObjectPoolManager::PoolRootObject();
    if (!root) return 0;
    int n = 0;
    std::vector<DropWiget*> items;
    for (Transform* child : root->transform.Children()) {
        if (!child->Owner().ActiveSelf()) continue;
        items.clear();
        child->Owner().GetComponentsInChildren<DropWiget>(items);
        n += static_cast<int>(items.size());
    }
    return n;
}

// The board, booted once per benchmark run on a fresh data folder.
struct Board {
    TestHost host;
    HttpClient http;
    InputState input;
    Clock::time_point physicsStart{};
    double physicsMs = 0.0;  // this frame's physics step(s)
    bool ok = false;

    Board() {
        World& world = host.GetWorld();
        // Timestamps around the physics hook: ours before it and after it.
        world.AddFixedStepHook([this](float) { physicsStart = Clock::now(); }, [] {});
        ScenePhysics::Of(world);
        world.AddFixedStepHook([this](float) { physicsMs += Ms(Clock::now() - physicsStart); }, [] {});
        BoardLaunchDef def;
        def.boot.installCrashReporter = false;
        ok = BoardLaunch::Start(world, http, def);
        // A returning player: the login does not wait for a country lookup
        // (no backend answers here).
        auto account = UserData::AccountInfo() ? std::make_shared<Account>(*UserData::AccountInfo()) : std::make_shared<Account>();
        account->country = "US";
        UserData::SetAccountInfo(account);
        ok = ok && host.StepUntil([] {
                 // The scene loads off the frame loop: give it real time too.
                 if (BoardLaunch::CurrentPhase() == BoardLaunch::Phase::Ready) return true;
                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 return false;
             }, 6000);
        ok = ok && ItemCreatArea::instance && TNGameSystem::Instance;
        Input::SetSource(&input);
    }
    ~Board() {
        Input::SetSource(nullptr);
        BoardLaunch::ResetForTests();
    }

    void KeepEnergy() {
        if (UserData::PhysicalCount() < 10) UserData::PhysicalAdd(0, 30);
    }

    // Tokens dropped onto the table in front of the pusher and onto the
    // pusher's deck, as if they had come through the pins: the scene's
    // table is 56 wide with its front edge at z 20, the deck reaches back to
    // z 235 and the drop slot's glass stands at z 96-104 down to y -14.
    void AddItems(int count) {
        for (int i = 0; i < count; ++i) {
            float z = EngineRandom::Range(24.0f, 196.0f);
            if (z > 92.0f && z < 108.0f) z += 16.0f;
            const glm::vec3 p{EngineRandom::Range(-24.0f, 24.0f), EngineRandom::Range(-22.0f, -4.0f), z};
            ItemCreatArea::instance->Creat(ItemType::Token, 0, DropSound::Silent, p);
        }
    }

    void FillTo(int n) {
        for (int guard = 0; guard < 40; ++guard) {
            const int have = ItemsOnBoard();
            if (have >= n) return;
            AddItems(std::min(60, n - have));
            host.StepFrames(45, kDt);
        }
    }

    void Hold(bool down) {
        const glm::vec2 centre(270.0f, 600.0f);
        if (down) input.OnPointerDown(kMousePointerId, centre);
        else input.OnPointerUp(kMousePointerId, centre);
    }
};

void BM_BoardFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Board board;
    if (!board.ok) {
        const std::string why = std::string("the board did not start (is the scene \"Main\" built?), phase ") +
                                BoardLaunch::PhaseName(BoardLaunch::CurrentPhase());
        state.SkipWithError(why.c_str());
        return;
    }
    EngineRandom::InitState(12345);
    board.FillTo(n);
    board.Hold(true);
    for (int f = 0; f < 180; ++f) {
        board.KeepEnergy();
        board.input.BeginFrame();
        board.host.Step(kDt);
    }
    board.FillTo(n);

    std::vector<double> frameMs, physicsMs, gameMs;
    double itemsSum = 0, awakeSum = 0;
    int samples = 0;
    const int tokensBefore = UserData::Token();
    const int energyBefore = UserData::PhysicalCount();
    int energyAdded = 0;
    PhysicsWorld& bodies = ScenePhysics::Of(board.host.GetWorld()).Bodies();
    for (auto _ : state) {
        board.physicsMs = 0.0;
        const auto t0 = Clock::now();
        board.host.Step(kDt);
        const double ms = Ms(Clock::now() - t0);
        state.SetIterationTime(ms / 1e3);
        frameMs.push_back(ms);
        physicsMs.push_back(board.physicsMs);
        gameMs.push_back(ms - board.physicsMs);
        // Outside the timed region: keep the pile and the energy up.
        if (frameMs.size() % 30 == 0) {
            itemsSum += ItemsOnBoard();
            awakeSum += bodies.AwakeDynamicCount();
            samples++;
            const int have = ItemsOnBoard();
            if (have < n) board.AddItems(n - have);
        }
        if (UserData::PhysicalCount() < 10) {
            UserData::PhysicalAdd(0, 30);
            energyAdded += 30;
        }
    }
    board.Hold(false);
    const double median = Median(frameMs);
    state.counters["median_ms"] = median;
    state.counters["p90_ms"] = P90(frameMs);
    state.counters["physics_ms"] = Median(physicsMs);
    state.counters["game_ms"] = Median(gameMs);
    state.counters["physics_share"] = median > 0 ? Median(physicsMs) / median : 0;
    state.counters["items"] = samples ? itemsSum / samples : 0;
    state.counters["awake"] = samples ? awakeSum / samples : 0;
    state.counters["pairs"] = bodies.ContactPairCount();
    state.counters["bodies"] = bodies.BodyCount();
    state.counters["threads"] = bodies.Threads();
    state.counters["drops"] = energyBefore + energyAdded - UserData::PhysicalCount();
    state.counters["credited"] = UserData::Token() - tokensBefore;
}

int Frames() {
    const char* f = std::getenv("TUMBLA_BENCH_FRAMES");
    return f ? std::max(1, std::atoi(f)) : 600;
}

}  // namespace

int main(int argc, char** argv) {
    // A fresh data folder (no snapshot, first start) and no network time
    // pages: the device clock is taken at once.
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tumbla-board-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(data);
    ::setenv("TUMBLA_DATA_DIR", data.c_str(), 1);
    ::setenv("TUMBLA_NETTIME_SITES", "[]", 1);
    for (int n : {300, 600})
        benchmark::RegisterBenchmark("BM_BoardFrame", BM_BoardFrame)
            ->Arg(n)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(Frames());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}
