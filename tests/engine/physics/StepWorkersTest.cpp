#include "engine/physics/StepWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tumbla {
namespace {

// Runs back to back with item counts of every size: each item of each run
// is called exactly once, by the caller or a helper, and Run returns only
// after the last one. A helper that wakes late for a run that has ended
// must not take an item of the next one.
TEST(StepWorkers, EveryItemOfEveryRunIsCalledExactlyOnceBeforeRunReturns) {
    StepWorkers workers(3);
    std::vector<std::atomic<int>> calls(600);
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    for (int run = 0; run < 3000; ++run) {
        const int count = 1 + (run * 37) % 600;
        for (int i = 0; i < count; ++i) calls[static_cast<size_t>(i)].store(0);
        workers.Run(count, [&](int item) {
            calls[static_cast<size_t>(item)].fetch_add(1);
            if (item % 50 == 0) {
                std::lock_guard<std::mutex> lock(idsMutex);
                ids.insert(std::this_thread::get_id());
            }
        });
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(calls[static_cast<size_t>(i)].load(), 1) << "run " << run << ", item " << i << " of " << count;
    }
    EXPECT_EQ(workers.Threads(), 3);
    EXPECT_GT(ids.size(), 1u) << "the helpers never took an item";
}

TEST(StepWorkers, OneThreadRunsEverythingOnTheCaller) {
    StepWorkers workers(1);
    const std::thread::id caller = std::this_thread::get_id();
    int calls = 0;
    workers.Run(100, [&](int) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ++calls;
    });
    EXPECT_EQ(calls, 100);
    EXPECT_EQ(workers.Threads(), 1);
}

}  // namespace
}  // namespace tumbla
