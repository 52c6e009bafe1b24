#pragma once
// Shared pieces of the player-state tests: a fixture that resets every
// static facade around each test, a recording server mirror, and a store
// holding one value of every kind.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/state/AttrValue.h"
#include "game/state/ServerSeams.h"
#include "support/TestSupport.h"

namespace tumbla::test {

struct RecordingMirror : IServerMirror {
    std::vector<int32_t> tokens, chips, cards, videoCounts, noVideoCounts, fruitAdds;
    IntArray fruit;
    void SetToken(int32_t v) override { tokens.push_back(v); }
    void SetCoinChips(int32_t v) override { chips.push_back(v); }
    void SetAmazonCard(int32_t v) override { cards.push_back(v); }
    void SetFruit(const IntArray& f) override { fruit = f; }
    void AddFruit(int32_t k) override { fruitAdds.push_back(k); }
    void SetGetTokenByVideoCount(int32_t v) override { videoCounts.push_back(v); }
    void SetGetTokenNoVideoCount(int32_t v) override { noVideoCounts.push_back(v); }
};

// Resets UserData, ConfigSystem, timers, events, clock and random around each test.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    LogCapture logs;
    std::shared_ptr<RecordingMirror> mirror = std::make_shared<RecordingMirror>();
};

// One value of every kind, including nothing, empty containers and records.
AttrDic EveryKindStore();

}  // namespace tumbla::test
