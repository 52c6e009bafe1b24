/*
 * Runs a batch of numbered items on the calling thread and a few lazily started helpers. RunErased
 * publishes the batch under the mutex and wakes the helpers; everyone, caller included, claims
 * items through one atomic cursor in Work. The caller returns once unfinished reaches zero, so the
 * context may live on its stack. One batch runs at a time, as body, context and cursor are shared.
 */
#include "engine/physics/StepWorkers.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "engine/base/EngineLog.h"

namespace tumbla {

namespace {

// The cursor word: generation (24 bits) | item count (20) | next item (20).
constexpr int kCountBits = 20;
constexpr uint64_t kFieldMask = (uint64_t{1} << kCountBits) - 1;
constexpr uint32_t kGenerationMask = (1u << 24) - 1;
constexpr int kMaxItems = static_cast<int>(kFieldMask);

// Generation 3 with 10 items and item 4 next unpacks to 3, 10 and 4.
uint32_t GenerationOf(uint64_t c) { return static_cast<uint32_t>(c >> (2 * kCountBits)); }
uint32_t CountOf(uint64_t c) { return static_cast<uint32_t>((c >> kCountBits) & kFieldMask); }
uint32_t NextOf(uint64_t c) { return static_cast<uint32_t>(c & kFieldMask); }

// The caller spins this many rounds for the helpers' last items before it
// sleeps: they take tens of microseconds, a sleep and a wake-up about as much.
constexpr int kJoinSpins = 4000;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

StepWorkers::StepWorkers(int threads) : threads(std::clamp(threads, 1, 64)) {}

StepWorkers::~StepWorkers() {
    {
        // Set under the mutex so a helper between testing its condition and falling asleep cannot
        // miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : helpers) t.join();
}

int StepWorkers::Automatic() {
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = CPU_COUNT(&set);
    if (cores <= 0) cores = static_cast<int>(std::thread::hardware_concurrency());
    // Leaves one core free within the limits: 8 cores give 4 threads, 3 give 2, and 1 or an
    // unknown count gives 1.
    return std::clamp(cores - 1, 1, 4);
}

bool StepWorkers::Start() {
    started = true;
    try {
        for (int i = 1; i < threads; ++i) {
            helpers.emplace_back([this] { HelperLoop(); });
            pthread_setname_np(helpers.back().native_handle(), "tumbla-physics");
        }
    } catch (const std::system_error& e) {
        EngineLog::Write(LogSeverity::Warning, std::string("Physics: helper threads could not start (") + e.what() +
                                                   "); stepping on " + std::to_string(helpers.size() + 1) +
                                                   " thread(s)");
    }
    // Counts the helpers that really started plus the caller, so a partial failure just means
    // fewer threads. As started is already set, it is not tried again.
    threads = static_cast<int>(helpers.size()) + 1;
    return threads > 1;
}

void StepWorkers::RunErased(int count, Body fn, void* ctx) {
    if (count <= 0) return;
    if (threads > 1 && !started) Start();
    if (threads < 2 || count < 2 || count > kMaxItems) {
        for (int i = 0; i < count; ++i) fn(ctx, i);
        return;
    }
    uint32_t g;
    {
        std::lock_guard<std::mutex> lock(mutex);
        body = fn;
        context = ctx;
        unfinished.store(count, std::memory_order_relaxed);
        generation = (generation + 1) & kGenerationMask;
        g = generation;
        // Stored last with release order: whoever claims an item from this word also sees the
        // body, context and count written above.
        cursor.store((uint64_t{g} << (2 * kCountBits)) | (uint64_t(count) << kCountBits), std::memory_order_release);
    }
    wake.notify_all();
    Work(g);
    for (int i = 0; i < kJoinSpins && unfinished.load(std::memory_order_acquire) != 0; ++i) Pause();
    if (unfinished.load(std::memory_order_acquire) != 0) {
        std::unique_lock<std::mutex> lock(doneMutex);
        done.wait(lock, [this] { return unfinished.load(std::memory_order_acquire) == 0; });
    }
}

void StepWorkers::Work(uint32_t g) {
    for (;;) {
        uint64_t c = cursor.load(std::memory_order_acquire);
        for (;;) {
            // A helper arriving late from an older batch sees another generation and leaves
            // without claiming. Since next is below count, adding 1 cannot carry into the count
            // field.
            if (GenerationOf(c) != g || NextOf(c) >= CountOf(c)) return;
            if (cursor.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire)) break;
        }
        // The claimed item keeps the run open, so body and context are this
        // run's until it is done.
        body(context, static_cast<int>(NextOf(c)));
        if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Taking the lock stops the notification from falling between the caller's check and
            // its sleep.
            std::lock_guard<std::mutex> lock(doneMutex);
            done.notify_one();
        }
    }
}

void StepWorkers::HelperLoop() {
    std::unique_lock<std::mutex> lock(mutex);
    // A helper that gets here after a batch was published sits that one out; the caller's own Work
    // still finishes it.
    uint32_t seen = generation;
    for (;;) {
        wake.wait(lock, [&] { return stopping || generation != seen; });
        if (stopping) return;
        seen = generation;
        lock.unlock();
        Work(seen);
        lock.lock();
    }
}

}  // namespace tumbla
