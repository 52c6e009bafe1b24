#pragma once
// What the refill panels need from subsystems the UI shell does not include.
// Each door's defaults do nothing and answer "no", so the panels run alone
// in tests; each owner installs its own door from its own start-up.
//
// RewardVideoDoor: the rewarded video. Installed by the ads' start-up
// (AdsStartup::Install). Show returns false when no video started; when it
// started, exactly one of onReward (the view was completed) and onSkip (the
// video was closed early) runs when the video closes, then onClose. Main
// thread only.
//
// OfferwallListDoor: the offerwall entries of "UIFreePhysicalPanel" and
// "UICountOfferwallPanel". Installed by the offerwall owner. Fill puts the
// entries under `list` (the panel's "offerwallListC") and calls `onTap`
// when the player taps one; the default leaves the list empty.
//
// OfferGuideDoor: the offer button's guide on the main screen, shown by
// "UIFreePhysicalPanel" once the video refills run out. Installed by the
// boosts' owner; the default shows nothing.

#include <cstdint>
#include <functional>

#include "engine/base/Door.h"

namespace tumbla {

class GameObject;

class RewardVideoDoor : public Door<RewardVideoDoor> {
public:
    struct Handlers {
        std::function<void()> onReward;
        std::function<void()> onSkip;
        std::function<void()> onClose;
    };
    virtual bool IsCanShow() { return false; }
    // `rewardSubType`: what the video is shown for (1 = energy refill).
    virtual bool Show(int32_t /*rewardSubType*/, Handlers /*handlers*/) { return false; }
};

class OfferwallListDoor : public Door<OfferwallListDoor> {
public:
    virtual void Fill(GameObject& /*list*/, std::function<void()> /*onTap*/) {}
};

class OfferGuideDoor : public Door<OfferGuideDoor> {
public:
    virtual void ShowOfferGuide() {}
};

}  // namespace tumbla
