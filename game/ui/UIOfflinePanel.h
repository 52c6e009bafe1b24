#pragma once
// "UIOfflinePanel": what the login credited while the player was away.
// Opened by the main screen at creation when the login's OfflineToken is
// above 0, and by the board's offline check on resume. "textHint" is key
// 2003 with {0} the time away (blue) and {1} the energy credited (large,
// orange); "btnClose" and "btnConfirm" close it. The energy itself was
// credited by the login.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace tumbla {

class UIOfflinePanel : public Component {
public:
    // "hh:mm:ss" under a day; from one day on the total hours, then
    // ":mm:ss" (90061 s -> "25:01:01"). Negative seconds read as 0.
    static std::string DurationText(int32_t seconds);
    // The hint for `seconds` away and `tokens` credited.
    static std::string HintText(int32_t seconds, int32_t tokens);

    void Awake() override;
};

}  // namespace tumbla
