/*
 * Asks the server for a verification code and submits the typed code with the cash-out request.
 * SendCode writes the number and calling code into the account's withDrawInfo and sends the
 * request; a successful answer starts the countdown, which StartWait, Tick and EndWait run on a
 * TimerManager timer. ConfirmVerifyCode sends the stored number with the code and handles the
 * answer. isSend and isSubmiting each bar a second request while one is under way, and isSend
 * stays set through the countdown as well.
 */
#include "game/account/UIPhoneNumberPanel.h"

#include <algorithm>

#include "engine/base/NumberFormat.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/account/AccountPanelParts.h"
#include "game/account/CashOutState.h"
#include "game/account/PhoneZoneConfig.h"
#include "game/account/UICashPanel.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/net/CashServerErrorCode.h"
#include "game/net/CashServerHelper.h"
#include "game/state/UserData.h"
#include "game/ui/UIResultPanel.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "UIPhoneNumberPanel";
constexpr const char* kAtlas = "SpriteAtlas/UIAtlas";

std::string SendText() { return UiTextFor(1020, "Send Code"); }

}  // namespace

void UIPhoneNumberPanel::Awake() {
    GameObject& panel = Owner();
    inputPhoneNumber = AccountPanels::Find<InputField>(panel, "inputPhoneNumber");
    inputVerify = AccountPanels::Find<InputField>(panel, "inputVerify");
    imgSend = AccountPanels::Find<UiImage>(panel, "btnSend");
    textSend = AccountPanels::Find<UiText>(panel, "textSend");
    textZone = AccountPanels::Find<UiText>(panel, "textZone");
    if (inputPhoneNumber) inputPhoneNumber->SetText(UserData::AccountInfo()->withDrawInfo.phone);
    // Calling code 49 is shown as "+49|". SendCode strips these signs to get the number back, so a
    // change of the format has to be made in both places.
    if (textZone) textZone->text = "+" + std::to_string(PhoneZoneConfig::ZoneOfCountry(GlobalData::country)) + "|";
    auto self = ComponentRef<UIPhoneNumberPanel>::From(this);
    BindButton(panel, "btnSend", [self] {
        if (UIPhoneNumberPanel* p = self.Get()) p->SendCode();
    });
}

void UIPhoneNumberPanel::OnDestroy() { TimerManager::Stop(TimerKey()); }

// The object's index keeps this panel's timer apart from another panel's. StartWait and OnDestroy
// must use the same key, or the timer would not be stopped.
std::string UIPhoneNumberPanel::TimerKey() const {
    return "UIPhoneNumberPanel.countDown." + std::to_string(Owner().Handle().index);
}

void UIPhoneNumberPanel::SendCode() {
    if (isSend) return;
    const std::string phone = inputPhoneNumber ? inputPhoneNumber->Text() : std::string();
    if (phone.empty()) {
        AccountPanels::Toast(4057, "Please enter your phone number.");
        return;
    }
    // Set before the request goes out, so taps are ignored while the answer is pending. A failed
    // answer clears it at once, a successful one through EndWait.
    isSend = true;
    std::string zoneText = textZone ? textZone->text : std::string();
    std::erase_if(zoneText, [](char c) { return c == '+' || c == '|' || c == ' '; });
    const std::optional<double> zone = NumberFormat::TryParse(zoneText);
    // A value below 0 or from 1000000 up falls back to 1, as does text that is no number; the
    // range check also keeps the cast within int32_t.
    const int32_t zoneIndex = zone && *zone >= 0 && *zone < 1e6 ? static_cast<int32_t>(*zone) : 1;
    if (!zone) Log::W(kTag, "calling code \"{0}\" is no number; 1 is used", zoneText);
    auto& info = UserData::AccountInfo()->withDrawInfo;
    info.zoneIndex = zoneIndex;
    info.zone = std::to_string(zoneIndex);
    // ConfirmVerifyCode reads the number from here and not from the field, so an edit made after
    // the code was requested does not change the number that is submitted.
    info.phone = phone;
    auto self = ComponentRef<UIPhoneNumberPanel>::From(this);
    CashServerHelper::SendVerifyCode(phone, [self](const ResponseData<std::string>& r) {
        CashOutState::NoteVerifyAnswer(r.code);
        UIPhoneNumberPanel* p = self.Get();
        if (!p) return;  // the wizard closed meanwhile
        if (r.code == CashServerErrorCode::C_0) {
            p->StartWait();
        } else {
            AccountPanels::Toast(1058, "The code could not be sent. Please try again.");
            p->isSend = false;
        }
    });
}

void UIPhoneNumberPanel::StartWait() {
    countDown = COUNTDOWN;
    if (imgSend) imgSend->SetSprite(kAtlas, "btn_grey_84");
    Tick();
    auto self = ComponentRef<UIPhoneNumberPanel>::From(this);
    // 59 now, one less each second down to 0; a second after 0 the button is ready again.
    TimerManager::Start(
        TimerKey(),
        [self] {
            if (UIPhoneNumberPanel* p = self.Get()) {
                // It takes 59 calls to bring 59 down to 0, and the sixtieth ends the wait, so
                // COUNTDOWN repeats are just enough; fewer would leave the button grey.
                if (p->countDown > 0) {
                    p->Tick();
                } else {
                    p->EndWait();
                }
            }
        },
        0.0f, 1.0f, COUNTDOWN);
}

void UIPhoneNumberPanel::Tick() {
    countDown -= 1;
    if (textSend) textSend->text = std::to_string(countDown);
}

void UIPhoneNumberPanel::EndWait() {
    if (imgSend) imgSend->SetSprite(kAtlas, "btn_red_84");
    if (textSend) textSend->text = SendText();
    isSend = false;
}

void UIPhoneNumberPanel::ConfirmVerifyCode() {
    if (isSubmiting) return;
    const std::string code = inputVerify ? inputVerify->Text() : std::string();
    // Checked before isSubmiting is set, so a code of the wrong length costs no request and leaves
    // the field editable.
    if (code.size() != 6) {
        AccountPanels::Toast(1059, "The verification code is wrong.");
        return;
    }
    isSubmiting = true;
    if (inputVerify) inputVerify->interactable = false;
    const auto account = UserData::AccountInfo();
    auto self = ComponentRef<UIPhoneNumberPanel>::From(this);
    CashServerHelper::CashApply(
        type, account->withDrawInfo.phone, account->withDrawInfo.paypal, account->fbUserInfo.name.value_or(std::string()), code, "",
        [self](const ResponseData<BalanceResult>& r) {
            CashOutState::NoteAnswer(r.code);
            UIPhoneNumberPanel* p = self.Get();
            // A refused code is the one outcome that keeps the wizard open, with the field emptied
            // for another try. Other error codes close it and show the result panel with the
            // number.
            if (r.code == CashServerErrorCode::C_70202) {
                if (p && p->inputVerify) p->inputVerify->SetText("");
                AccountPanels::Toast(1059, "The verification code is wrong.");
            } else if (r.code == CashServerErrorCode::C_0) {
                // The server has paid out: the player's copy follows even when
                // the wizard was closed meanwhile.
                if (r.data) CashOutState::ApplyBalance(r.data->balance);
                AccountPanels::Close(UI::UICASHOUTPANEL);
                if (GameObject* shown = AccountPanels::Show(UI::UIRESULTPANEL))
                    if (auto* result = shown->GetComponent<UIResultPanel>())
                        result->SetType(UIResultPanel::ResultType::Success);
            } else {
                AccountPanels::Close(UI::UICASHOUTPANEL);
                if (GameObject* shown = AccountPanels::Show(UI::UIRESULTPANEL))
                    if (auto* result = shown->GetComponent<UIResultPanel>())
                        result->SetType(UIResultPanel::ResultType::Fail).SetInfo(std::to_string(r.code));
            }
            if (p) {
                p->isSubmiting = false;
                if (p->inputVerify) p->inputVerify->interactable = true;
            }
        });
}

}  // namespace tumbla
