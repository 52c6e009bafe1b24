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
// The offerwall entries of "UIFreePhysicalPanel" and "UICountOfferwallPanel"
// come through OfferwallDoor::FillList (game/ui/OfferwallDoor.h), the offer
// button's guide through BoardBoostsDoor::ShowOfferGuide.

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

}  // namespace tumbla
