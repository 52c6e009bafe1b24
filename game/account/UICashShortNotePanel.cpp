/*
 * Shows one of four notes about what a cash-out still lacks. Open brings up the panel and passes
 * the type to Show, which switches the contents and computes the shortfall text from the matching
 * cash rule and the player's balance at that moment. The text is not refreshed while the note
 * stays open.
 */
#include "game/account/UICashShortNotePanel.h"

#include "game/account/AccountPanelParts.h"
#include "game/account/CashLines.h"
#include "game/account/CashRuleManager.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"

namespace tumbla {

UICashShortNotePanel* UICashShortNotePanel::Open(Type type) {
    GameObject* root = AccountPanels::Show(UI::UI_CASHSHORTNOTE_PANEL);
    auto* note = root ? root->GetComponent<UICashShortNotePanel>() : nullptr;
    if (note) note->Show(type);
    return note;
}

void UICashShortNotePanel::Awake() {
    auto close = [] { AccountPanels::Close(UI::UI_CASHSHORTNOTE_PANEL); };
    BindButton(Owner(), "closeBtn", close);
    BindButton(Owner(), "okBtn", close);
}

void UICashShortNotePanel::Show(Type type) {
    shown = type;
    GameObject& panel = Owner();
    // Each content is set on every call, so showing a second type on an open note also hides the
    // first.
    AccountPanels::SetActive(panel, "tokenShort", type == Type::TokenShort);
    AccountPanels::SetActive(panel, "moneyShort", type == Type::MoneyShort);
    AccountPanels::SetActive(panel, "cardShort", type == Type::CardShort);
    AccountPanels::SetActive(panel, "taskShort", type == Type::TaskShort);
    switch (type) {
        case Type::TokenShort:
            // Without a rule the content is still active but its number text is left untouched.
            // The same holds for the money and card cases.
            if (auto rule = CashRuleManager::GetCashRule(CashEnum::TOKEN))
                SetPanelText(panel, "tokenShortNumberText", CashLines::TokenShortText(*rule, UserData::Token()));
            break;
        case Type::MoneyShort:
            if (auto rule = CashRuleManager::GetCashRule(CashEnum::DOLLAR))
                SetPanelText(panel, "moneyShortNumberText", CashLines::MoneyShortText(*rule, UserData::Coin()));
            break;
        case Type::CardShort:
            if (auto rule = CashRuleManager::GetCashRule(CashEnum::CARD))
                SetPanelText(panel, "cardShortNumberText", CashLines::CardShortText(*rule, UserData::AmazonCard()));
            break;
        // A task has no balance to compare, so there is no number to fill in.
        case Type::TaskShort:
            break;
    }
}

}  // namespace tumbla
