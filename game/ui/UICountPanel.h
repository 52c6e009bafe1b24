#pragma once
// The count panels the board opens when a tap finds no energy and no video
// refill is left: how long until the next scheduled free refill.
//
// UICountPanel ("UICountPanel"): "textHour", "textMin" and "textSec" show
// the remaining seconds minus one as plain integers (hours, minutes of the
// hour, seconds of the minute), stepping once a second; at 0 the panel
// closes itself. "btnClose" and "btnOK" close it under its own name.
//
// UICountOfferwallPanel ("UICountOfferwallPanel", opened instead while an
// offerwall is available): the same count, plus the offerwall list
// ("offerwallListC", filled through OfferwallDoor::FillList; a tap on an entry
// closes the panel).
//
// The target is the first of today's 10:00, 12:00 and 21:00 (network time)
// at least one second ahead, else tomorrow's 10:00.

#include <cstdint>
#include <string>

#include "engine/base/DateTime.h"
#include "engine/core/Component.h"

namespace tumbla {

class UICountPanel : public Component {
public:
    std::string uiPanelName = "UICountPanel";

    // Seconds from `now` to the next free refill time, rounded up.
    static int32_t SecondsToNextRefill(const DateTime& now);

    void Awake() override;
    void Start() override;

    // The seconds the countdown started from (read by tests and the dump).
    int32_t StartSeconds() const { return startSeconds; }

private:
    Routine CountDown(int32_t seconds);
    void Show(int32_t seconds);
    int32_t startSeconds = 0;
};

class UICountOfferwallPanel : public UICountPanel {
public:
    UICountOfferwallPanel() { uiPanelName = "UICountOfferwallPanel"; }
    void Awake() override;
};

}  // namespace tumbla
