/*
 * Drives an account panel and a reward panel. The account panel redraws itself from the stored
 * profile at creation and on each login event, holding its subscription until it is destroyed. The
 * reward panel reads the static amount and type once, in Awake, so they must be set before it is
 * created, whereas the static callback is read only at destruction. Awake also decides between a
 * plain first gift, which merely closes, and a video reward, whose button follows a readiness
 * check repeated by a timer.
 */
#include "game/account/UIWalletPanels.h"

#include "engine/base/NumberFormat.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/account/AccountPanelParts.h"
#include "game/core/EventID.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/StringExtension.h"
#include "game/net/VeskWebRequestUtil.h"
#include "game/state/UserData.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

void UIHBPanel::Awake() {
    BindButton(Owner(), "closeBtn", [] { AccountPanels::Close(UI::UIHBPANEL); });
    BindButton(Owner(), "withdrawBtn", [] {
        AccountPanels::Show(UI::UIWALLETPANEL);
        AccountPanels::Close(UI::UIHBPANEL);
    });
    auto self = ComponentRef<UIHBPanel>::From(this);
    loginEvent = EventCenter::Subscribe(EventID::FACEBOOKLOGIN, [self](const EventPayload&) {
        if (UIHBPanel* p = self.Get()) p->Refresh();
    });
    Refresh();
}

void UIHBPanel::OnDestroy() { loginEvent.Reset(); }

void UIHBPanel::Refresh() {
    const FBUserInfo& fb = UserData::AccountInfo()->fbUserInfo;
    const bool bound = !fb.IsDefault();
    AccountPanels::SetActive(Owner(), "accountInfo", bound);
    AccountPanels::SetActive(Owner(), "bindHint", !bound);
    // Unbound, the name and picture are left untouched; they sit unseen until a login event brings
    // another Refresh.
    if (!bound) return;
    SetPanelText(Owner(), "textName", fb.name.value_or(std::string()));
    auto self = ComponentRef<UIHBPanel>::From(this);
    VeskWebRequestUtil::GetImage(fb.picAddress.value_or(std::string()), [self](bool ok, ImagePtr picture) {
        UIHBPanel* p = self.Get();
        // One test covers a closed panel, a failed download and an empty result; in each case the
        // picture already shown stays.
        if (!p || !ok || !picture) return;
        if (auto* head = AccountPanels::Find<UiImage>(p->Owner(), "imageHead")) {
            auto sprite = std::make_shared<Sprite>();
            sprite->name = "head";
            sprite->texture = picture;
            sprite->rect = {0, 0, picture->width, picture->height};
            head->SetSprite(std::move(sprite));
        }
    });
}

void UICashRewardPanel::Awake() {
    GameObject& panel = Owner();
    // Read before the line below writes it, or the gift could not occur. With type 0 and no stored
    // value, 0 != 1 gives the gift; the next panel reads 1 and does not. A first panel of another
    // type also writes the 1 and so uses up the gift.
    firstRunGift = curRewardType == 0 && PlayerPrefs::GetInt("isFirstSetup", 0) != 1;
    PlayerPrefs::SetInt("isFirstSetup", 1);
    BindButton(panel, "closeBtn", [] { AccountPanels::Close(UI::UICASHREWARDPANEL); });
    auto self = ComponentRef<UICashRewardPanel>::From(this);
    BindButton(panel, "claimBtn", [self] {
        if (UICashRewardPanel* p = self.Get()) p->Claim();
    });
    const float dollars = firstRunGift ? 0.0f : UserData::Coin();
    SetPanelText(panel, "amountText", firstRunGift ? std::string("1.00") : NumberFormat::Format(hbCoin, "F2"));
    SetPanelText(panel, "currentText",
                 StringExtension::Format(UiTextFor(1253, "Current balance: ${0}"), NumberFormat::Format(dollars, "F2")));
    // Reward type 3 takes key 5003; a type without a text gives the fallback, an empty
    // description.
    SetPanelText(panel, "descText", UiTextFor(5000 + curRewardType, ""));
    if (firstRunGift) {
        AccountPanels::SetActive(panel, "videoIcon", false);
        SetPanelText(panel, "claimText", UiTextFor(2032, "Claim"));
        // The gift needs no video, so it skips the readiness check and its timer, and the claim
        // button is not disabled for want of an ad.
        return;
    }
    // Checked at once, so the button is right from the start, then every second, because a video
    // may become ready or stop being ready while the panel is open.
    RefreshVideoState();
    TimerManager::Start(
        kLoopCheckTimer,
        [self] {
            if (UICashRewardPanel* p = self.Get()) p->RefreshVideoState();
        },
        0.0f, 1.0f, TimerManager::Endless);
}

void UICashRewardPanel::RefreshVideoState() {
    if (auto* claim = AccountPanels::Find<Button>(Owner(), "claimBtn"))
        claim->interactable = CashRewardVideoDoor::Get().IsReady();
}

void UICashRewardPanel::Claim() {
    if (firstRunGift) {
        AccountPanels::Close(UI::UICASHREWARDPANEL);
        return;
    }
    CashRewardVideoDoor::Get().Play([](int32_t event) {
        // The callback captures nothing, so it can run after the panel is gone. With the default
        // door event 4 comes at once and claiming simply closes the panel.
        if (event == 3 || event == 4) AccountPanels::Close(UI::UICASHREWARDPANEL);
    });
}

void UICashRewardPanel::OnDestroy() {
    // Also reached after a first gift, which never started this timer.
    TimerManager::Stop(kLoopCheckTimer);
    if (func) {
        // Moved out and cleared before it runs, so it runs only once, and a callback that sets
        // func for the next panel does not have that new value wiped.
        auto run = std::move(func);
        func = nullptr;
        run();
    }
}

void UICashRewardPanel::ResetForTests() {
    hbCoin = 0.0f;
    curRewardType = 0;
    func = nullptr;
    CashRewardVideoDoor::Reset();
}

}  // namespace tumbla
