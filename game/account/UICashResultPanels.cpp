/*
 * Wires the buttons of the wizard's failure and success sub-panels, which act on the wizard as a
 * whole and keep no state.
 */
#include "game/account/UICashResultPanels.h"

#include "game/account/AccountPanelParts.h"
#include "game/account/UICashPanel.h"
#include "game/core/UI.h"
#include "game/net/CashServerErrorCode.h"

namespace tumbla {

void UICashFailPanel::Awake() {
    BindButton(Owner(), "closeBtn", [] {
        // The wizard is looked up at the press, so nothing happens if none is open by then.
        if (UICashPanel* wizard = UICashPanel::instance()) wizard->ShowCashOutPanel();
    });
    BindButton(Owner(), "okBtn", [] { AccountPanels::Close(UI::UICASHOUTPANEL); });
}

void UICashFailPanel::Show(const ResponseData<BalanceResult>& response) {
    // For other codes the text stays as it was, including a reason from an earlier call. A 50105
    // without a message clears it.
    if (response.code == CashServerErrorCode::C_50105)
        SetPanelText(Owner(), "failedResasonText", response.message.value_or(std::string()));
}

void UICashSuccessPanel::Awake() {
    auto close = [] { AccountPanels::Close(UI::UICASHOUTPANEL); };
    BindButton(Owner(), "closeBtn", close);
    BindButton(Owner(), "successBtn", close);
}

}  // namespace tumbla
