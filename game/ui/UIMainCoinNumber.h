#pragma once
// The main screen's energy counter: the count, the refill countdown (shown
// only while the count is below 40) and the roulette's free-time display.
// It owns the energy refill clock and advances it every frame with the real
// frame time; the server's side (mirror, refill request) is MainServerDoor.
//
// Parts by child name: physicalCount (the countdown group), textPhysical,
// textPhysicalCountDown ("mm:ss"), freeRoot, unFreeRoot, txtFreeCount ("{0}s").

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "game/core/EventCenter.h"
#include "game/ui/EnergyRefillClock.h"

namespace tumbla {

class UIMainCoinNumber : public Component {
public:
    static constexpr int32_t COIN_COUNT = 300;
    static UIMainCoinNumber* instance;

    ObjectHandle physicalCount, textPhysical, textPhysicalCountDown, freeRoot, unFreeRoot, txtFreeCount;
    int32_t leftFreeTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // A world torn down at exit runs no OnDestroy: the instance is let go here too.
    ~UIMainCoinNumber() override;

    // The roulette's free time: restarts the display with `seconds`; calls
    // onUpdate with the seconds left after every step (and once now), and
    // onFinish once they reach 0.
    void AddShowFreeTime(int32_t seconds, std::function<void(int32_t)> onUpdate,
                         std::function<void()> onFinish);
    bool FreeTimeRunning() const { return freeRunning; }

    // The energy refresh (also on UPDATE_PHYSICAL).
    void Refresh(const EventPayload& = {});
    const EnergyRefillClock& Clock() const { return *clock; }
    bool CountdownVisible() const;

private:
    void ShowCountdown();
    void FreeStep();
    void EndFreeTime();

    std::unique_ptr<EnergyRefillClock> clock;
    int32_t lastShown = -2;
    bool freeRunning = false;
    double untilFreeStep = 0.0;
    std::function<void(int32_t)> freeUpdate;
    std::function<void()> freeFinish;
};

}  // namespace tumbla
