#pragma once
// The player store's two seams into the local server (see
// game/state/ServerSeams.h), installed by ShadowServerManager::InstallPlayerSeams.
//
// ServerMirror copies every new player balance into ShadowServerData. Two
// deliberate differences from a plain copy:
// - dollars: the chips are the player's dollars x 100 rounded to the nearest
//   hundredth (the player keeps single-precision dollars, and truncating
//   would drop a chip for about a fifth of all amounts);
// - fruit: the server keeps its own copy of the array, so that AddFruit,
//   which both stores count, is not counted twice in one shared array.

#include "game/state/ServerSeams.h"

namespace tumbla::ShadowServer {

class ServerMirror : public IServerMirror {
public:
    void SetToken(int32_t tokens) override;
    void SetCoinChips(int32_t chips) override;
    void SetAmazonCard(int32_t cards) override;
    void SetFruit(const IntArray& fruit) override;
    void AddFruit(int32_t kind) override;
    void SetGetTokenByVideoCount(int32_t count) override;
    void SetGetTokenNoVideoCount(int32_t count) override;
};

// The reward queues' refills: the local GetTokenChipQueue, answered at once.
class ServerRewardQueue : public IRewardQueueSource {
public:
    TokenChipQueueAnswer GetTokenChipQueue(int32_t type) override;
};

}  // namespace tumbla::ShadowServer
