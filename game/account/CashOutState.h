#pragma once
// What the cash-out screens leave behind for the rest of the game and for
// the `cash` dump: the balances a successful cash-out answers with, the
// code of the last cash-out answer and the rows of the last history shown.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/net/ServerRecords.h"

namespace tumbla {

class World;

struct CashHistoryRow {
    std::string email, time, cash, status;
};

class CashOutState {
public:
    // The balances of a successful cash-out answer into the player state
    // (dollars = chips x 0.01, tokens, cards; each setter mirrors the local
    // server's copy), then UPDATEHBCASH, UPDATE_AMAZON_CARD and UPDATECOIN.
    static void ApplyBalance(const Balance& balance);

    static void NoteAnswer(int32_t code);
    static std::optional<int32_t> LastAnswerCode();
    static void NoteVerifyAnswer(int32_t code);
    static std::optional<int32_t> LastVerifyCode();
    static void NoteHistory(std::vector<CashHistoryRow> rows);
    static const std::vector<CashHistoryRow>& History();

    // The `cash` dump section: the wizard's step, the phone step's send
    // button, the last answers and the history rows.
    static nlohmann::json Dump(World& world);

    static void ResetForTests();
};

}  // namespace tumbla
