/*
 * Passes the player store's balance changes on to ShadowServerData and answers the reward queues'
 * refill requests from ShadowServerManager. Token, dollar and card writes are each followed by
 * ServerAudit::AfterBalanceWrite, which compares both sides and so has to run after the store
 * call. Fruit and the two token counts go through without that check.
 */
#include "game/localserver/ServerMirror.h"

#include <cstdlib>
#include <memory>

#include "game/localserver/ServerAudit.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/localserver/ShadowServerData.h"

namespace tumbla::ShadowServer {

void ServerMirror::SetToken(int32_t tokens) {
    ShadowServerData::SetToken(tokens);
    ServerAudit::AfterBalanceWrite();
}

void ServerMirror::SetCoinChips(int32_t chips) {
    // The player store has already taken the new dollars when it calls here;
    // round them instead of using its truncated chips (at most one apart).
    const int32_t rounded = ShadowServerManager::PlayerChips();
    // The rounded value wins only when it is close: chips 1998 with rounded 1999 stores 1999, but
    // chips 500 with rounded 1999 stores 500.
    ShadowServerData::SetCoin(std::abs(rounded - chips) <= 1 ? rounded : chips);
    ServerAudit::AfterBalanceWrite();
}

void ServerMirror::SetAmazonCard(int32_t cards) {
    ShadowServerData::SetAmazonCard(cards);
    ServerAudit::AfterBalanceWrite();
}

void ServerMirror::SetFruit(const IntArray& fruit) {
    ShadowServerData::SetFruit(fruit ? std::make_shared<std::vector<int32_t>>(*fruit) : nullptr);
}

void ServerMirror::AddFruit(int32_t kind) {
    const IntArray fruit = ShadowServerData::Fruit();
    // Kinds count from 0 here. The increment lands in the store's own array, so no SetFruit call
    // follows.
    if (kind < 0 || kind >= static_cast<int32_t>(fruit->size())) return;
    (*fruit)[static_cast<size_t>(kind)] += 1;
}

void ServerMirror::SetGetTokenByVideoCount(int32_t count) {
    ShadowServerData::SetGetTokenByVideoCount(count);
}

void ServerMirror::SetGetTokenNoVideoCount(int32_t count) {
    ShadowServerData::SetGetTokenNoVideoCount(count);
}

TokenChipQueueAnswer ServerRewardQueue::GetTokenChipQueue(int32_t type) {
    TokenChipQueueAnswer answer;
    // The callback writes to a local by reference, so it must run before this call returns.
    ShadowServerManager::GetTokenChipQueue(type, [&answer](const ResponseData<TokenChipQueueResult>& r) {
        answer.code = r.code;
        if (r.data) {
            const auto& ids = r.data->tokencoin_factor_ids ? r.data->tokencoin_factor_ids : r.data->chipcoin_factor_ids;
            if (ids) answer.ids = *ids;
        }
    });
    return answer;
}

}  // namespace tumbla::ShadowServer
