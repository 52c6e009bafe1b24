// The whole game headless, its physics stepped on helper threads: the same
// seeded board, held for the same time, must end with every item in the
// same pose to the bit as on one thread, and as in a second threaded run.
// Each run is a fresh process (this binary again, as a child) with its
// thread count from the TUMBLA_PHYSICS_THREADS setting override.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "devserver/core/EmbeddedBackends.h"
#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/graphics/Screen.h"
#include "engine/http/HttpClient.h"
#include "engine/input/InputState.h"
#include "engine/physics/ScenePhysics.h"
#include "engine/settings/Settings.h"
#include "game/board/DropWiget.h"
#include "game/board/TNGameSystem.h"
#include "game/boot/BoardLaunch.h"
#include "game/localserver/RandomHelper.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Set for the child: where it writes the poses it ends with.
constexpr const char* kPosesEnv = "TUMBLA_BOARD_THREADS_POSES";
// Feeds both random sources the child seeds, the engine's and the local server's. If either
// started elsewhere, runs could part for reasons that have nothing to do with threads.
constexpr uint32_t kSeed = 20261226;
constexpr float kDt = 1.0f / 60.0f;
constexpr glm::vec2 kHoldAt{270.0f, 620.0f};

// The text in `env` goes in front of the command as shell assignments, so it reaches the child
// alone and leaves this process as it was. Both output streams land in `log`. The result is the
// exit code, or -1 when the binary's own path can't be read or the command did not end by a normal
// exit.
int RunChild(const std::string& env, const std::filesystem::path& log) {
    char self[4096];
    // readlink adds no terminator, so one byte of the buffer is kept back for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    // The filter spells out the child test's full name; renaming that test means changing it here
    // too.
    const std::string cmd = fmt::format("{} '{}' --gtest_filter='BoardThreads.ChildHoldsTheBoardAndWritesEveryPose' > '{}' 2>&1",
                                        env, std::string(self), log.string());
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that can't be opened reads as an empty string, so a child that wrote no poses shows up in
// the size check or the comparisons of the caller.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BoardThreads, ThreadedRunsEndWithEveryItemInTheOneThreadPose) {
    test::TempDir dir;
    auto run = [&](int threads, const std::string& name) {
        // Each run starts from its own fresh data folder: a first start.
        const std::filesystem::path data = dir.Path() / name;
        std::filesystem::create_directories(data);
        const std::filesystem::path poses = dir.Path() / (name + ".poses");
        const std::filesystem::path log = dir.Path() / (name + ".log");
        const int status = RunChild(fmt::format("TUMBLA_DATA_DIR='{}' TUMBLA_PHYSICS_THREADS={} {}='{}'", data.string(),
                                                threads, kPosesEnv, poses.string()),
                                    log);
        const std::string output = ReadAll(log);
        EXPECT_EQ(status, 0) << output;
        // Exit code 0 is not enough: gtest also returns it when the filter matches nothing or the
        // test is skipped. This text needs one test to have really passed.
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        return ReadAll(poses);
    };
    const std::string one = run(1, "one");
    // The limit is 40 x 7 x 4 = 1120 bytes. The child writes eight floats, 32 bytes, per item, so
    // at least 36 items are needed. The assert comes before the comparisons because two empty
    // files would count as equal.
    ASSERT_GT(one.size(), 40u * 7 * sizeof(float)) << "too few items on the board to tell anything";
    // Comparing the raw bytes is what makes this equal to the bit. EXPECT_TRUE on the result keeps
    // binary data out of a failure message.
    EXPECT_TRUE(run(3, "three") == one) << "three threads moved the board differently";
    EXPECT_TRUE(run(3, "three-again") == one) << "a second three-thread run differs";
}

// Runs only as a child of the test above.
TEST(BoardThreads, ChildHoldsTheBoardAndWritesEveryPose) {
    const char* posesPath = std::getenv(kPosesEnv);
    // In an ordinary run of the whole binary the variable is unset and the test skips itself.
    if (!posesPath) GTEST_SKIP() << "runs as a child of BoardThreads.ThreadedRunsEndWithEveryItemInTheOneThreadPose";
    setenv("TUMBLA_ASSET_DIR", TUMBLA_TEST_ASSET_DIR, 1);
    setenv("TUMBLA_NETTIME_SITES", "[]", 1);  // the device clock: nothing leaves the machine
    Settings::ResetGlobal();
    Resources::ResetForTests();
    BoardLaunch::ResetForTests();
    Screen::SetSize({540.0f, 960.0f});
    EngineRandom::InitState(kSeed);
    ShadowServer::RandomHelper::SeedForTests(static_cast<int32_t>(kSeed));
    test::LogCapture logs;
    logs.Expect("DeserializeJsonError 1: ");

    std::unique_ptr<DevServer> backends = StartEmbeddedBackends();
    ASSERT_TRUE(backends);
    TestHost host;
    HttpClient http;
    InputState input;
    Input::SetSource(&input);
    BoardLaunchDef def;
    def.boot.silenceLogs = false;
    def.boot.installCrashReporter = false;
    ASSERT_TRUE(BoardLaunch::Start(host.GetWorld(), http, def));
    // Changes a copy of the current account, or a new one when there is none, and sets that as a
    // whole.
    auto account = UserData::AccountInfo() ? std::make_shared<Account>(*UserData::AccountInfo()) : std::make_shared<Account>();
    account->country = "US";
    UserData::SetAccountInfo(account);
    // Every try that is not Ready yet sleeps a real millisecond, which gives the embedded backends
    // time to answer while game time runs on. The limit of 6000 frames is 100 s of game time.
    ASSERT_TRUE(host.StepUntil([] {
        if (BoardLaunch::CurrentPhase() == BoardLaunch::Phase::Ready) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    }, 6000, kDt)) << BoardLaunch::PhaseName(BoardLaunch::CurrentPhase());
    host.Step(kDt);
    ASSERT_TRUE(TNGameSystem::Instance);
    const int wanted = Settings::Global().GetInt("physics.threads", 0);
    // Proves that the setting override arrived. Without this check a "three thread" run could
    // quietly use one thread and still match.
    EXPECT_EQ(ScenePhysics::Of(host.GetWorld()).Bodies().Threads(), wanted);

    // Enough energy for the whole hold: at one drop every 0.3 s, 25 s make about 84 drops, each
    // costing one.
    UserData::PhysicalAdd(0, 200);
    input.BeginFrame();
    input.OnPointerDown(kMousePointerId, kHoldAt);
    host.StepFor(25.0, kDt);
    input.BeginFrame();
    input.OnPointerUp(kMousePointerId, kHoldAt);
    host.StepFor(2.0, kDt);

    // Eight floats per item: drop type, position, rotation. Items go in the order ItemsOnBoard
    // gives them, so a changed order fails the comparison just as a changed pose does.
    std::vector<float> poses;
    for (DropWiget* w : TNGameSystem::ItemsOnBoard()) {
        const glm::vec3 p = w->OwnerTransform().Position();
        const glm::quat q = w->OwnerTransform().Rotation();
        poses.insert(poses.end(), {static_cast<float>(w->dropType), p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the process exits and the parent reads it.
    std::ofstream(posesPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(poses.data()), static_cast<std::streamsize>(poses.size() * sizeof(float)));
    std::printf("[ threads ] %d threads, %zu items\n", wanted, poses.size() / 8);

    // Input was given a pointer to the local `input`, so it is reset while that object still
    // lives.
    Input::ResetForTests();
    BoardLaunch::ResetForTests();
    backends->Stop();
}

}  // namespace
}  // namespace tumbla
