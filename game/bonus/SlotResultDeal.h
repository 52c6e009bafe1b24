#pragma once
// Applies one slot-machine outcome to the board:
//   Golden777   full push, then the tower GetTowerIndex chooses
//   Tokens150   baffles down, token shower (looped sound 3 s, big-win banner), baffles up
//   Coins100    coins in play = 50 (collectors offer coin tiers), then as Tokens150 with coins
//   AmazonCard  one gift card on the table
//   Purple777   pin row down, shower (coin counts add to the coins in play), pins up
//   Green777, NONE   nothing
// A win plays the award sound, clears the main screen's slots-again flag and
// shows the firework; a no-win with no spins left sends SLOTSAGAIN.
// onCompletion runs once, when the board effect has ended. Main thread.

#include <cstdint>
#include <functional>

#include "engine/base/Door.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

class SlotResultDeal {
public:
    static constexpr float kLoopSoundSeconds = 3.0f;
    static constexpr int32_t kCoinsInScene = 50;
    static constexpr int32_t kRandomTowers = 5;  // towers 0-4 when no count matches

    // The one dealer of the game.
    static SlotResultDeal& Instance();

    void SetSlotRewardType(const SlotsResult& result, std::function<void()> onUpdate,
                           std::function<void()> onCompletion);

    // The tower a golden win builds: by the first token count (144, 90, 180,
    // 214 -> 0-3), else by the first coin count (112, 60, 102, 72 -> 4-7),
    // else a random one of 0-4.
    static int32_t GetTowerIndex(const SlotsResult& result);

private:
    void Shower(const SlotsResult& result, std::function<void()> onUpdate, std::function<void()> onEnd);
};

}  // namespace tumbla
