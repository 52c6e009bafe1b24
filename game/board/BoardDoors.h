#pragma once
// What the board needs from parts of the game built elsewhere, one small door
// per provider (see game/board/README.md for the table of owners). Every
// method's default does nothing and answers "no" / 0, so the board runs alone
// (tests, benchmarks) until each owner installs its own door at its start-up.
// Installing one door never touches another.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Door.h"

namespace tumbla {

class GameObject;

// Panels and fly-ins; installed by the panel manager.
class BoardPanelsDoor : public Door<BoardPanelsDoor> {
public:
    // The board asks for a panel by name (refill choices, lucky energy, offline reward).
    virtual void ShowPanel(const std::string& /*panelName*/) {}
    // A drop credited `item`: its reward fly-in (when the fly-in layer exists).
    virtual void ShowFlyIn(GameObject& /*item*/) {}
    // A press starts a drop only when pointer `pointerId` is not over a UI element.
    virtual bool IsPointerOverUi(int /*pointerId*/) { return false; }
    // Out of energy: offer the offerwall panels (else the count/video panels).
    virtual bool ShouldShowOfferwall() { return false; }
};

// The day/night cycle and the lucky energy; installed by the cycle.
class BoardCycleDoor : public Door<BoardCycleDoor> {
public:
    // All five collectors are lit.
    virtual void CheckLights() {}
    // An item landed in the collect car.
    virtual void OnCollected() {}
    // The board starts the day, the night (lucky energy full) or restores the saved state.
    virtual void ChangeSceneState(int32_t /*state*/, int32_t /*countTime*/, bool /*restoring*/) {}
    // The current scene state (0 day, 1 night), saved with the board.
    virtual int32_t SceneStateId() { return 0; }
    // A full lucky energy during the night lengthens it.
    virtual void AddNightTime(int32_t /*seconds*/) {}
    // Pins choose their day or night sounds.
    virtual bool IsNight() { return false; }
    // The lucky energy bar filled up and is spent.
    virtual void ConsumeLuckyEnergy() {}
    // 0-100, read when the bar's sign and effect are refreshed.
    virtual int32_t LuckyPower() { return 0; }
    // Crazy nights started today.
    virtual int32_t CrazyNightTimes() { return 0; }
    // Board start: the lucky-energy count timer.
    virtual void InitLuckyEnergyTimer() {}
};

// The bonus games (slot machine, lucky roulette); installed by their panels.
class BoardBonusDoor : public Door<BoardBonusDoor> {
public:
    // The roulette's free time runs: drops cost nothing.
    virtual bool IsFreeTimeRunning() { return false; }
    // The roulette is spinning: a full lucky energy waits.
    virtual bool IsRouletteRunning() { return false; }
    // A full lucky energy gives the slot machine a turn.
    virtual void AddGiveSlotTime() {}
};

// The boosts; installed by the boosts' owner.
class BoardBoostsDoor : public Door<BoardBoostsDoor> {
public:
    // The balloon boost is on: drops make coins and cost nothing.
    virtual bool IsBalloonOn() { return false; }
    // A feature's first unlock asks for its main-screen hint (once: a step
    // counter at 0 becomes 1 and the hint shows; one already done stays done).
    // The first night begins.
    virtual void ShowWallGuide() {}
    // The first golden slot tower is built.
    virtual void ShowShakeGuide() {}
    // The board returns to day after the first night.
    virtual void ShowFreeTimeGuide() {}
    // The free-energy panel ran out of video refills.
    virtual void ShowOfferGuide() {}
};

// What the main screen shows for the board and counts for it; installed by
// the main screen when it is created, removed when it goes.
class BoardScreenDoor : public Door<BoardScreenDoor> {
public:
    // The count last shown by the main screen's hourglass, saved with the board.
    virtual int32_t HourglassCount() { return 0; }
    // The hint shown while the night is about to start.
    virtual void ShowNightHint(bool /*visible*/) {}
    // The no-baffle tool is counting down: the baffles stay down.
    virtual bool IsNoBaffleCounting() { return false; }
    // The jar labels changed: saved coins ("3/6") and lucky energy ("40/100").
    virtual void ShowJarLabels(const std::string& /*saved*/, const std::string& /*energy*/) {}
};

// Sound and feedback; installed by the sound manager.
class BoardSoundDoor : public Door<BoardSoundDoor> {
public:
    // A clip by resource path as a single (non-overlapping) effect.
    virtual void PlayEffect(const std::string& /*path*/) {}
    // Board start: the background music for the current mode.
    virtual void StartBoardMusic() {}
    // App pause (true) / resume (false) of the board's sound.
    virtual void PauseSound(bool /*paused*/) {}
    // The collect car's lights.
    virtual void CarBlinking(bool /*on*/) {}
    // A credited item, when the player allows vibration.
    virtual void Vibrate() {}
};

// The device around the board; installed by the platform layer.
class BoardDeviceDoor : public Door<BoardDeviceDoor> {
public:
    // Board start: create the local-notification controller and run its check.
    virtual void StartLocalNotifications() {}
    // 2 s after a resume: lock the screen to portrait again.
    virtual void ForcePortrait() {}
};

// The local server's counters; installed where the local server starts.
class BoardServerDoor : public Door<BoardServerDoor> {
public:
    // The slot/roulette server is in its limited mode (balloon drops make tokens).
    virtual bool IsServerLimited() { return false; }
    // A gift card entered (+1) or left (-1) the board.
    virtual void AddAmazonCardInScene(int32_t /*delta*/) {}
    // Resume: the login request; `done` gets the offline token count. Never
    // calls `done` by default.
    virtual void RequestOfflineReward(std::function<void(int32_t offlineTokens)> /*done*/) {}
    // Server time now, in ticks.
    virtual int64_t ServerNowTicks() { return 0; }
};

// Every board door back to its defaults (tests, a new run in the same process).
void ResetBoardDoorsForTests();

}  // namespace tumbla
