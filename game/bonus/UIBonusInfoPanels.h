#pragma once
// The small panels around the bonus games; each closes itself.
//
// UIFreeTimePanel ("UIFreeTimePanel", from the board's free-time button):
// the saved coins n (at most 6) as "bar" (fill n / 6) and "barText", the
// free-time uses today as "timesText"; "btnGet" (red when n is 6 and fewer
// than three uses today, else grey) starts the roulette's free time when
// n > 5 and the uses are not 3, counts the use, empties the saved coins and
// posts ON_SAVEDCOIN; it closes the panel in every case, as "btnClose" does.
//
// UILuckyEnergyPanel ("UILuckyEnergyPanel"): the lucky power p (at most
// 100) as "bar" (fill p / 100) and "barText"; "btnClose" and "btnOK" close.
//
// UICrazyNightPanel ("UICrazyNightPanel", from the lucky-energy button):
// nights left = 4 - nights started today. "leftTimeText" reads key 4050
// (key 4051 with one night left, and with none); "btnStart" is red and
// starts the crazy night on the board, or grey and untappable with none
// left; "btnQuestion" shows "UILuckyEnergyPanel"; "btnNotNow" closes.
//
// UILightHousePanel ("UILightHousePanel"): "countText" = the saved coins
// of 100; "btnClose" closes.
//
// UICelebratePanel ("UICelebratePanel", on Layer2 when the login credited
// dollars while away): "btnClose" and "btnConfirm" close.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace tumbla {

class UIFreeTimePanel : public Component {
public:
    static constexpr int32_t kMaxUsesPerDay = 3;
    void Awake() override;
    void OnClickGet();
};

class UILuckyEnergyPanel : public Component {
public:
    void Awake() override;
    // Shows `power` (capped at 100).
    void Refresh(int32_t power);
};

class UICrazyNightPanel : public Component {
public:
    void Awake() override;
    // Shows the nights left after `times` nights today.
    void Refresh(int32_t times);
    void OnClickStart();
    int32_t NightsLeft() const { return nightsLeft; }

private:
    int32_t nightsLeft = 0;
};

class UILightHousePanel : public Component {
public:
    void Awake() override;
};

class UICelebratePanel : public Component {
public:
    void Awake() override;
};

}  // namespace tumbla
