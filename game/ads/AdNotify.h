#pragma once
// How a network's outcome reaches whoever asked for a video.
//
// Every listener of a bridge holds two notifies: the temporary one, set by
// the show under way (replaced by the next show, never cleared, so later
// load events of that network reach it too), and the always-notify the ad
// manager installs once. Each event goes to the temporary notify first,
// then to the always-notify. Main thread only.
//
// RewardADNotify grants nothing at the reward event: OnAdReward only marks
// the view as completed, and the close then runs onAdReward (completed) or
// onAdSkip (not), before onAdClose.

#include <memory>

#include "engine/ui/UiEvent.h"

namespace tumbla {

class IAdNotify {
public:
    virtual ~IAdNotify() = default;
    virtual void OnAdLoad() = 0;
    virtual void OnAdLoadFailed() = 0;
    virtual void OnAdShow() = 0;
    virtual void OnAdClick() = 0;
    virtual void OnAdClose() = 0;
};

class IRewardADNotify {
public:
    virtual ~IRewardADNotify() = default;
    virtual void OnAdReward() = 0;
};

using AdNotifyPtr = std::shared_ptr<IAdNotify>;

class ADNotify : public IAdNotify {
public:
    UiEvent<> onAdLoad;
    UiEvent<> onAdLoadFailed;
    UiEvent<> onAdShow;
    UiEvent<> onAdClick;
    UiEvent<> onAdClose;

    void OnAdLoad() override { onAdLoad.Invoke(); }
    void OnAdLoadFailed() override { onAdLoadFailed.Invoke(); }
    void OnAdShow() override { onAdShow.Invoke(); }
    void OnAdClick() override { onAdClick.Invoke(); }
    void OnAdClose() override { onAdClose.Invoke(); }
};

class RewardADNotify : public ADNotify, public IRewardADNotify {
public:
    UiEvent<> onAdReward;
    UiEvent<> onAdSkip;

    void OnAdReward() override { _isRewarded = true; }
    void OnAdClose() override {
        const bool rewarded = _isRewarded;
        _isRewarded = false;
        if (rewarded) {
            onAdReward.Invoke();
        } else {
            onAdSkip.Invoke();
        }
        ADNotify::OnAdClose();
    }
    bool IsRewarded() const { return _isRewarded; }

private:
    bool _isRewarded = false;
};

// The two notifies of one listener and the order they hear an event in.
class AdListenerNotifies {
public:
    void SetTemp(AdNotifyPtr notify) { temp = std::move(notify); }
    void SetAlways(AdNotifyPtr notify) { always = std::move(notify); }
    const AdNotifyPtr& Temp() const { return temp; }
    const AdNotifyPtr& Always() const { return always; }

    // Calls `event` on the temporary notify, then on the always-notify. The
    // pointers are copied first: a handler may start the next show.
    template <class Event>
    void Each(Event event) const {
        AdNotifyPtr first = temp;
        AdNotifyPtr second = always;
        if (first) event(*first);
        if (second) event(*second);
    }
    void Reward() const {
        Each([](IAdNotify& n) {
            if (auto* r = dynamic_cast<IRewardADNotify*>(&n)) r->OnAdReward();
        });
    }

private:
    AdNotifyPtr temp;
    AdNotifyPtr always;
};

}  // namespace tumbla
