#pragma once
// The player attribute keys (ConstStr.Attr). The numbers are stored in the
// save file: never renumber, never reuse; reserved keys keep their number.

#include <cstdint>

namespace tumbla {

enum class Attr : int32_t {
    TICKS = 0,  // int64: UTC seconds since the start of year 1, written at every launch
    TOKEN = 1,
    SLOTSNUM = 2,
    ROULETTENUM = 3,
    REWARDNUM = 4,   // reserved
    REWARDTYPE = 5,  // reserved
    CURGUIDEID = 6,
    TriggerId = 7,
    TriggerDetailId = 8,
    AccountInfo = 9,
    COIN = 10,
    SCENEDATA = 11,
    FRUIT = 12,
    PHYSICAL = 13,
    PHYSICAL_COIN = 14,
    PHYSICAL_TIME = 15,
    PHYSICAL_COUNT_TIME = 16,
    AMAZON_CARD = 17,
    VIBRATE = 18,
    WALL_FREE_COUNT = 19,
    WALL_FREE_TIME = 20,
    SHAKE_FREE_COUNT = 21,
    GET_TOKEN_BY_VIDEO_COUNT = 22,
    GET_TOKEN_BY_VIDEO_TIME = 23,
    GET_TOKEN_NO_VIDEO_COUNT = 24,
    GET_TOKEN_NO_VIDEO_TIME = 25,
    OFFLINE_TIME = 26,   // reserved
    OFFLINE_TOKEN = 27,  // reserved
    CashRule = 28,       // reserved
    COIN_MUL_QUEUE = 29,
    TOKEN_MUL_QUEUE = 30,
    SAVEDCOINNUM = 31,
    LUCKYENERGYDATA = 32,
    TimeInfo = 33,
    CounterInfo = 34,
    TOKENID = 35,
    BUYPHYSICAL = 36,
    TOKENBUY = 37,
    NOBAFFLE_FREE_COUNT = 38,
    VersionInfo = 39,
    CashOutRule = 40,
};

constexpr int32_t AttrKey(Attr a) {
    return static_cast<int32_t>(a);
}

}  // namespace tumbla
