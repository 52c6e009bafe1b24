/*
 * Refills the player's energy by a reward video, a free refill or a purchase. A video tap clears
 * `flag` to block further taps, then takes the video if one can be shown and the free refill
 * otherwise. The panel usually closes before the server answers, so the answer handlers work on
 * UserData and reach the panel only through a ComponentRef that may have gone empty.
 * UIFreePhysicalPanel reuses this wiring, adds the offerwall list and has its own purchase, which
 * goes through the server.
 */
#include "game/ui/UIPhysicalPanel.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/net/AnalyticsUtil.h"
#include "game/net/CashServerHelper.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/board/BoardDoors.h"
#include "game/ui/OfferwallDoor.h"
#include "game/ui/RefillDoors.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

namespace {

constexpr const char* kTag = "UIPhysicalPanel";

void Analytics(const char* key) { AnalyticsUtil::Log(UIPhysicalPanel::kAnalytics, key, "-1"); }

// Works from the name alone, so callbacks can close the panel without holding the component.
void CloseByName(const std::string& name) {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(name);
}

// The server's counts replace the local ones; nothing is counted down here.
void StoreCounts(const VideoTokenResult& r) {
    UserData::SetGetTokenByVideoCount(r.ad_times);
    UserData::SetGetTokenNoVideoCount(r.free_times);
}

}  // namespace

std::string UIPhysicalPanel::PanelName() const { return UI::UI_PHYSICAL_PANEL; }

void UIPhysicalPanel::ClosePanel() { CloseByName(PanelName()); }

void UIPhysicalPanel::Awake() {
    GameObject& self = Owner();
    if (GameObject* buy = FindInPanel(self, "btnNormalBuy")) buy->SetActive(false);
    // Written once on waking, so the number stays as it was when the panel opened.
    SetPanelText(self, "remainingText",
                 UiTextFor(1029, "Video refills left today: ") + std::to_string(UserData::GetTokenByVideoCount()));
    auto ref = ComponentRef<UIPhysicalPanel>::From(this);
    BindButton(self, "closeBtn", [ref] {
        if (UIPhysicalPanel* p = ref.Get()) p->OnClickClose();
    });
    BindButton(self, "btnNormalVideo", [ref] {
        if (UIPhysicalPanel* p = ref.Get()) p->OnClickVideo();
    });
    BindButton(self, "btnNormalBuy", [ref] {
        if (UIPhysicalPanel* p = ref.Get()) p->OnClickBuy();
    });
}

void UIPhysicalPanel::OnClickClose() {
    Analytics("no");
    ClosePanel();
}

// Does nothing once the panel is gone; a panel created later has its own flag.
void UIPhysicalPanel::ReleaseFlag(ComponentRef<UIPhysicalPanel> self) {
    if (UIPhysicalPanel* p = self.Get()) p->flag = true;
}

void UIPhysicalPanel::OnClickVideo() {
    if (!flag || UserData::GetTokenByVideoCount() <= 0) return;
    flag = false;
    const auto self = ComponentRef<UIPhysicalPanel>::From(this);
    RewardVideoDoor& video = RewardVideoDoor::Get();
    // The video comes first; the free refill below is tried only when no video can be shown.
    if (video.IsCanShow()) {
        Analytics("start");
        const std::string name = PanelName();
        RewardVideoDoor::Handlers handlers;
        // ShowsOfferGuide() is read now, while the panel exists, because ClosePanel below runs
        // before the reward's answer is handled.
        handlers.onReward = [self, offerGuide = ShowsOfferGuide()] {
            CashServerHelper::GetTokenCoinBuyVideo(kVideoRefill, [self, offerGuide](const ResponseData<VideoTokenResult>& r) {
                OnVideoAnswer(self, offerGuide, r);
            });
        };
        handlers.onSkip = [self, name] {
            ReleaseFlag(self);
            CloseByName(name);
        };
        if (!video.Show(kVideoRefill, std::move(handlers))) {
            Log::W(kTag, "the video said it was ready but did not start");
            // The panel stays open on this path, so the flag must be given back or the video
            // button would stay dead.
            flag = true;
            return;
        }
        ClosePanel();
        return;
    }
    if (UserData::GetTokenNoVideoCount() <= 0) {
        flag = true;
        Util::ShowContent(UiTextFor(2001, "No free refills are left today."));
        return;
    }
    // Closed before the request is sent; the result reaches the player through the message in
    // OnFreeAnswer.
    ClosePanel();
    CashServerHelper::GetTokenCoinBuyVideo(kFreeRefill, [self](const ResponseData<VideoTokenResult>& r) {
        OnFreeAnswer(self, r);
    });
}

void UIPhysicalPanel::OnVideoAnswer(ComponentRef<UIPhysicalPanel> self, bool offerGuide,
                                    const ResponseData<VideoTokenResult>& r) {
    if (r.IsSuccess() && r.data) {
        Analytics("success");
        // The answer's slots are the whole energy after the refill: they replace it.
        UserData::PhysicalResetAll(r.data->tokencoin_nums);
        UserData::AddSavedCoinNum(1);
        StoreCounts(*r.data);
    } else {
        Log::W(kTag, "video refill refused: code {0}", r.code);
    }
    // Released on refusal as well as on success, so a panel that is still open can be tapped
    // again.
    ReleaseFlag(self);
    // StoreCounts has to run first, because this tests the count after the refill: when the last
    // video is used, it reads 0 here. Moving offerGuideStep from 0 to 1 keeps the guide from
    // opening again on a later answer.
    if (offerGuide && UserData::GetTokenByVideoCount() == 0) {
        auto counter = UserData::CounterInfo();
        if (counter->offerGuideStep == 0) {
            counter->offerGuideStep = 1;
            BoardBoostsDoor::Get().ShowOfferGuide();
        }
    }
}

void UIPhysicalPanel::OnFreeAnswer(ComponentRef<UIPhysicalPanel> self, const ResponseData<VideoTokenResult>& r) {
    if (r.IsSuccess() && r.data) {
        Analytics("free5");
        // Added to the energy the player holds, unlike the video answer, which replaces it.
        UserData::PhysicalAdd(r.data->tokencoin_nums);
        StoreCounts(*r.data);
        Util::ShowContent(UiTextFor(1056, "Energy refilled!"));
    } else {
        Log::W(kTag, "free refill refused: code {0}", r.code);
    }
    ReleaseFlag(self);
}

void UIPhysicalPanel::OnClickBuy() {
    // Allows one purchase while the day's counter is 0; a purchase that goes through raises it.
    if (UserData::CounterInfo()->todayBuyPhysicalTimes != 0) return;
    Buy();
}

void UIPhysicalPanel::Buy() {
    if (UserData::Coin() < kBuyPrice) {
        Util::ShowContent(UiTextFor(4015, "Your coins are not enough."));
        return;
    }
    // The player's dollar setter mirrors the new balance into the local
    // server's copy, which so loses its 200 chips in the same call.
    UserData::AddCoin(-kBuyPrice);
    UserData::PhysicalAdd(0, kBuyEnergy);
    UserData::CounterInfo()->todayBuyPhysicalTimes += 1;
    ClosePanel();
}

std::string UIFreePhysicalPanel::PanelName() const { return UI::UIFREEPHYSICALPANEL; }

// Without the list object nothing is touched, not even the heading. The heading shows only when
// FillList returns entries. The close callback holds its own copy of the name, so it does not
// depend on the caller's string.
void FillOfferwallList(GameObject& panel, const std::string& panelName) {
    GameObject* list = FindInPanel(panel, "offerwallListC");
    if (!list) return;
    const auto close = [panelName] { CloseByName(panelName); };
    GameObject* entries = OfferwallDoor::Get().FillList(*list, close, close);
    if (GameObject* heading = FindInPanel(panel, "offerTxt")) heading->SetActive(entries != nullptr);
}

void UIFreePhysicalPanel::Awake() {
    UIPhysicalPanel::Awake();
    FillOfferwallList(Owner(), PanelName());
}

void UIFreePhysicalPanel::Buy() {
    if (UserData::Coin() < kBuyPrice) {
        Util::ShowContent("Your coins is not enough");
        return;
    }
    // The request carries the whole balance in hundredths, not the price: 12.5 dollars are sent as
    // 1250. Rounding keeps a float just under a whole cent from losing that cent.
    const int32_t chips = static_cast<int32_t>(std::lround(static_cast<double>(UserData::Coin()) * 100.0));
    const std::string name = PanelName();
    CashServerHelper::BuyToken(chips, [name](const ResponseData<BuyTokenResult>& r) {
        // A refusal leaves the panel open and the energy, balance and daily counter unchanged,
        // since nothing was deducted beforehand.
        if (!r.IsSuccess() || !r.data) {
            Log::W(kTag, "token purchase refused: code {0}", r.code);
            Util::ShowContent("OOPS!Something is wrong");
            return;
        }
        CloseByName(name);
        UserData::PhysicalResetAll(r.data->tokencoin_nums);
        // The balance is taken from the answer instead of subtracting the price here: 1050 chips
        // become 10.5 dollars.
        UserData::SetCoin(static_cast<float>(r.data->balance.chips) * 0.01f);
        UserData::SetGetTokenByVideoCount(r.data->ad_times);
        // Once a day, as the other panel's purchase.
        UserData::CounterInfo()->todayBuyPhysicalTimes += 1;
        // Posted after SetCoin, because listeners such as UIMainDollarsGroup read the balance from
        // UserData when the event arrives.
        EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    });
}

}  // namespace tumbla
