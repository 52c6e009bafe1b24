// The whole game headless: boot on a seeded local server, hold the pointer
// over the board for two minutes of game time, then pause and check that a
// new process rebuilds the same board from the saved snapshot.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/graphics/Screen.h"
#include "engine/http/HttpClient.h"
#include "engine/input/InputState.h"
#include "devserver/core/EmbeddedBackends.h"
#include "engine/settings/Settings.h"
#include "game/board/CheckWall.h"
#include "game/board/DropType.h"
#include "game/board/DropWiget.h"
#include "game/board/SceneData.h"
#include "game/board/TNGameSystem.h"
#include "game/boot/BoardLaunch.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Set in the environment of the second process: the file with the items
// the first one saw on its board when it paused.
constexpr const char* kExpectEnv = "TUMBLA_BOARD_SCENARIO_EXPECT";
constexpr uint32_t kSeed = 20261224;
constexpr float kDt = 1.0f / 60.0f;
// Over the pin field, clear of the main screen's widgets (screen pixels, origin bottom-left).
constexpr glm::vec2 kHoldAt{270.0f, 620.0f};

struct SeenItem {
    int32_t dropType;
    glm::vec3 pos;
};

std::vector<SeenItem> BoardItems() {
    std::vector<SeenItem> out;
    for (DropWiget* w : TNGameSystem::ItemsOnBoard()) out.push_back({w->dropType, w->OwnerTransform().Position()});
    return out;
}

class BoardScenario : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previousAssets = old;
        setenv("TUMBLA_ASSET_DIR", TUMBLA_TEST_ASSET_DIR, 1);
        setenv("TUMBLA_NETTIME_SITES", "[]", 1);  // the device clock: nothing leaves the machine
        Settings::ResetGlobal();
        Resources::ResetForTests();
        BoardLaunch::ResetForTests();
        Screen::SetSize({540.0f, 960.0f});
        EngineRandom::InitState(kSeed);
        ShadowServer::RandomHelper::SeedForTests(static_cast<int32_t>(kSeed));
    }
    void TearDown() override {
        Input::ResetForTests();
        BoardLaunch::ResetForTests();
        host.reset();
        http.reset();
        if (backends) backends->Stop();
        backends.reset();
        unsetenv("TUMBLA_NETTIME_SITES");
        Settings::ResetGlobal();
        setenv("TUMBLA_ASSET_DIR", previousAssets.c_str(), 1);
        Resources::ResetForTests();
    }
    void Boot() {
        // The stand-in backends on a free loopback port, as the game runs them.
        backends = StartEmbeddedBackends();
        ASSERT_TRUE(backends);
        host = std::make_unique<TestHost>();
        http = std::make_unique<HttpClient>();
        Input::SetSource(&input);
        BoardLaunchDef def;
        def.boot.silenceLogs = false;
        def.boot.installCrashReporter = false;
        ASSERT_TRUE(BoardLaunch::Start(host->GetWorld(), *http, def));
        // A returning player: the login does not wait for the country lookup.
        auto account = UserData::AccountInfo() ? std::make_shared<Account>(*UserData::AccountInfo()) : std::make_shared<Account>();
        account->country = "US";
        UserData::SetAccountInfo(account);
        ASSERT_TRUE(host->StepUntil([] {
            // The scene loads off the frame loop: give it real time too.
            if (BoardLaunch::CurrentPhase() == BoardLaunch::Phase::Ready) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return false;
        }, 6000, kDt))
            << BoardLaunch::PhaseName(BoardLaunch::CurrentPhase());
        host->Step(kDt);  // the scene's start step: the board places or restores its items
        ASSERT_TRUE(TNGameSystem::Instance);
    }

    std::string previousAssets;
    std::unique_ptr<DevServer> backends;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<HttpClient> http;
    InputState input;
};

// Runs this test binary again with `filter`, the same data folder and `env`
// added; returns its exit status and leaves its output in `log`.
int RunChild(const std::string& filter, const std::string& env, const std::filesystem::path& log) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    const std::string cmd =
        fmt::format("{} '{}' --gtest_filter='{}' > '{}' 2>&1", env, std::string(self), filter, log.string());
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(BoardScenario, TwoMinutesOfHoldingDropConvertCreditAndSurviveARestart) {
    test::TempDir data;
    test::LogCapture logs;
    // A plain-text answer ("data":"ok") is read on the envelope's whole-body
    // retry, which logs the first try.
    logs.Expect("DeserializeJsonError 1: ");
    Boot();
    TNGameSystem& board = *TNGameSystem::Instance;

    UserData::PhysicalAdd(0, 1000);  // more than two minutes of drops; above 40 no refill runs
    const int32_t energyBefore = UserData::PhysicalCount();
    const int32_t tokensBefore = UserData::Token();
    input.BeginFrame();
    input.OnPointerDown(kMousePointerId, kHoldAt);
    host->StepFor(120.0, kDt);
    input.BeginFrame();
    input.OnPointerUp(kMousePointerId, kHoldAt);
    host->StepFor(3.0, kDt);

    // One drop every 0.3 s while held, each paid with one unit of energy.
    EXPECT_GE(board.dropCount, 370);
    EXPECT_LE(board.dropCount, 401);
    EXPECT_EQ(energyBefore - UserData::PhysicalCount(), board.dropCount);

    std::printf("[ scenario ] drops %lld, energy %d -> %d, tokens %d -> %d (server %d), items on the board %zu\n",
                static_cast<long long>(board.dropCount), energyBefore, UserData::PhysicalCount(), tokensBefore,
                UserData::Token(), ShadowServerData::Token(), BoardItems().size());

    // Collectors turned tokens into higher tiers: their pools exist.
    int higherTiers = 0;
    for (int tier = 1; tier <= 6; ++tier) {
        higherTiers += static_cast<int>(ObjectPoolManager::Instance().AvailableCount(fmt::format("Token{}", tier)));
        higherTiers += static_cast<int>(ObjectPoolManager::Instance().AvailableCount(fmt::format("Coin{}", tier)));
    }
    for (const SeenItem& item : BoardItems())
        higherTiers += (item.dropType > TOKEN0 && item.dropType <= TOKEN6) || (item.dropType > COIN0 && item.dropType <= COIN6);
    EXPECT_GT(higherTiers, 0) << "no collector conversion in two minutes";

    // Items went over the edge and were credited; the server holds the same balance.
    EXPECT_GT(UserData::Token(), tokensBefore);
    EXPECT_EQ(ShadowServerData::Token(), UserData::Token());

    // The lost-item sweep is a safety net: nothing left the cabinet.
    int swept = 0;
    for (const std::string& line : logs.Lines()) swept += line.find("left the machine") != std::string::npos;
    EXPECT_EQ(swept, 0) << "items were thrown out of the cabinet";

    // Nothing fell out of the machine without being recycled: every item
    // still handed out lies on or in the machine.
    const std::vector<SeenItem> items = BoardItems();
    ASSERT_FALSE(items.empty());
    for (const SeenItem& item : items) {
        EXPECT_GT(item.pos.y, -80.0f) << "kind " << item.dropType << " fell past every wall";
        EXPECT_LT(std::abs(item.pos.x), 80.0f) << "kind " << item.dropType;
    }

    // Pause: the snapshot and the player file are written. A new process
    // must find the same board.
    // The pause is applied at the start of the next frame, before its physics step:
    // the board as it stands now is what gets saved.
    nlohmann::json expected = {{"items", nlohmann::json::array()}, {"collectors", nlohmann::json::array()}};
    for (const SeenItem& item : items) expected["items"].push_back({item.dropType, item.pos.x, item.pos.y, item.pos.z});
    for (CheckWall* w : board.Collectors()) expected["collectors"].push_back({w->isLightOn, w->exIdx});
    host->Host().RequestPause(true);
    host->Step(kDt);
    ASSERT_EQ(SceneData::Load().wigetDatas.size(), items.size());
    const std::filesystem::path expectFile = data.Path() / "expected-board.json";
    std::ofstream(expectFile) << expected.dump();

    const std::filesystem::path childLog = data.Path() / "child.log";
    const int status = RunChild("BoardScenario.ASecondProcessRestoresThePausedBoard",
                                fmt::format("{}='{}'", kExpectEnv, expectFile.string()), childLog);
    std::ifstream in(childLog);
    const std::string childOutput((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << childOutput;
    EXPECT_NE(childOutput.find("[  PASSED  ] 1 test"), std::string::npos) << childOutput;
}

// The second half of the scenario, run only as a child of the test above.
TEST_F(BoardScenario, ASecondProcessRestoresThePausedBoard) {
    const char* expectPath = std::getenv(kExpectEnv);
    if (!expectPath) GTEST_SKIP() << "runs as the second process of the board scenario";
    test::LogCapture logs;
    // A plain-text answer ("data":"ok") is read on the envelope's whole-body
    // retry, which logs the first try.
    logs.Expect("DeserializeJsonError 1: ");
    nlohmann::json file;
    std::ifstream(expectPath) >> file;
    const nlohmann::json& expected = file.at("items");
    Boot();
    // The collectors' lights and tiers come back too.
    const std::vector<CheckWall*> walls = TNGameSystem::Instance->Collectors();
    ASSERT_EQ(walls.size(), file.at("collectors").size());
    for (size_t i = 0; i < walls.size(); ++i) {
        EXPECT_EQ(walls[i]->isLightOn, file["collectors"][i][0].get<bool>()) << "collector " << i;
        EXPECT_EQ(walls[i]->exIdx, file["collectors"][i][1].get<int32_t>()) << "collector " << i;
    }
    // Restored items wait under the switched-off pool root for 0.2 s: they
    // stand exactly where the snapshot put them.
    EXPECT_FALSE(ObjectPoolManager::PoolRootObject()->ActiveSelf());
    std::vector<SeenItem> restored = BoardItems();
    ASSERT_EQ(restored.size(), expected.size());
    std::vector<bool> used(restored.size(), false);
    for (const auto& e : expected) {
        const int32_t kind = e[0].get<int32_t>();
        const glm::vec3 pos{e[1].get<float>(), e[2].get<float>(), e[3].get<float>()};
        bool found = false;
        for (size_t i = 0; i < restored.size() && !found; ++i) {
            if (used[i] || restored[i].dropType != kind || glm::distance(restored[i].pos, pos) > 0.01f) continue;
            used[i] = found = true;
        }
        float nearest = 1e9f;
        for (const SeenItem& r : restored)
            if (r.dropType == kind) nearest = std::min(nearest, glm::distance(r.pos, pos));
        EXPECT_TRUE(found) << "kind " << kind << " at " << pos.x << ", " << pos.y << ", " << pos.z
                           << "; the nearest of its kind is " << nearest << " away";
    }
}

}  // namespace
}  // namespace tumbla
