#pragma once
// Two panels of the cash family that no flow of the game opens (scripts
// and tests do, by name).
//
// UIHBPanel: the bound social account (name and picture) or a bind prompt
// ("accountInfo" / "bindHint"), refreshed on FACEBOOKLOGIN; "withdrawBtn"
// shows "UIWalletPanel" and closes this one; "closeBtn" closes it.
//
// UICashRewardPanel: a dollar reward (static hbCoin, "F2"), the current
// dollars (key 1253), a description (key 5000 + curRewardType) and a claim
// button that plays a rewarded video through CashRewardVideoDoor; the
// video's events 3 and 4 close the panel. On the very first run with
// reward type 0 (preference "isFirstSetup" not yet 1) the video parts are
// hidden, the claim text is key 2032, the dollars read 0, the amount
// "1.00", and claiming only closes the panel. At creation the preference is
// set to 1; at destruction the "loopCheck" timer stops, the readiness check
// is dropped and the static `func` runs once if set.

#include <cstdint>
#include <functional>

#include "engine/base/Door.h"
#include "engine/core/Component.h"
#include "game/core/EventCenter.h"

namespace tumbla {

// The rewarded video the cash reward panel plays; the ad subsystem installs
// it. The defaults have no video: Play reports event 4 (closed) at once.
class CashRewardVideoDoor : public Door<CashRewardVideoDoor> {
public:
    virtual bool IsReady() { return false; }
    // `onEvent` receives the video's callback numbers (3 rewarded, 4 closed, ...).
    virtual void Play(std::function<void(int32_t event)> onEvent) {
        if (onEvent) onEvent(4);
    }
};

class UIHBPanel : public Component {
public:
    void Awake() override;
    void OnDestroy() override;
    void Refresh();

private:
    EventSubscription loginEvent;
};

class UICashRewardPanel : public Component {
public:
    static constexpr const char* kLoopCheckTimer = "loopCheck";
    static inline float hbCoin = 0.0f;
    static inline int32_t curRewardType = 0;
    static inline std::function<void()> func;

    void Awake() override;
    void OnDestroy() override;
    void Claim();
    bool FirstRunGift() const { return firstRunGift; }

    static void ResetForTests();

private:
    void RefreshVideoState();
    bool firstRunGift = false;
};

}  // namespace tumbla
