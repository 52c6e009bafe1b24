#pragma once
// Shared pieces of the board tests: a fixture that resets every static the
// board touches, serves tiny item templates from a scratch asset folder,
// ticks the timer manager each frame and records what the board asks of the
// rest of the game (panels, sounds, scene-state calls) through its doors.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/AppHost.h"
#include "engine/input/InputState.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropType.h"
#include "game/state/ServerSeams.h"
#include "support/TestSupport.h"

namespace tumbla {
class CheckWall;
class ItemCreatArea;
class TNGameSystem;
}  // namespace tumbla

namespace tumbla::test {

// Worth of a template's item: tokens by tier, coins in dollars.
float TokenScore(int tier);
float CoinScore(int tier);

struct RecordingServer : IServerMirror {
    int32_t token = 0, chips = 0, cards = 0;
    std::vector<int32_t> fruitAdds;
    void SetToken(int32_t v) override { token = v; }
    void SetCoinChips(int32_t v) override { chips = v; }
    void SetAmazonCard(int32_t v) override { cards = v; }
    void AddFruit(int32_t k) override { fruitAdds.push_back(k); }
};

// Answers every queue request with the same tier ids (1-based).
struct FixedQueue : IRewardQueueSource {
    std::vector<int32_t> tokenIds{4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    std::vector<int32_t> coinIds{2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    TokenChipQueueAnswer GetTokenChipQueue(int32_t type) override { return {0, type == 1 ? tokenIds : coinIds}; }
};

// What the board asked for through its doors.
struct HookLog {
    std::vector<std::string> panels, sounds;
    int checkLights = 0, collected = 0, slotTimes = 0, cardsInScene = 0;
    int offlineRequests = 0, portraits = 0;
    bool carBlinking = false;
    std::vector<int32_t> nightAdds;
    struct StateChange {
        int32_t state, countTime;
        bool restoring;
    };
    std::vector<StateChange> stateChanges;
    int Count(const std::string& sound) const;
};

// Knobs the tests turn; the doors read them.
struct HookState {
    bool overUi = false, offerwall = false, freeTime = false, balloon = false, limited = false;
    bool roulette = false, noBaffle = false;
    int32_t sceneState = 0, luckyPower = 0;
    int32_t offlineTokens = 0;  // the answer to an offline-reward request
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The factory alone ("Factory"), with the drop line from (-10, 20, 0) to (10, 20, 0).
    ItemCreatArea& MakeFactory();
    // The controller ("Board") with `collectors` collectors; fields can be
    // changed before the first Step.
    TNGameSystem& MakeBoard(int collectors = 5);
    // A collector trigger of tier `tier` at `pos` (5 x 1 x 5 box).
    CheckWall& MakeCollector(int index, int tier, glm::vec3 pos);
    // A flat static box with a wall component of `wallType` (CheckWall) or a removal wall.
    GameObject& MakeWall(const std::string& name, int wallType, glm::vec3 pos, glm::vec3 size);
    GameObject& MakeRemovalWall(glm::vec3 pos, glm::vec3 size);
    // Every active board item (objects with a DropWiget) under the pool root.
    std::vector<GameObject*> ItemsOnBoard();
    int CountOnBoard(int32_t dropType);
    void Step(int frames = 1) { host->StepFrames(frames); }
    void StepFor(double seconds) { host->StepFor(seconds); }
    // A new run of the game on the same data folder: the world and every
    // static go, the player store is opened again from its file.
    void Restart();
    void HoldPointer(glm::vec2 at);
    void ReleasePointer();

    TempDir assets;  // before `data`: the last TempDir made owns TUMBLA_DATA_DIR
    TempDir data;
    LogCapture logs;
    std::string previousAssets;
    std::unique_ptr<TestHost> host;
    InputState input;
    std::shared_ptr<RecordingServer> server = std::make_shared<RecordingServer>();
    std::shared_ptr<FixedQueue> queue = std::make_shared<FixedQueue>();
    HookLog hooks;
    HookState knobs;
    std::vector<CheckWall*> collectors;

private:
    void WriteTemplates();
    void InstallDoors();
};

}  // namespace tumbla::test
