#pragma once
// The three timed tool buttons of the main screen, one pattern:
//   1. a tap does nothing while the click flag is false or seconds are left;
//   2. otherwise the flag is cleared, the tool panel is shown and handed the
//      completion (UIToolsAbsPanel::Show); the panel sets the flag back when
//      it closes;
//   3. the completion starts the tool, shows the active badge and counts the
//      seconds down once a second in the button's text; going from 1 to 0
//      hides the badge, sets the flag and ends the tool.
//
//   UIMainWallButton      180 s  wall up / down         (TNGameSystem::RaiseWall)
//   UIMainNoBaffleButton   60 s  baffles down / up      (TNGameSystem::RaiseBaffle)
//   UIMainShakeButton      30 s  the shake reward from the server, then the
//                                whale and SHAKE 3.9 s later; the end only
//                                hides the badge
//
// Parts by child name: <tool>Item (badge), <tool>Dot (free-use dot),
// <tool>CountText. A panel without a tool side (not built yet) gives the
// flag back at once, so the button never locks.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/core/EventCenter.h"

namespace tumbla {

class UIMainToolButton : public Component {
public:
    ObjectHandle item, dot, countText;
    int32_t count = 0;      // seconds left
    bool clickFlag = true;  // false while the tool panel is open

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void OnClick();
    // The tool panel's completion: the player earned the tool.
    void Completion();
    // The free-use dot (also on the button's free-count event).
    void RefreshDot(const EventPayload& = {});

protected:
    virtual const char* Panel() const = 0;
    virtual const char* PartPrefix() const = 0;
    virtual int32_t FreeEventId() const = 0;
    virtual int32_t FreeCount() const = 0;
    virtual int32_t Seconds() const = 0;
    // Starts the tool; false when it did not start (the countdown is not run).
    virtual bool StartTool() = 0;
    virtual void EndTool() {}
    void BeginCountdown();

private:
    void Step();
    void ShowCount();
    void SetActive(ObjectHandle h, bool active);
    bool counting = false;
    double untilStep = 0.0;
};

class UIMainWallButton : public UIMainToolButton {
public:
    static constexpr int32_t WALL_COUNT = 180;

protected:
    const char* Panel() const override;
    const char* PartPrefix() const override { return "wall"; }
    int32_t FreeEventId() const override;
    int32_t FreeCount() const override;
    int32_t Seconds() const override { return WALL_COUNT; }
    bool StartTool() override;
    void EndTool() override;
};

class UIMainShakeButton : public UIMainToolButton {
public:
    static constexpr int32_t SHAKE_COUNT = 30;
    static constexpr const char* kShakeTimer = "Shake";

protected:
    const char* Panel() const override;
    const char* PartPrefix() const override { return "shake"; }
    int32_t FreeEventId() const override;
    int32_t FreeCount() const override;
    int32_t Seconds() const override { return SHAKE_COUNT; }
    bool StartTool() override;
};

class UIMainNoBaffleButton : public UIMainToolButton {
public:
    static constexpr int32_t Baffle_COUNT = 60;

protected:
    const char* Panel() const override;
    const char* PartPrefix() const override { return "baffle"; }
    int32_t FreeEventId() const override;
    int32_t FreeCount() const override;
    int32_t Seconds() const override { return Baffle_COUNT; }
    bool StartTool() override;
    void EndTool() override;
};

}  // namespace tumbla
