/*
 * Runs one step of the cash-out wizard, from typed code to server answer. Awake collects the
 * widgets and ties field changes to RefreshDigits, and each showing starts with an empty field and
 * a fresh resend wait. Submit and Resend send the stored phone number to the server and note the
 * answer codes in CashOutState. While a submit is unanswered, isSubmiting blocks closing,
 * resending and a second submit.
 */
#include "game/account/UIVerifyPanel.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "game/account/AccountPanelParts.h"
#include "game/account/CashOutState.h"
#include "game/account/UICashPanel.h"
#include "game/core/TimerManager.h"
#include "game/net/CashServerErrorCode.h"
#include "game/net/CashServerHelper.h"
#include "game/state/UserData.h"

namespace tumbla {

void UIVerifyPanel::ReadFields(const nlohmann::json& fields, const TemplateContext&) {
    ReadColorField(fields, "showColor", showColor);
    ReadColorField(fields, "hideColor", hideColor);
}

void UIVerifyPanel::Awake() {
    GameObject& panel = Owner();
    inputField = AccountPanels::Find<InputField>(panel, "inputField");
    resendBtn = AccountPanels::Find<Button>(panel, "resendBtn");
    for (int32_t i = 0; i < kDigits; ++i) {
        // Missing boxes are skipped, not kept as null, so later ones move down: without "num2",
        // "num3" sits at index 2. The vectors therefore hold valid pointers only, and their sizes
        // count the boxes found rather than kDigits.
        if (auto* t = AccountPanels::Find<UiText>(panel, "num" + std::to_string(i))) numTexts.push_back(t);
        if (auto* line = AccountPanels::Find<UiImage>(panel, "line" + std::to_string(i)))
            numDownlineImgs.push_back(line);
    }
    auto self = ComponentRef<UIVerifyPanel>::From(this);
    if (inputField) {
        inputField->onValueChanged.AddListener([self](const std::string&) {
            if (UIVerifyPanel* p = self.Get()) p->RefreshDigits();
        });
    }
    BindButton(panel, "closeBtn", [self] {
        if (UIVerifyPanel* p = self.Get()) p->CloseStep();
    });
    BindButton(panel, "submitBtn", [self] {
        if (UIVerifyPanel* p = self.Get()) p->Submit();
    });
    BindButton(panel, "resendBtn", [self] {
        if (UIVerifyPanel* p = self.Get()) p->Resend();
    });
}

// The object's handle index is part of the key, so two live panels do not share one resend timer.
std::string UIVerifyPanel::TimerKey() const {
    return "UIVerifyPanel.resend." + std::to_string(Owner().Handle().index);
}

void UIVerifyPanel::RestartWait() {
    if (resendBtn) resendBtn->interactable = false;
    auto self = ComponentRef<UIVerifyPanel>::From(this);
    // Runs once, after kResendWait. The callback looks up the panel again and checks its button,
    // since either may be absent by then.
    TimerManager::Start(
        TimerKey(),
        [self] {
            if (UIVerifyPanel* p = self.Get())
                if (p->resendBtn) p->resendBtn->interactable = true;
        },
        0.0f, kResendWait, 1);
}

void UIVerifyPanel::OnEnable() {
    RestartWait();
    if (inputField) inputField->SetText("");
    // Called directly as well as through the field's listener, so the boxes are also cleared when
    // there is no field or when setting the text raises no change.
    RefreshDigits();
}

// A hidden panel keeps no wait running; the next OnEnable starts a full one.
void UIVerifyPanel::OnDisable() { TimerManager::Stop(TimerKey()); }

void UIVerifyPanel::RefreshDigits() {
    const std::string text = inputField ? inputField->Text() : std::string();
    for (size_t i = 0; i < numTexts.size(); ++i) numTexts[i]->text = i < text.size() ? text.substr(i, 1) : "";
    for (size_t i = 0; i < numDownlineImgs.size(); ++i)
        numDownlineImgs[i]->color = i < text.size() ? showColor : hideColor;
}

void UIVerifyPanel::CloseStep() {
    if (isSubmiting) return;
    if (UICashPanel* wizard = UICashPanel::instance()) wizard->ShowPhoneNumPanel();
}

void UIVerifyPanel::Submit() {
    // The length is compared with the boxes found in Awake. A code of another length is ignored
    // without a message, and so is a press while a request is running.
    if (isSubmiting || !inputField || inputField->Text().size() != numTexts.size()) return;
    isSubmiting = true;
    // Locked so that the text on screen stays the code that was sent until the answer comes.
    inputField->interactable = false;
    const auto account = UserData::AccountInfo();
    auto self = ComponentRef<UIVerifyPanel>::From(this);
    // This panel always asks for the token rule (number 1).
    CashServerHelper::CashApply(
        1, account->withDrawInfo.phone, account->withDrawInfo.paypal, "", inputField->Text(), "",
        [self](const ResponseData<BalanceResult>& r) {
            // This and the balance come before the panel check, because a paid cash-out must reach
            // the player's data even if the panel was destroyed meanwhile.
            CashOutState::NoteAnswer(r.code);
            // All three balances follow a paid cash-out, or the server's
            // deduction would be undone by the next copy of the player's.
            if (r.code == CashServerErrorCode::C_0 && r.data) CashOutState::ApplyBalance(r.data->balance);
            UIVerifyPanel* p = self.Get();
            if (!p) return;
            // Only a wrong code empties the field for a new try; after other answers the typed
            // text stays.
            if (r.code == CashServerErrorCode::C_70202) {
                if (p->inputField) p->inputField->SetText("");
                p->RefreshDigits();
                AccountPanels::Toast(1059, "The verification code is wrong.");
            }
            // Cleared for each answer, good or bad; otherwise submit, resend and close would stay
            // blocked.
            p->isSubmiting = false;
            if (p->inputField) p->inputField->interactable = true;
        });
}

void UIVerifyPanel::Resend() {
    if (isSubmiting) return;
    // The wait starts with the request, not with its answer, so a failed send also costs the full
    // wait. The callback below uses nothing of the panel and can report the failure after it has
    // closed.
    RestartWait();
    CashServerHelper::SendVerifyCode(UserData::AccountInfo()->withDrawInfo.phone,
                                     [](const ResponseData<std::string>& r) {
                                         CashOutState::NoteVerifyAnswer(r.code);
                                         if (r.code != CashServerErrorCode::C_0)
                                             AccountPanels::Toast(1058, "The code could not be sent. Please try again.");
                                     });
}

}  // namespace tumbla
