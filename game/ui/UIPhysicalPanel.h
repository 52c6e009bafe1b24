#pragma once
// The energy refill panels the board opens when a tap finds no energy.
//
// UIPhysicalPanel ("UIPhysicalPanel"): "remainingText" reads key 1029 and
// the video refills left; "btnNormalVideo" plays a rewarded video (while
// video refills are left) or, without a video, spends a free refill; the
// buy button ("btnNormalBuy", hidden at creation) trades 2.00 dollars for
// 40 energy once a day; "closeBtn" closes.
//
// UIFreePhysicalPanel ("UIFreePhysicalPanel", opened instead while an
// offerwall is available): the same, plus the offerwall list
// ("offerwallListC", filled through OfferwallDoor::FillList; a tap on an entry
// closes the panel), the offer button's guide once the video refills run
// out, and a buy that sends every dollar to the game backend (BuyToken).
//
// `flag` keeps a second tap from starting a second video or request while
// one runs. Every answer, a skipped video and the "nothing left" toast set
// it again. Answers that come after the panel has gone only touch the
// player state. Videos go through RewardVideoDoor.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"

namespace tumbla {

struct VideoTokenResult;
template <class T>
struct ResponseData;

class GameObject;

// Fills the offerwall list ("offerwallListC") of `panel` through
// OfferwallDoor::FillList; a tap on an entry closes `panelName`. The list's
// heading ("offerTxt") hides while the list stays empty.
void FillOfferwallList(GameObject& panel, const std::string& panelName);

class UIPhysicalPanel : public Component {
public:
    static constexpr const char* kAnalytics = "token_ads";
    static constexpr int32_t kVideoRefill = 1;  // GetTokenCoinBuyVideo types
    static constexpr int32_t kFreeRefill = 2;
    static constexpr float kBuyPrice = 2.0f;  // dollars
    static constexpr int32_t kBuyEnergy = 40;

    bool flag = true;

    void Awake() override;

    void OnClickClose();
    void OnClickVideo();
    void OnClickBuy();

protected:
    virtual std::string PanelName() const;
    // The video's reward may come after the panel has gone, so what differs
    // there is decided when the video starts.
    virtual bool ShowsOfferGuide() const { return false; }
    virtual void Buy();
    void ClosePanel();

private:
    static void OnVideoAnswer(ComponentRef<UIPhysicalPanel> self, bool offerGuide,
                              const ResponseData<VideoTokenResult>& r);
    static void OnFreeAnswer(ComponentRef<UIPhysicalPanel> self, const ResponseData<VideoTokenResult>& r);
    static void ReleaseFlag(ComponentRef<UIPhysicalPanel> self);
};

class UIFreePhysicalPanel : public UIPhysicalPanel {
public:
    void Awake() override;

protected:
    std::string PanelName() const override;
    bool ShowsOfferGuide() const override { return true; }
    void Buy() override;
};

}  // namespace tumbla
