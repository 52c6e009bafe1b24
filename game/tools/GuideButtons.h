#pragma once
// The pulsing hints that point a new player at a main-screen button once,
// and the lighthouse button.
//
// A hint belongs to one button and one step counter of CounterInfo
// (0 never shown, 1 showing until acted on, 2 done):
//   WallButton      wallGuideStep       the first night begins
//   ShakeButton     shakeGuideStep      the first golden slot tower is built
//   FreeTimeButton  freeTimeGuideStep   the first night ends
//   OfferButton     offerGuideStep      video refills ran out (free-energy panel)
// The hint is the button's child "Guide" (hidden at creation): ShowGuide
// shows it and pulses every graphic under it (alpha 1 -> 0 over 1 s after
// 1 s, InCubic, yoyo, forever); a second ShowGuide does nothing. A hint left
// at 1 shows again at the next start. Any click on the button hides the hint
// and sets the counter to 2, whether or not the hint was showing.
//
// The events that start a hint reach it through BoardBoostsDoor
// (ShowWallGuide, ...), installed by the tools' start-up.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiEvent.h"

namespace tumbla {

class Graphic;

class GuideHintButton : public Component {
public:
    bool isShowGuiding = false;
    bool isShowHand = false;
    ObjectHandle _guideImg;
    std::vector<ComponentRef<Graphic>> _graphics;
    Tween _tween;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ShowGuide();
    void OnPointerClick();

    // 0 never shown, 1 showing, 2 done.
    virtual int32_t GuideStep() const = 0;
    virtual void SetGuideStep(int32_t step) const = 0;
};

class WallButton : public GuideHintButton {
public:
    static inline ComponentRef<WallButton> instance;
    void Awake() override;
    int32_t GuideStep() const override;
    void SetGuideStep(int32_t step) const override;
};

class ShakeButton : public GuideHintButton {
public:
    static inline ComponentRef<ShakeButton> instance;
    void Awake() override;
    int32_t GuideStep() const override;
    void SetGuideStep(int32_t step) const override;
};

class FreeTimeButton : public GuideHintButton {
public:
    static inline ComponentRef<FreeTimeButton> instance;
    void Awake() override;
    int32_t GuideStep() const override;
    void SetGuideStep(int32_t step) const override;
};

class OfferButton : public GuideHintButton {
public:
    static inline ComponentRef<OfferButton> instance;
    void Awake() override;
    int32_t GuideStep() const override;
    void SetGuideStep(int32_t step) const override;
};

// A click opens "UIFreeTimePanel" (the saved tokens and the free time).
class LightHouseButton : public Component {
public:
    void Awake() override;
};

namespace GuideHints {
// The hint's first showing, asked for by the event that unlocks the feature:
// a counter at 0 becomes 1 and the hint shows now when its button exists
// (else at the button's next start); a counter at 2 stays done.
void ShowWall();
void ShowShake();
void ShowFreeTime();
void ShowOffer();
void ResetForTests();
}  // namespace GuideHints

}  // namespace tumbla
