// A process killed at any moment of a save never leaves an unreadable store.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "StateTestSupport.h"
#include "game/state/AttributeFile.h"

namespace tumbla {
namespace {

// A store big enough that a save takes a while, so kills land mid-write.
AttrDic Generation(int32_t n) {
    AttrDic d;
    d[1] = n;
    d[11] = std::make_shared<OpaqueRecord>(
        OpaqueRecord{"SceneData", std::string(64 * 1024, static_cast<char>(n))});
    return d;
}

using SaveCrashTest = test::StateTest;

// Files in the folder other than the store and its backup: what a write
// killed half-way left behind. Removed, and counted as proof that the kills
// land inside saves.
int RemoveLeftovers(const std::filesystem::path& folder) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name == "config" || name == "config.bak") continue;
        std::filesystem::remove(e.path());
        ++n;
    }
    return n;
}

TEST_F(SaveCrashTest, KillingASaverAtRandomMomentsAlwaysLeavesALoadableStore) {
    const std::string path = dir.DataPath() + "config";
    std::mt19937 rng(20261223);
    int32_t lastSeen = -1;
    int killedMidWrite = 0;
    constexpr int kRounds = 120;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            AttributeFile file(path);
            (void)file.Load();
            for (int32_t n = round * 100000;; ++n) (void)file.Save(Generation(n));
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(200, 20000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        killedMidWrite += RemoveLeftovers(dir.Path()) > 0 ? 1 : 0;

        AttributeFile file(path);
        const StoreLoadResult r = file.Load();
        // Once one save has finished there is always a whole store to load.
        if (lastSeen >= 0) {
            ASSERT_EQ(r.status, StoreLoadStatus::Loaded) << "round " << round;
        } else {
            ASSERT_TRUE(r.status == StoreLoadStatus::Loaded || r.status == StoreLoadStatus::NewStore)
                << "round " << round;
        }
        if (r.status == StoreLoadStatus::Loaded) {
            const int32_t n = std::get<int32_t>(r.dic.at(1));
            const auto& scene = std::get<std::shared_ptr<OpaqueRecord>>(r.dic.at(11));
            ASSERT_EQ(scene->bytes, std::string(64 * 1024, static_cast<char>(n))) << "mixed generations";
            ASSERT_GE(n, lastSeen);
            lastSeen = n;
        }
        // The previous generation, when there is one, is whole too.
        if (std::filesystem::exists(file.BackupPath())) {
            ASSERT_TRUE(AttributeFile::DecodeFile(*AtomicFile::Read(file.BackupPath())).has_value());
        }
    }
    EXPECT_GE(lastSeen, 0) << "no save finished in " << kRounds << " rounds";
    // About half land inside one on a disk, about a tenth on tmpfs (no fsync cost).
    EXPECT_GT(killedMidWrite, 0) << "no kill landed inside a save: the test proved nothing";
    RecordProperty("killedMidWrite", killedMidWrite);
}

}  // namespace
}  // namespace tumbla
