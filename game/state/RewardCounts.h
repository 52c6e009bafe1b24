#pragma once
// Small count records exchanged with the local server: a number of items of
// one worth or kind. Plain values.

#include <cstdint>

namespace tumbla {

struct TokenCoinNum {
    int32_t coins = 0;  // token worth, one of ConstStr::TokenWorth
    int32_t num = 0;
};

struct ChipCoinNum {
    int32_t chips = 0;  // coin worth
    int32_t num = 0;
};

struct FruitNum {
    int32_t type = 0;  // fruit kind + 1
    int32_t num = 0;
};

}  // namespace tumbla
