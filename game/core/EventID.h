/*
 * Defines the integer keys under which EventCenter files its handler chains. Raiser and listener
 * meet through the number alone, so both sides have to use the same constant, and two constants
 * with one value would share a chain. The ids are plain `int32_t` values, which lets them be
 * passed to EventCenter without a cast.
 */
#pragma once
// Global event identifiers dispatched by EventCenter. The numbers are part of
// the game's vocabulary: reserved ones (no raiser, no listener) keep their
// number, and 30 is deliberately left unassigned.

#include <cstdint>

namespace tumbla {

// Holds static constants and no data, so it is used as a scope and needs no instance. The compiler
// does not reject duplicate values here; uniqueness has to be kept by hand.
struct EventID {
    // Raised by GameManager::Tick without content, so its handlers receive an empty payload.
    static constexpr int32_t TICKS = 0;
    static constexpr int32_t UPDATECOIN = 1;
    static constexpr int32_t WATCHAD_SUCCESS = 2;
    static constexpr int32_t WATCHAD_FAIL = 3;
    static constexpr int32_t WATCHAD_BACK = 4;
    static constexpr int32_t GUIDENODEMOVE = 5;
    static constexpr int32_t LuckyEnergyChanged = 6;
    static constexpr int32_t WATCHAD_TimeOut = 7;
    static constexpr int32_t UPDATESUPERCASH = 8;
    static constexpr int32_t ROLETTE_FREE = 9;
    static constexpr int32_t ITEM_CHANGED = 10;
    static constexpr int32_t ROLETTE_AD_TIMES = 11;
    static constexpr int32_t GET_NEW_ITEM = 12;
    static constexpr int32_t SKILL_POINT_NUM = 13;
    static constexpr int32_t SKILL_LEVEL = 14;
    static constexpr int32_t SET_BAR = 15;
    static constexpr int32_t SKILL_LOCK = 16;
    static constexpr int32_t FULLBAR_ADDCASH = 17;
    static constexpr int32_t TASK_STATE = 18;
    static constexpr int32_t PARK_CHANGE = 19;
    static constexpr int32_t UPDATEHBCASH = 20;
    static constexpr int32_t FACEBOOKLOGIN = 21;
    static constexpr int32_t ON_ADD_SLOTS_NUM = 22;
    static constexpr int32_t SHAKE = 23;
    static constexpr int32_t UPDATEFRUIT = 24;
    static constexpr int32_t UPDATE_PHYSICAL = 25;
    static constexpr int32_t NOTIFY_PUSHALL = 26;
    static constexpr int32_t UPDATE_AMAZON_CARD = 27;
    static constexpr int32_t ON_ADD_SLOTS_REWARD_NUM = 28;
    static constexpr int32_t WALL_FREE_COUNT = 29;
    // 30 is not assigned.
    static constexpr int32_t SHAKE_FREE_COUNT = 31;
    static constexpr int32_t GET_TOKEN_BY_VIDEO_COUNT = 32;
    static constexpr int32_t GET_TOKEN_NO_VIDEO_COUNT = 33;
    static constexpr int32_t GAME_COMPLETE = 34;
    static constexpr int32_t RewardToken = 35;
    static constexpr int32_t RewardDollar = 36;
    static constexpr int32_t ON_ADD_ROULETTE_NUM = 37;
    static constexpr int32_t ON_SAVEDCOIN = 38;
    static constexpr int32_t NOBAFFLE_FREE_COUNT = 39;
    static constexpr int32_t WEIGHT = 40;
    static constexpr int32_t SLOTSAGAIN = 41;
    static constexpr int32_t ROULETTEAGAIN = 42;
    static constexpr int32_t NOTIFY_SHAKEPUSH = 43;
    // The highest number in use; the next free one after it is 45.
    static constexpr int32_t ON_GAMECONFIG_FETCHED = 44;
};

}  // namespace tumbla
