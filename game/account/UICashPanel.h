#pragma once
// The cash-out wizard ("UICashOutPanel"): the e-mail step, then the phone
// step with the verification code, sharing one confirm button whose action
// each step replaces. Also holds the code entry sub-panel and the two result
// sub-panels, which no flow of the game opens (scripts and tests do).
//
// Sub-panels below the panel's content, by name: "cashoutPanel" (e-mail
// step, UICashOutPanel), "phoneNumPanel" (UIPhoneNumberPanel),
// "verifyPanel" (UIVerifyPanel), "failPanel" (UICashFailPanel),
// "successPanel" (UICashSuccessPanel); the shared button "btnConfirm".
//
// `type` is the chosen rule's num, set by the caller right after Open.

#include <cstdint>

#include "engine/core/Component.h"
#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

class UICashOutPanel;
class UIPhoneNumberPanel;
class UIVerifyPanel;

class UICashPanel : public Component {
public:
    enum class Step { Email, Phone, Verify, Fail, Success };

    // The open wizard, or nullptr.
    static UICashPanel* instance();
    // Shows "UICashOutPanel"; its wizard, or nullptr without a panel manager.
    static UICashPanel* Open();

    int32_t type = 0;

    void Awake() override;
    void OnDestroy() override;

    void ShowCashOutPanel();
    void ShowPhoneNumPanel();
    void ShowVerifyPanel();
    void ShowFailPanel(const ResponseData<BalanceResult>& response);
    void ShowSuccessPanel();
    void Close();
    void setType(int32_t value);

    Step CurrentStep() const { return step; }
    static const char* StepName(Step step);
    UICashOutPanel* EmailStep() const;
    UIPhoneNumberPanel* PhoneStep() const;
    UIVerifyPanel* VerifyStep() const;

private:
    void ShowOnly(const char* subPanel, bool confirmButton);
    Step step = Step::Email;
};

}  // namespace tumbla
