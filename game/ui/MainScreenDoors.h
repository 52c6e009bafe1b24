#pragma once
// What the main screen and its panels need from parts of the game they do
// not include. Each door's defaults do nothing and answer "no" / 0.
//
// - MainServerDoor: the local server's side of the main screen (energy
//   count mirror, the refill and shake requests, the debug panel's login
//   day). Installed where the local server starts (BoardLaunch).
// - CoinFlyDoor: the reward fly-in layer. Installed by UICoinFlyPanel
//   when it is created, removed when it goes; the panel manager's board
//   door hands credited items to it.

#include <cstdint>
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/Door.h"
#include "game/state/RewardCounts.h"

namespace tumbla {

class GameObject;

class MainServerDoor : public Door<MainServerDoor> {
public:
    using Units = std::vector<TokenCoinNum>;
    // The energy count the player sees, copied into the server's store.
    virtual void SetPhysical(int32_t /*count*/) {}
    // One energy unit of the refill countdown; `answer` runs on success only.
    virtual void RequestRefillUnit(std::function<void(const Units&)> /*answer*/) {}
    // The shake tool's reward; `answer(true)` on an answer with code 0.
    // Never answers by default.
    virtual void RequestShake(std::function<void(bool ok)> /*answer*/) {}
    // The server's login day (debug panel).
    virtual int32_t LoginDay() { return 0; }
    virtual void SetLoginDay(int32_t /*day*/) {}
    // The server's own energy count (debug panel: 40 or 0).
    virtual void SetServerPhysical(int32_t count) { SetPhysical(count); }
};

class CoinFlyDoor : public Door<CoinFlyDoor> {
public:
    // A credited board item (its kind, tier and local x are read from it).
    virtual void ShowFlyIn(GameObject& /*item*/) {}
    // The fly-in part of the "main" dump section (items alive, made, stacked).
    virtual nlohmann::json Dump() { return nullptr; }
};

}  // namespace tumbla
