/*
 * Shows the player's tokens, dollars and cards against the cash-out rules and starts a cash-out
 * from any of them. Awake wires the buttons, fills the texts and subscribes to balance events,
 * each of which redraws one line. A press on a balance button looks up the rule and balance afresh
 * and opens either the wizard, with the rule's number, or the note that tells what is short.
 */
#include "game/account/UIConvertPanel.h"

#include "engine/base/NumberFormat.h"
#include "game/account/AccountPanelParts.h"
#include "game/account/CashLines.h"
#include "game/account/CashRuleManager.h"
#include "game/account/UICashPanel.h"
#include "game/account/UICashShortNotePanel.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "UIConvertPanel";
constexpr int32_t kFruitKinds = 39;

// Shows just the whole part of the payout, or "-" when the kind has no rule.
std::string PayoutText(CashEnum kind) {
    auto rule = CashRuleManager::GetCashRule(kind);
    return rule ? std::to_string(CashLines::IntegerPart(rule->out_amount)) : std::string("-");
}

// The wizard is already on its first step when the number arrives, which is why setType also
// passes it to the phone step.
void OpenWizard(const CashOutRule& rule) {
    if (UICashPanel* wizard = UICashPanel::Open()) wizard->setType(rule.num);
}

}  // namespace

void UIConvertPanel::Awake() {
    GameObject& panel = Owner();
    AccountPanels::SetActive(panel, "bottomAppleHintText", false);
    // Buttons and event handlers below hold this checked reference, because they may be called
    // after the panel is destroyed.
    auto self = ComponentRef<UIConvertPanel>::From(this);
    BindButton(panel, "closeBtn", [] { AccountPanels::Close(UI::UICONVERTPANEL); });
    // The info panel's content type belongs to that panel's owner.
    BindButton(panel, "infoBtn", [] { AccountPanels::Show(UI::UIINFOPANEL); });
    BindButton(panel, "historyBtn", [] { AccountPanels::Show(UI::UIRECORDPANEL); });
    BindButton(panel, "tokenBtn", [self] {
        if (UIConvertPanel* p = self.Get()) p->OnTokenBtn();
    });
    BindButton(panel, "cashBtn", [self] {
        if (UIConvertPanel* p = self.Get()) p->OnCashBtn();
    });
    BindButton(panel, "cardBtn", [self] {
        if (UIConvertPanel* p = self.Get()) p->OnCardBtn();
    });
    auto taskNote = [] { UICashShortNotePanel::Open(UICashShortNotePanel::Type::TaskShort); };
    BindButton(panel, "bonusBtn", taskNote);
    BindButton(panel, "collectBtn", taskNote);
    BindButton(panel, "bonusHintBtn", [] { AccountPanels::Show(UI::UIINFOPANEL); });
    BindButton(panel, "collectHintBtn", [] { AccountPanels::Show(UI::UICOLLECTIONPANEL); });

    SetPanelText(panel, "hintCurrentText", CashLines::Highlight("0") + "1");
    // The highlighted part is the current count and the plain part the total: with 12 kinds
    // collected, "12" is highlighted and "39" follows.
    SetPanelText(panel, "collectCurrentText",
                 CashLines::Highlight(std::to_string(UserData::FruitCollectTypeCount())) + std::to_string(kFruitKinds));
    SetPanelText(panel, "tokenDollarText", PayoutText(CashEnum::TOKEN));
    SetPanelText(panel, "cashDollarText", PayoutText(CashEnum::DOLLAR));
    SetPanelText(panel, "cardDollarText", PayoutText(CashEnum::CARD));

    // Filled once by hand, since the events below report later changes and not the present
    // balances.
    RefreshToken();
    RefreshDollar();
    RefreshCard();
    // The event names mislead: UPDATECOIN redraws the token line, while the dollar line, which
    // reads UserData::Coin, follows UPDATEHBCASH. Swapping them would leave both lines stale.
    coinEvent = EventCenter::Subscribe(EventID::UPDATECOIN, [self](const EventPayload&) {
        if (UIConvertPanel* p = self.Get()) p->RefreshToken();
    });
    cashEvent = EventCenter::Subscribe(EventID::UPDATEHBCASH, [self](const EventPayload&) {
        if (UIConvertPanel* p = self.Get()) p->RefreshDollar();
    });
    cardEvent = EventCenter::Subscribe(EventID::UPDATE_AMAZON_CARD, [self](const EventPayload&) {
        if (UIConvertPanel* p = self.Get()) p->RefreshCard();
    });
}

// Ends the subscriptions together with the panel, so handlers do not pile up each time it is
// opened.
void UIConvertPanel::OnDestroy() {
    coinEvent.Reset();
    cashEvent.Reset();
    cardEvent.Reset();
}

// The rule is fetched on every refresh, so a line that showed "-" gets its numbers at the next
// event after a rule becomes available.
void UIConvertPanel::RefreshToken() {
    auto rule = CashRuleManager::GetCashRule(CashEnum::TOKEN);
    SetPanelText(Owner(), "tokenNumText", rule ? CashLines::TokenLine(*rule, UserData::Token()) : "-");
}

void UIConvertPanel::RefreshDollar() {
    auto rule = CashRuleManager::GetCashRule(CashEnum::DOLLAR);
    SetPanelText(Owner(), "cashNumText", rule ? CashLines::DollarLine(*rule, UserData::Coin()) : "-");
}

void UIConvertPanel::RefreshCard() {
    auto rule = CashRuleManager::GetCashRule(CashEnum::CARD);
    SetPanelText(Owner(), "cardNumText", rule ? CashLines::CardLine(*rule, UserData::AmazonCard()) : "-");
}

// Without a rule there is neither an amount to compare nor a number for the wizard, so the press
// is just logged. The card and cash buttons follow the same path with their own rule and balance.
void UIConvertPanel::OnTokenBtn() {
    auto rule = CashRuleManager::GetCashRule(CashEnum::TOKEN);
    if (!rule) {
        Log::W(kTag, "no token cash rule");
        return;
    }
    // Tests the balance at the time of the press, not the one last drawn.
    if (CashLines::TokenPasses(*rule, UserData::Token())) {
        OpenWizard(*rule);
    } else {
        UICashShortNotePanel::Open(UICashShortNotePanel::Type::TokenShort);
    }
}

void UIConvertPanel::OnCardBtn() {
    auto rule = CashRuleManager::GetCashRule(CashEnum::CARD);
    if (!rule) {
        Log::W(kTag, "no card cash rule");
        return;
    }
    if (CashLines::CardPasses(*rule, UserData::AmazonCard())) {
        OpenWizard(*rule);
    } else {
        UICashShortNotePanel::Open(UICashShortNotePanel::Type::CardShort);
    }
}

void UIConvertPanel::OnCashBtn() {
    auto rule = CashRuleManager::GetCashRule(CashEnum::DOLLAR);
    if (!rule) {
        Log::W(kTag, "no dollar cash rule");
        return;
    }
    // The dollar balance is UserData::Coin, the same value RefreshDollar draws; the two must stay
    // in step, or the button would contradict the line beside it.
    if (CashLines::DollarPasses(*rule, UserData::Coin())) {
        OpenWizard(*rule);
    } else {
        UICashShortNotePanel::Open(UICashShortNotePanel::Type::MoneyShort);
    }
}

}  // namespace tumbla
