#pragma once
// The balloon boost (fly buff): for 120 s after a watched video every drop
// is a coin (while the local server is not limited), the collectors offer
// coin tiers and the balloon music plays.
//
// FlyBuffButton (the balloon, on the main screen): removed for good when
// CounterInfo.enableFlyBuff is false. Its image ("img", the tap target) is
// enabled only while a rewarded video is ready. 60 s after its start, then
// once a second, it checks: tutorial past step 4, a video ready, no boost
// running, the server's dollars below the day's dollar limit; then it
// descends (the image's anchored y to _buttomY over 40 s) and waits 240 s
// before checking again. A tap on it (video ready) puts it back and plays
// the video (reward sub-type 7); the reward starts 120 s of boost, opens
// "UIFlyBuffPanel" and adds one saved coin.
//
// FlyBuffPanel (the countdown widget of the main screen): hidden while no
// boost runs. The countdown itself is static (timer kTimeDownTimer, one
// tick a second on the game clock): onTimeStart, then onTimeDown with the
// seconds left before each second passes, onTimeEnd at 0. The fill turns
// GREEN / ORANGE / RED exactly at 120 / 60 / 15 s left, and by range
// (above 60, 16-60, 15 and below) when a countdown starts, so a boost
// resumed after a restart shows the right colour. The first widget of a
// run resumes a saved boost (CounterInfo.flyBuffLeftTime).
//
// UIFlyBuffPanel (the info panel): key 4021 with the chance (50 % in the
// balloon A/B test's group 1, else 100 %) and the seconds left; closes
// itself when the boost ends; both buttons close it.

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiEvent.h"

namespace tumbla {

class UiImage;
class UiText;

class FlyBuffButton : public Component {
public:
    static constexpr float kFirstWait = 60.0f;
    static constexpr float kCheckEvery = 1.0f;
    static constexpr float kWaitAfterDescent = 240.0f;
    static constexpr int32_t kBoostSeconds = 120;

    ComponentRef<UiImage> _img;
    glm::vec2 _originPos{0.0f};
    float _duration = 40.0f;
    Tween _tween;
    bool _isADReady = false;
    int32_t _buttomY = 0;

    static inline ComponentRef<FlyBuffButton> instance;

    // The end height of a descent for a screen of `width` x `height` pixels.
    static int32_t ButtomY(int32_t width, int32_t height);
    // Everything the automatic descent waits for, besides the first 60 s.
    static bool CanFly();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Move();
    void OnClick();
    void RefreshADReady();
    bool IsDescending() const;

private:
    Routine AutoFly();
    void PutBack();
    Tween sway, shake;
    int adListener = 0;
};

class FlyBuffPanel : public Component {
public:
    static constexpr const char* kTimeDownTimer = "FlyBuffTimeDown";
    static constexpr int32_t kFullSeconds = 120;
    static constexpr glm::vec4 GREEN{35 / 255.0f, 208 / 255.0f, 0.0f, 1.0f};
    static constexpr glm::vec4 ORANGE{1.0f, 153 / 255.0f, 20 / 255.0f, 1.0f};
    static constexpr glm::vec4 RED{251 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1.0f};

    ComponentRef<UiText> leftTimeText;
    ComponentRef<UiImage> leftTimeImg;
    ComponentRef<UiText> probabilityText;

    static inline UiEvent<> onTimeStart;
    static inline UiEvent<> onTimeDown;
    static inline UiEvent<> onTimeEnd;
    static inline bool isInited = false;

    // Starts (or restarts) the countdown from CounterInfo.flyBuffLeftTime.
    static void StartTimeDown();
    static bool IsCounting();
    // The colour a countdown starting at `seconds` left shows.
    static glm::vec4 ColorFor(int32_t seconds);
    // "GREEN", "ORANGE" or "RED" (dumps and tests).
    static const char* ColorName(glm::vec4 color);
    // The chance text's number: 50 in the balloon test's group 1, else 100.
    static int32_t Probability();
    static void ResetForTests();

    void Awake() override;
    void OnDestroy() override;

    void OnTimeStart();
    void OnTimeDown();
    void OnTimeEnd();

private:
    void SetColor(glm::vec4 color);
    int startId = 0, downId = 0, endId = 0;
};

class UIFlyBuffPanel : public Component {
public:
    ComponentRef<UiText> hintText;
    ObjectHandle icon;
    int32_t shownTime = 0;

    // The icon's anchored position for a country code.
    static glm::vec2 IconPosition(const std::string& country);

    void Awake() override;
    void Update() override;

private:
    void Refresh();
};

}  // namespace tumbla
