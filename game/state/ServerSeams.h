#pragma once
// What the player state needs from parts of the game that are built
// elsewhere. Each seam has a do-nothing default so the state works alone
// (tests, tools); the owners install the real ones at start-up.
//
// - IServerMirror: the local game server's store. The balance setters copy
//   every new balance into it in the same call, so the server's draws and
//   limits see what the player has. Implemented by the local server store.
// - IRewardQueueSource: the local server's "GetTokenChipQueue" request,
//   answered before it returns. Implemented by the local server facade.
// - UserDataDoor: presentation and board state read or triggered by the
//   economy rules (the roulette's free time) and UserDataSoundDoor (the gain sound);
//   doors (Get/Install/Reset) whose defaults do nothing and answer "no".

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Door.h"
#include "game/state/AttrValue.h"

namespace tumbla {

class IServerMirror {
public:
    virtual ~IServerMirror() = default;
    virtual void SetToken(int32_t /*tokens*/) {}
    virtual void SetCoinChips(int32_t /*chips: dollars in hundredths*/) {}
    virtual void SetAmazonCard(int32_t /*cards*/) {}
    // The same array object the player store holds (shared, like the original store).
    virtual void SetFruit(const IntArray& /*fruit*/) {}
    virtual void AddFruit(int32_t /*kind*/) {}
    virtual void SetGetTokenByVideoCount(int32_t /*count*/) {}
    virtual void SetGetTokenNoVideoCount(int32_t /*count*/) {}
};

struct TokenChipQueueAnswer {
    int32_t code = -1;         // 0 = success
    std::vector<int32_t> ids;  // tier ids, 1-based
};

class IRewardQueueSource {
public:
    virtual ~IRewardQueueSource() = default;
    // `type` 1 = token queue, 2 = coin queue.
    virtual TokenChipQueueAnswer GetTokenChipQueue(int32_t /*type*/) { return {}; }
};

// Installed by the lucky roulette (its free time).
class UserDataDoor : public Door<UserDataDoor> {
public:
    // Energy spending asks whether the lucky roulette's free time runs (drops cost nothing).
    virtual bool IsFreeTimeRunning() { return false; }
};

// Installed by the sound manager.
class UserDataSoundDoor : public Door<UserDataSoundDoor> {
public:
    // The saved-coin jar grew: a one-shot sound clip by resource path.
    virtual void PlaySound(const std::string& /*path*/) {}
};

}  // namespace tumbla
