#pragma once
// The day/night hourglass of the main screen. The day and night states call
// SetCountTime every second with the seconds left: at 0 or less it spins
// away (180 degrees and scale 0 over 0.3 s) and hides; a hidden hourglass
// spins in (0 degrees over 0.3 s, scale 1 over 0.6 s) on the next positive
// count; at exactly 3 s the time text blinks (6 fades of 0.5 s).
//
// Parts by child name: root (the hourglass), txtCountTime (rich text
// "00:<color=#00EBFC>SS</color>"), CGCountTime (a CanvasGroup; default the
// text's object).

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace tumbla {

class UIMainHourglass : public Component {
public:
    static UIMainHourglass* Instance;
    static int32_t countTime;  // the seconds last shown

    ObjectHandle txtCountTime, CGCountTime, root;

    void Awake() override;
    void OnDestroy() override;
    void SetCountTime(int32_t seconds);

    static std::string CountText(int32_t seconds);
    bool Blinking() const { return blink.IsActive(); }

private:
    void KillTweens();
    void SetTextAlpha(float alpha);
    Tween rotate, scale, blink;
};

}  // namespace tumbla
