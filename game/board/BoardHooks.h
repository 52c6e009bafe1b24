#pragma once
// What the board needs from parts of the game built elsewhere: panels, the
// day/night scene state, the roulette's free time, the boosts, the local
// server's counters, sounds and presentation. Every hook may be left empty;
// an empty hook does nothing and answers "no" / 0, so the board runs alone
// (tests, benchmarks) until the owners install theirs at start-up.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace tumbla {

class GameObject;

struct BoardHooks {
    // --- panels ---
    std::function<void(const std::string& panelName)> showPanel;
    // The reward fly-in for an item that was just credited (if its layer exists).
    std::function<void(GameObject& item)> showFlyIn;
    // True when pointer `pointerId` is over a UI element.
    std::function<bool(int pointerId)> isPointerOverUi;
    // Offerwalls enabled (refill panel choice).
    std::function<bool()> shouldShowOfferwall;

    // --- bonus games and boosts ---
    // Free time of the lucky roulette is running (drops cost nothing).
    std::function<bool()> isFreeTimeRunning;
    std::function<bool()> isRouletteRunning;
    std::function<bool()> isBalloonOn;
    // The no-baffle tool is counting down.
    std::function<bool()> isNoBaffleCounting;
    std::function<void()> addGiveSlotTime;
    std::function<void(bool visible)> showNightHint;

    // --- day/night scene state ---
    std::function<void()> checkLights;   // all five collectors lit
    std::function<void()> onCollected;   // an item landed in the collect car
    std::function<void(int32_t state, int32_t countTime, bool restoring)> changeSceneState;
    std::function<int32_t()> sceneStateId;
    std::function<void(int32_t seconds)> addNightTime;
    std::function<bool()> isNight;
    // The count last shown by the main screen's hourglass.
    std::function<int32_t()> hourglassCount;
    std::function<void()> consumeLuckyEnergy;
    std::function<int32_t()> luckyPower;  // 0-100
    // Crazy nights started today.
    std::function<int32_t()> crazyNightTimes;
    // Starts the lucky-energy count timer (board start).
    std::function<void()> initLuckyEnergyTimer;

    // --- local server ---
    // The slot/roulette server is in its limited mode.
    std::function<bool()> isServerLimited;
    // Adds `delta` to the server's count of gift cards on the board.
    std::function<void(int32_t delta)> addAmazonCardInScene;
    // Sends the login request; the completion gets the offline token count.
    std::function<void(std::function<void(int32_t offlineTokens)>)> requestOfflineReward;
    // Server time now, in ticks (see GameClock).
    std::function<int64_t()> serverNowTicks;

    // --- sound and presentation ---
    // Plays a clip by resource path as a single (non-overlapping) effect.
    std::function<void(const std::string& path)> playEffect;
    std::function<void()> vibrate;
    std::function<void(bool on)> carBlinking;
    // Board start: choose and play the background music for the current mode.
    std::function<void()> startBoardMusic;
    // Board start: create the local-notification controller and run its check.
    std::function<void()> startLocalNotifications;
    // App pause (true) / resume (false) of the main scene sound.
    std::function<void(bool paused)> pauseSound;
    // 2 s after a resume: lock the screen to portrait again (nothing to do on a desktop window).
    std::function<void()> forcePortrait;

    // The hooks in use (never null; empty hooks by default).
    static BoardHooks& Current();
    static void Install(BoardHooks hooks);
    static void ResetForTests();
};

// Calls `hook` when set.
template <class Sig, class... Args>
void CallHook(const std::function<Sig>& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}
// The hook's answer when set, else `fallback`.
template <class R, class... Params, class... Args>
R HookOr(const std::function<R(Params...)>& hook, R fallback, Args&&... args) {
    return hook ? hook(std::forward<Args>(args)...) : fallback;
}

}  // namespace tumbla
