#pragma once
// The local server's attribute keys. The numbers are stored in the
// "serverConfig" save file: never renumber, never reuse. Keys without a
// property in ShadowServerData are kept only so their numbers stay taken.

#include <cstdint>

namespace tumbla::ShadowServer {

enum class Attr : int32_t {
    TICKS = 0,
    TOKEN = 1,  // int32: tokens
    SLOTSNUM = 2,
    CURGUIDEID = 3,
    TriggerId = 4,
    TriggerDetailId = 5,
    AccountInfo = 6,
    COIN = 7,  // int32: dollars in hundredths ("chips")
    SCENEDATA = 8,
    FRUIT = 9,            // 38 x int32
    PHYSICAL = 10,        // int32: the server's energy count
    PHYSICAL_COIN = 11,   // int32, 0-40
    PHYSICAL_TIME = 12,   // date-time, reserved (written on first read only)
    PHYSICAL_COUNT_TIME = 13,
    AMAZON_CARD = 14,  // int32: gift cards
    VIBRATE = 15,
    WALL_FREE_COUNT = 16,
    WALL_FREE_TIME = 17,
    SHAKE_FREE_COUNT = 18,
    GET_TOKEN_BY_VIDEO_COUNT = 19,
    GET_TOKEN_BY_VIDEO_TIME = 20,
    GET_TOKEN_NO_VIDEO_COUNT = 21,
    GET_TOKEN_NO_VIDEO_TIME = 22,
    OFFLINE_TIME = 23,
    OFFLINE_TOKEN = 24,
    TOKEN_MUL_QUEUE = 25,
    COIN_MUL_QUEUE = 26,
    CashRule = 27,
    LoginDays = 28,           // property LoginDay
    LatestTime = 29,          // date-time of the last request answered
    SlotTime = 30,            // property RouletteTime (roulette results asked for)
    LoginTime = 31,           // logins, ever
    AmazonCardInScene = 32,   // gift cards lying on the board
    CrazyTime = 33,           // property SlotsTime (slot results drawn)
    EnterCrazyTime = 34,      // property EnterNightTime (nights entered)
    RouletteRecordTime = 35,  // RouletteTime when the first night began; -1 before
};

constexpr int32_t AttrKey(Attr a) {
    return static_cast<int32_t>(a);
}

}  // namespace tumbla::ShadowServer
