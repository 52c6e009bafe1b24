/*
 * Runs the cash-out wizard as a set of sub-panels of which one is active at a time. Each Show
 * method records the step, switches the sub-panels through ShowOnly and, for the e-mail and phone
 * steps, gives the shared confirm button a new action. The steps find the open wizard through
 * instance and call back into it to move on, so the reference set in Awake has to be in place
 * before any step acts.
 */
#include "game/account/UICashPanel.h"

#include "engine/core/Handles.h"
#include "game/account/AccountPanelParts.h"
#include "game/account/UICashOutPanel.h"
#include "game/account/UICashResultPanels.h"
#include "game/account/UIPhoneNumberPanel.h"
#include "game/account/UIVerifyPanel.h"
#include "game/core/UI.h"

namespace tumbla {
namespace {

ComponentRef<UICashPanel>& Instance() {
    static ComponentRef<UICashPanel> ref;
    return ref;
}

// ShowOnly walks this list, so a sub-panel missing from it would be neither shown nor hidden. The
// names passed to ShowOnly must match these exactly.
constexpr const char* kSubPanels[] = {"cashoutPanel", "phoneNumPanel", "verifyPanel", "failPanel", "successPanel"};

}  // namespace

UICashPanel* UICashPanel::instance() { return Instance().Get(); }

UICashPanel* UICashPanel::Open() {
    GameObject* root = AccountPanels::Show(UI::UICASHOUTPANEL);
    return root ? root->GetComponent<UICashPanel>() : nullptr;
}

void UICashPanel::Awake() {
    Instance() = ComponentRef<UICashPanel>::From(this);
    BindButton(Owner(), "btnClose", [] { AccountPanels::Close(UI::UICASHOUTPANEL); });
    // The wizard starts on the e-mail step while `type` may still be 0; setType and
    // ShowPhoneNumPanel pass the value on later.
    ShowCashOutPanel();
}

void UICashPanel::OnDestroy() {
    // Cleared only while it still points here, so an old wizard destroyed after a new one has
    // registered does not wipe out the new reference.
    if (Instance().Get() == this) Instance() = {};
}

void UICashPanel::ShowOnly(const char* subPanel, bool confirmButton) {
    // The string_view makes this a comparison of characters; comparing the two pointers would
    // compare addresses.
    for (const char* name : kSubPanels) AccountPanels::SetActive(Owner(), name, std::string_view(name) == subPanel);
    AccountPanels::SetActive(Owner(), "btnConfirm", confirmButton);
}

void UICashPanel::ShowCashOutPanel() {
    step = Step::Email;
    ShowOnly("cashoutPanel", true);
    // The button keeps a reference that is checked at each press, not `this`, so a press after the
    // wizard has gone does nothing.
    auto self = ComponentRef<UICashPanel>::From(this);
    BindButton(Owner(), "btnConfirm", [self] {
        if (UICashPanel* p = self.Get())
            if (UICashOutPanel* email = p->EmailStep()) email->Confirm();
    });
}

void UICashPanel::ShowPhoneNumPanel() {
    step = Step::Phone;
    ShowOnly("phoneNumPanel", true);
    // Hands over the type again on entry, so the phone step has the current one however `type` was
    // set, even by a direct write to the public field.
    if (UIPhoneNumberPanel* phone = PhoneStep()) phone->SetType(type);
    auto self = ComponentRef<UICashPanel>::From(this);
    BindButton(Owner(), "btnConfirm", [self] {
        if (UICashPanel* p = self.Get())
            if (UIPhoneNumberPanel* phone = p->PhoneStep()) phone->ConfirmVerifyCode();
    });
}

void UICashPanel::ShowVerifyPanel() {
    step = Step::Verify;
    // The confirm button is hidden rather than unbound: it keeps the last step's action until the
    // e-mail or phone step binds it anew.
    ShowOnly("verifyPanel", false);
}

void UICashPanel::ShowFailPanel(const ResponseData<BalanceResult>& response) {
    step = Step::Fail;
    ShowOnly("failPanel", false);
    if (auto* fail = AccountPanels::Find<UICashFailPanel>(Owner(), "failPanel")) fail->Show(response);
}

void UICashPanel::ShowSuccessPanel() {
    step = Step::Success;
    ShowOnly("successPanel", false);
}

void UICashPanel::Close() { AccountPanels::Close(UI::UICASHOUTPANEL); }

void UICashPanel::setType(int32_t value) {
    type = value;
    if (UIPhoneNumberPanel* phone = PhoneStep()) phone->SetType(type);
}

const char* UICashPanel::StepName(Step s) {
    switch (s) {
        case Step::Email: return "email";
        case Step::Phone: return "phone";
        case Step::Verify: return "verify";
        case Step::Fail: return "fail";
        case Step::Success: return "success";
    }
    // Reached only by a value outside the enumerators, such as one cast from a number.
    return "?";
}

UICashOutPanel* UICashPanel::EmailStep() const { return AccountPanels::Find<UICashOutPanel>(Owner(), "cashoutPanel"); }
UIPhoneNumberPanel* UICashPanel::PhoneStep() const {
    return AccountPanels::Find<UIPhoneNumberPanel>(Owner(), "phoneNumPanel");
}
UIVerifyPanel* UICashPanel::VerifyStep() const { return AccountPanels::Find<UIVerifyPanel>(Owner(), "verifyPanel"); }

}  // namespace tumbla
