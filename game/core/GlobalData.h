#pragma once
// Process-wide flags read by the board, the boosts and the panels. Main thread only.

#include <string>

namespace tumbla {

struct GlobalData {
    // The player's country code: copied from the account at start and after login.
    static inline std::string country;
    // The fly-buff boost is running: drops become coins while the local server allows it.
    static inline bool balloonFlag = false;
    // The board is in the night state.
    static inline bool nightFlag = false;
    // The tutorial panel is running.
    static inline bool guideFlag = false;

    static void ResetForTests() {
        country.clear();
        balloonFlag = nightFlag = guideFlag = false;
    }
};

}  // namespace tumbla
