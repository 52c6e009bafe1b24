#pragma once
// The offers of one more spin for a rewarded video: "UISlotsAgainPanel"
// (after an empty slot result with no spins left) and
// "UIRouletteAgainPanel" (the same for the roulette). Both:
//   - the close button is hidden for the first 3 s;
//   - confirm: no video ready → the "no video" toast (key 1053), the panel
//     stays; else the video plays, and its reward adds one spin and one
//     saved coin and logs "success"; the slot offer closes at once, the
//     roulette offer when the video closes;
//   - close: closes, logs "no" and clears the main screen's again flag. The
//     slot offer closed while the night has expired with no spins left
//     (and no offer pending) ends the night: stage Rouletee_LightOff, day.
//
// Template parts by name: closeBtn, confirmBtn.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

class AgainPanel : public Component {
public:
    static constexpr float kCloseDelay = 3.0f;

    ObjectHandle closeBtn;

    void Awake() override;
    void Update() override;

    void OnConfirm();
    void OnClose();

protected:
    virtual const char* PanelName() const = 0;
    virtual const char* AnalyticsName() const = 0;
    virtual int32_t RewardSubType() const = 0;
    // The slot offer closes as soon as its video starts (and its reward is a
    // slot spin; the roulette offer's is a roulette spin).
    virtual bool CloseAtShow() const = 0;
    virtual void ClearAgainFlag() const = 0;
    virtual void AfterClose() const {}

private:
    float shownFor = 0.0f;
    bool closeShown = false;
};

class UISlotsAgainPanel : public AgainPanel {
protected:
    const char* PanelName() const override;
    const char* AnalyticsName() const override { return "slotsx2_ads"; }
    int32_t RewardSubType() const override;
    bool CloseAtShow() const override { return true; }
    void ClearAgainFlag() const override;
    void AfterClose() const override;
};

class UIRouletteAgainPanel : public AgainPanel {
protected:
    const char* PanelName() const override;
    const char* AnalyticsName() const override { return "roulettex2_ads"; }
    int32_t RewardSubType() const override;
    bool CloseAtShow() const override { return false; }
    void ClearAgainFlag() const override;
};

}  // namespace tumbla
