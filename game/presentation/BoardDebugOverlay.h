#pragma once
// The board's debug overlay: a plain text strip at the top of the screen
// with the player's balances (tokens, dollars, gift cards, fruits), the
// energy and the refill countdown. It stands in for the main screen until
// that screen exists and runs the energy refill clock meanwhile.
//
// Create() builds its own canvas ("BoardDebugOverlay", drawn above other
// canvases) that survives scene loads; nothing in it takes the pointer, so
// drops under the strip still count. The text is rebuilt from the player
// state when a balance or energy event arrives, when the countdown moves and
// when a notice comes or goes.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/presentation/EnergyRefillClock.h"
#include "game/core/EventCenter.h"

namespace tumbla {

class World;

class BoardDebugOverlay : public Component {
public:
    static constexpr const char* kObjectName = "BoardDebugOverlay";
    static constexpr int kSortingOrder = 1000;

    // The overlay object with its text; `clock` is the refill clock it runs.
    static BoardDebugOverlay& Create(World& world, EnergyRefillClockDef clock);

    // The overlay, or nullptr when none exists.
    static BoardDebugOverlay* Instance();
    // A third line for `seconds` of real time (e.g. a panel the board asked
    // for that is not built yet); a new notice replaces the old one.
    void ShowNotice(std::string text, float seconds = 3.0f);

    // The text shown now (rich-text free).
    const std::string& Text() const { return shownText; }
    EnergyRefillClock* Clock() { return clock.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The text for the current player state and a countdown value (-1: none).
    static std::string Describe(int32_t countdownSeconds);

private:
    void OnBalance(const EventPayload& payload);
    void OnPhysical(const EventPayload& payload);
    void Show();

    std::unique_ptr<EnergyRefillClock> clock;
    ObjectHandle textObject;
    std::string shownText;
    std::string notice;
    float noticeLeft = 0.0f;
    bool dirty = true;
};

}  // namespace tumbla
