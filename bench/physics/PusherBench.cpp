// Cost of one fixed step on the coin table with the pusher moving.
//
// Scene and procedure follow the reference script in shared/peers so figures
// can be put side by side: a 40 x 70 table with side walls and a back wall, a
// kinematic pusher (stroke 10, period 4 s), coins r 1.6 x 0.4 thick, mass 1,
// friction 0.4, restitution 0.1, gravity 9.81, 60 Hz. Fill in batches of 150
// with the front closed, settle 300 steps, open the front, move the pusher
// for 180 steps, then time single steps. Coins that fall off are put back
// on top (outside the timed region).
//
// BM_PusherStepNoSleep: the same with sleeping switched off (every coin
// awake every step). BM_ScenePusherStep: the same pile as components on a
// World, stepped through the fixed-step hook.
//
// Counters: median_ms / p90_ms of the timed steps, awake (mean awake coins),
// sunk (coin centres inside the table at the end), pen (worst coin-table
// penetration seen, units; pen_box 0 table, 1-2 side walls, 3 back wall,
// 4 pusher), pairs (touching manifolds at the end).
//
// Knobs for trying settings without a rebuild: TUMBLA_BENCH_ITERATIONS=n,
// TUMBLA_BENCH_SLEEP=speed (linear and angular), TUMBLA_BENCH_GJK=1 (stock
// cylinder contacts), TUMBLA_BENCH_ANYORDER=1 (Bullet's contact order),
// TUMBLA_BENCH_TRACE=1 (speeds of the parked pile), TUMBLA_BENCH_THREADS=n
// (threads of the step; unset: automatic, as PhysicsTuning::threads 0; the
// scene variant takes the "physics.threads" setting, TUMBLA_PHYSICS_THREADS).
// Counter threads: the threads the step used.
// Pin it to one core for stable figures: taskset -c 3 physics_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/physics/ScenePhysics.h"

namespace {

using namespace tumbla;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kCoinR = 1.6f;
constexpr float kCoinHH = 0.2f;
constexpr float kDropY = 8.0f;
constexpr float kRespawnY = -10.0f;
const glm::vec3 kPusherHalf{39.8f / 2, 3.0f / 2, 20.0f / 2};
constexpr float kPusherY = 1.5f;

float PusherZ(double t) { return static_cast<float>(-25.0 + 5.0 * std::sin(2.0 * M_PI * t / 4.0)); }

// mulberry32, as in the reference script, so drop points match.
struct Rng {
    uint32_t a;
    double Next() {
        a += 0x6d2b79f5u;
        uint32_t t = a;
        t = (t ^ (t >> 15)) * (1u | t);
        t = (t + ((t ^ (t >> 7)) * (61u | t))) ^ t;
        return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
    }
    float Uni(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next()); }
};

enum class Variant { Tuned, Stock, NoSleep };

struct Table {
    std::unique_ptr<PhysicsWorld> world;
    std::vector<BodyHandle> coins;
    BodyHandle pusher, frontWall;
    Rng rng{1};
    double t = 0;
    float worstPen = 0;
    int worstBox = -1;  // 0 table, 1-2 side walls, 3 back wall, 4 pusher

    glm::quat Tilt() {
        const float ax = rng.Uni(-1, 1), az = rng.Uni(-1, 1);
        float len = std::hypot(ax, az);
        if (len == 0) len = 1;
        const float ang = rng.Uni(0, 0.1f);
        const float s = std::sin(ang / 2);
        return glm::quat(std::cos(ang / 2), ax / len * s, 0, az / len * s);
    }

    glm::vec3 FreeDropPoint(const std::vector<glm::vec3>& placed) {
        for (float y = kDropY;; y += 0.6f) {
            for (int tries = 0; tries < 40; ++tries) {
                const float x = rng.Uni(-20 + kCoinR + 0.2f, 20 - kCoinR - 0.2f);
                const float z = rng.Uni(-10 + kCoinR + 0.2f, 30 - kCoinR - 0.2f);
                bool ok = true;
                auto overlaps = [&](glm::vec3 o, float dyMin) {
                    const float dx = x - o.x, dz = z - o.z;
                    return dx * dx + dz * dz < (2 * kCoinR + 0.2f) * (2 * kCoinR + 0.2f) && std::abs(y - o.y) < dyMin;
                };
                for (BodyHandle c : coins)
                    if (ok && overlaps(world->Position(c), 2.0f)) ok = false;
                for (glm::vec3 e : placed)
                    if (ok && overlaps(e, 0.8f)) ok = false;
                if (ok) return {x, y, z};
            }
        }
    }

    BodyHandle AddStatic(glm::vec3 half, glm::vec3 centre, float friction) {
        RigidbodyDef def;
        def.type = BodyType::Static;
        def.position = centre;
        ColliderDef col;
        col.shapes = {ShapeDef::Box(half)};
        col.material = {friction, 0.1f};
        col.contactEvents = false;
        col.layer = 1;
        col.collidesWith = ~1u;  // statics never test statics
        return world->CreateBody(def, col);
    }

    void AddCoin(glm::vec3 p, glm::quat q) {
        RigidbodyDef def;
        def.position = p;
        def.rotation = q;
        def.userValue = coins.size();
        ColliderDef col;
        col.shapes = {ShapeDef::Cylinder(kCoinR, kCoinHH)};
        col.material = {0.4f, 0.1f};
        col.contactEvents = false;
        col.layer = 2;
        coins.push_back(world->CreateBody(def, col));
    }

    void RespawnFallen() {
        std::vector<glm::vec3> placed;
        for (BodyHandle c : coins) {
            if (world->Position(c).y >= kRespawnY) continue;
            world->Teleport(c, {0, -1e9f, 0}, glm::quat(1, 0, 0, 0));
            const glm::vec3 p = FreeDropPoint(placed);
            placed.push_back(p);
            world->Teleport(c, p, Tilt());
        }
    }

    // Worst depth of a coin inside a box (table, walls, pusher), from 16
    // points on each rim, as the reference script measures it.
    void MeasurePenetration() {
        struct Box {
            glm::vec3 half, centre;
        };
        const Box boxes[] = {{{20, 2, 35}, {0, -2, -5}},
                             {{1, 5, 35}, {-21, 5, -5}},
                             {{1, 5, 35}, {21, 5, -5}},
                             {{20, 3.4f, 0.5f}, {0, 6.6f, -36}},
                             {kPusherHalf, world->Position(pusher)}};
        for (BodyHandle c : coins) {
            const glm::vec3 p = world->Position(c);
            const glm::quat q = world->Rotation(c);
            for (int k = 0; k < 32; ++k) {
                const float ang = static_cast<float>(k % 16) * static_cast<float>(M_PI) / 8;
                const glm::vec3 local(kCoinR * std::cos(ang), k < 16 ? -kCoinHH : kCoinHH, kCoinR * std::sin(ang));
                const glm::vec3 w = p + q * local;
                for (const Box& b : boxes) {
                    const glm::vec3 d = b.half - glm::abs(w - b.centre);
                    if (d.x > 0 && d.y > 0 && d.z > 0 && std::min({d.x, d.y, d.z}) > worstPen) {
                        worstPen = std::min({d.x, d.y, d.z});
                        worstBox = static_cast<int>(&b - boxes);
                    }
                }
            }
        }
    }

    int Sunk() const {
        int n = 0;
        for (BodyHandle c : coins) {
            const glm::vec3 p = world->Position(c);
            if (std::abs(p.x) < 20 && p.z > -40 && p.z < 30 && p.y < 0 && p.y > -4) n++;
        }
        return n;
    }

    void StepPusher() {
        t += kDt;
        world->MovePosition(pusher, {0, kPusherY, PusherZ(t)});
        world->Step(kDt);
    }

    Table(int n, Variant variant) {
        PhysicsTuning tuning;
        if (variant == Variant::Stock) {
            tuning.solverIterations = 10;
            tuning.splitImpulse = true;
            tuning.coinContacts = false;
            tuning.defaultDrag = 0;
            tuning.defaultAngularDrag = 0;
            tuning.sleepLinearSpeed = 0.8f;  // Bullet's defaults
            tuning.sleepAngularSpeed = 1.0f;
            tuning.sleepTime = 2.0f;
        }
        if (variant == Variant::NoSleep) {  // nothing ever sleeps
            tuning.sleepLinearSpeed = 0;
            tuning.sleepAngularSpeed = 0;
        }
        // For trying solver settings without a rebuild.
        if (const char* it = std::getenv("TUMBLA_BENCH_ITERATIONS")) tuning.solverIterations = std::atoi(it);
        if (std::getenv("TUMBLA_BENCH_GJK")) tuning.coinContacts = false;
        if (std::getenv("TUMBLA_BENCH_ANYORDER")) tuning.bottomUpContacts = false;
        if (const char* th = std::getenv("TUMBLA_BENCH_THREADS")) tuning.threads = std::atoi(th);
        if (const char* sl = std::getenv("TUMBLA_BENCH_SLEEP")) {
            tuning.sleepLinearSpeed = static_cast<float>(std::atof(sl));
            tuning.sleepAngularSpeed = static_cast<float>(std::atof(sl));
        }
        world = std::make_unique<PhysicsWorld>(tuning);
        AddStatic({20, 2, 35}, {0, -2, -5}, 0.4f);
        AddStatic({1, 5, 35}, {-21, 5, -5}, 0.4f);
        AddStatic({1, 5, 35}, {21, 5, -5}, 0.4f);
        AddStatic({20, 3.4f, 0.5f}, {0, 6.6f, -36}, 0.4f);
        frontWall = AddStatic({22, 5, 0.5f}, {0, 5, 30.5f}, 0.4f);
        RigidbodyDef pd;
        pd.type = BodyType::Kinematic;
        pd.position = {0, kPusherY, PusherZ(0)};
        ColliderDef pc;
        pc.shapes = {ShapeDef::Box(kPusherHalf)};
        pc.material = {0.4f, 0.1f};
        pc.contactEvents = false;
        pc.layer = 4;
        pc.collidesWith = 2;
        pusher = world->CreateBody(pd, pc);

        while (static_cast<int>(coins.size()) < n) {
            const int k = std::min(150, n - static_cast<int>(coins.size()));
            std::vector<glm::vec3> batch;
            for (int b = 0; b < k; ++b) batch.push_back(FreeDropPoint(batch));
            for (glm::vec3 p : batch) AddCoin(p, Tilt());
            for (int s = 0; s < 90; ++s) world->Step(kDt);
            RespawnFallen();
        }
        for (int s = 0; s < 300; s += 30) {
            for (int i = 0; i < 30; ++i) world->Step(kDt);
            RespawnFallen();
        }
    }

    void OpenFrontAndWarm() {
        world->DestroyBody(frontWall);
        world->WakeAll();
        for (int s = 0; s < 180; ++s) {
            StepPusher();
            RespawnFallen();
        }
    }
};

void Report(benchmark::State& state, std::vector<double>& ms, double awakeSum, int samples, Table& table) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    state.counters["awake"] = samples ? awakeSum / samples : 0;
    state.counters["sunk"] = table.Sunk();
    state.counters["pen"] = table.worstPen;
    state.counters["pen_box"] = table.worstBox;
    state.counters["pairs"] = table.world->ContactPairCount();
    state.counters["threads"] = table.world->Threads();
}

void PusherStep(benchmark::State& state, Variant variant) {
    const int n = static_cast<int>(state.range(0));
    Table table(n, variant);
    table.OpenFrontAndWarm();
    std::vector<double> ms;
    double awakeSum = 0;
    int samples = 0, step = 0;
    for (auto _ : state) {
        table.t += kDt;
        table.world->MovePosition(table.pusher, {0, kPusherY, PusherZ(table.t)});
        const auto t0 = std::chrono::steady_clock::now();
        table.world->Step(kDt);
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(sec);
        ms.push_back(sec * 1e3);
        table.RespawnFallen();
        if (++step % 10 == 0) {
            awakeSum += table.world->AwakeDynamicCount();
            samples++;
        }
        if (step % 30 == 0) table.MeasurePenetration();
    }
    Report(state, ms, awakeSum, samples, table);
}

// The filled table with the pusher parked and the front closed, after up to
// 10 s of settling; coins still awake then are put to sleep, so this is the
// cost of a step with the whole pile parked (settled_awake: coins that were
// still moving by themselves).
void BM_AllAsleep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Table table(n, Variant::Tuned);
    for (int s = 0; s < 600 && table.world->AwakeDynamicCount() > 0; ++s) table.world->Step(kDt);
    if (std::getenv("TUMBLA_BENCH_TRACE")) {
        std::vector<float> v;
        for (BodyHandle c : table.coins) v.push_back(glm::length(table.world->LinearVelocity(c)));
        std::sort(v.begin(), v.end());
        std::fprintf(stderr, "speed median %.3f p90 %.3f max %.3f\n", v[v.size() / 2], v[v.size() * 9 / 10], v.back());
    }
    const int settledAwake = table.world->AwakeDynamicCount();
    for (BodyHandle c : table.coins) table.world->Sleep(c);
    std::vector<double> ms;
    double awakeSum = 0;
    int samples = 0;
    state.counters["settled_awake"] = settledAwake;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        table.world->Step(kDt);
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(sec);
        ms.push_back(sec * 1e3);
        awakeSum += table.world->AwakeDynamicCount();
        samples++;
    }
    Report(state, ms, awakeSum, samples, table);
}

// Moves its kinematic Rigidbody like the table's pusher, every fixed step.
class BenchPusher : public Component {
public:
    double t = 0;
    void FixedUpdate() override {
        t += kDt;
        GetComponent<Rigidbody>()->MovePosition({0, kPusherY, PusherZ(t)});
    }
};

// The same table built from components and stepped by the World's fixed
// step (one per frame): the game's path, with the Transform sync both ways
// and the contact hooks. The pile is taken over from a settled Table.
void BM_ScenePusherStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Table seed(n, Variant::Tuned);
    TestHost host;
    World& world = host.GetWorld();
    ScenePhysics& physics = ScenePhysics::Of(world);
    auto box = [&world](glm::vec3 half, glm::vec3 centre) -> GameObject& {
        GameObject& o = world.CreateObject("box");
        o.transform.SetPosition(centre);
        BoxCollider& c = o.AddComponent<BoxCollider>();
        c.SetSize(2.0f * half);
        c.SetMaterial({0.4f, 0.1f});
        return o;
    };
    box({20, 2, 35}, {0, -2, -5});
    box({1, 5, 35}, {-21, 5, -5});
    box({1, 5, 35}, {21, 5, -5});
    box({20, 3.4f, 0.5f}, {0, 6.6f, -36});
    GameObject& front = box({22, 5, 0.5f}, {0, 5, 30.5f});
    GameObject& pusher = box(kPusherHalf, {0, kPusherY, PusherZ(0)});
    pusher.AddComponent<Rigidbody>().SetKinematic(true);
    pusher.AddComponent<BenchPusher>();
    std::vector<Rigidbody*> coins;
    for (BodyHandle c : seed.coins) {
        GameObject& o = world.CreateObject("coin");
        o.transform.SetPosition(seed.world->Position(c));
        o.transform.SetRotation(seed.world->Rotation(c));
        coins.push_back(&o.AddComponent<Rigidbody>());
        CylinderCollider& cyl = o.AddComponent<CylinderCollider>();
        cyl.SetRadius(kCoinR);
        cyl.SetHeight(2 * kCoinHH);
        cyl.SetMaterial({0.4f, 0.1f});
    }
    Rng rng{7};
    auto respawn = [&] {
        for (Rigidbody* rb : coins) {
            if (rb->Position().y >= kRespawnY) continue;
            rb->SetVelocity(glm::vec3(0.0f));
            rb->SetPosition({rng.Uni(-17, 17), rng.Uni(kDropY, 2 * kDropY), rng.Uni(-7, 27)});
        }
    };
    host.StepFrames(30);
    world.Destroy(front);
    for (int s = 0; s < 180; ++s) {
        host.Step(kDt);
        respawn();
    }
    std::vector<double> ms;
    double awakeSum = 0;
    int samples = 0, step = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        host.Step(kDt);
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(sec);
        ms.push_back(sec * 1e3);
        respawn();
        if (++step % 10 == 0) {
            awakeSum += physics.Bodies().AwakeDynamicCount();
            samples++;
        }
    }
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    state.counters["awake"] = samples ? awakeSum / samples : 0;
    state.counters["pairs"] = physics.Bodies().ContactPairCount();
    state.counters["threads"] = physics.Bodies().Threads();
}

void BM_PusherStep(benchmark::State& state) { PusherStep(state, Variant::Tuned); }
void BM_PusherStepNoSleep(benchmark::State& state) { PusherStep(state, Variant::NoSleep); }
void BM_PusherStepStock(benchmark::State& state) { PusherStep(state, Variant::Stock); }

}  // namespace

#define TUMBLA_STEP_BENCH(fn, n, iters) \
    BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(n)->Iterations(iters)
TUMBLA_STEP_BENCH(BM_PusherStep, 100, 600);
TUMBLA_STEP_BENCH(BM_PusherStep, 300, 600);
TUMBLA_STEP_BENCH(BM_PusherStep, 600, 600);
TUMBLA_STEP_BENCH(BM_PusherStep, 1000, 300);
TUMBLA_STEP_BENCH(BM_PusherStep, 2000, 120);
TUMBLA_STEP_BENCH(BM_PusherStepNoSleep, 300, 600);
TUMBLA_STEP_BENCH(BM_PusherStepNoSleep, 600, 600);
TUMBLA_STEP_BENCH(BM_PusherStepStock, 600, 300);
TUMBLA_STEP_BENCH(BM_ScenePusherStep, 300, 600);
TUMBLA_STEP_BENCH(BM_ScenePusherStep, 600, 600);
TUMBLA_STEP_BENCH(BM_AllAsleep, 300, 200);
TUMBLA_STEP_BENCH(BM_AllAsleep, 600, 200);
TUMBLA_STEP_BENCH(BM_AllAsleep, 2000, 200);

BENCHMARK_MAIN();
