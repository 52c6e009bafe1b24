/*
 * Gathers the clip paths in one place, as compile-time strings under a common "sounds/" prefix and
 * without file extensions.
 */
#pragma once
// Resource paths of the game's sound clips.

namespace tumbla {

// Static constexpr members are implicitly inline, so the header can be included from many sources
// without a separate definition.
struct GameSound {
    static constexpr const char* BEAT = "sounds/beat";
    static constexpr const char* BGM = "sounds/bgm";
    // The path says "uiopen" where the constant says UISHOW, so search for both when tracing this
    // clip.
    static constexpr const char* UISHOW = "sounds/uiopen";
    static constexpr const char* UICLOSE = "sounds/uiclose";
    // This path and the next carry a "loop" prefix that their constants leave out.
    static constexpr const char* FALL_TOKEN = "sounds/loopfalltoken";
    static constexpr const char* FALL_COIN = "sounds/loopfallcoin";
    static constexpr const char* PUSH0 = "sounds/push0";
    static constexpr const char* PUSH1 = "sounds/push1";
    static constexpr const char* CHEER = "sounds/cheer";
    static constexpr const char* AWARD = "sounds/award";
    static constexpr const char* SLOTS12 = "sounds/slots12";
    static constexpr const char* SLOTS3 = "sounds/slots3";
    static constexpr const char* GETSCORE = "sounds/getscore";
    static constexpr const char* BIGWIGET = "sounds/bigwiget";
    static constexpr const char* SLOTSAWARD = "sounds/slotsaward";
    static constexpr const char* FREETIME = "sounds/freetime";
    static constexpr const char* DRIFTBOTTLE = "sounds/driftbottle";
    static constexpr const char* LOOPROULETTE = "sounds/looproulette";
    static constexpr const char* RELEASE = "sounds/release";
    static constexpr const char* GAIN = "sounds/gain";
    static constexpr const char* LIGHTGAIN = "sounds/lightgain";
    static constexpr const char* ENTERNIGHT = "sounds/enternight";
    static constexpr const char* BALLOON = "sounds/balloon";
};

}  // namespace tumbla
