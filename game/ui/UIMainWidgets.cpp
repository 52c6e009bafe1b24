/*
 * Keeps the main screen's balances, hint tabs and small buttons in step with the player state.
 * Each balance group and hint stores handles to its parts and subscribes to its event in Awake;
 * the event's payload is ignored and the value is read again from UserData. A balance then goes
 * through Show to ShowBalance and on to the local server's store, while a hint goes through Slide,
 * which moves its tab. Balance groups also draw themselves once at creation, without rolling. The
 * remaining widgets only wire a Button or pick a sprite in Awake.
 */
#include "game/ui/UIMainWidgets.h"

#include <cmath>

#include "engine/base/NumberFormat.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/EventID.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/presentation/TextEffects.h"
#include "game/state/ServerSeams.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIInfoPanel.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

namespace MainFormats {
std::string Tokens(int64_t tokens) {
    return NumberFormat::Format(tokens, "N0");
}
std::string Dollars(float dollars) {
    return NumberFormat::Format(dollars, "0.##");
}
std::string Cards(int32_t cards) {
    return std::to_string(cards);
}
// std::lround takes halves away from zero, so negative amounts round the same way as positive
// ones.
int32_t DollarsToCents(float dollars) {
    // 1.05 dollars in a float is 1.0499999: truncation would store 104.
    return static_cast<int32_t>(std::lround(static_cast<double>(dollars) * 100.0));
}
}  // namespace MainFormats

namespace {

// A child that is not found gives an empty handle instead of failing, and the code that uses the
// handle skips its work when Get returns null. A template may therefore leave a part out.
ObjectHandle Part(Component& c, std::string_view name) {
    GameObject* o = FindInPanel(c.Owner(), name);
    return o ? o->Handle() : ObjectHandle{};
}

void SetText(ObjectHandle h, const std::string& text) {
    if (GameObject* o = h.Get())
        if (auto* t = o->GetComponent<UiText>()) t->text = text;
}

// A balance text: with a TextRoll on it the number rolls from what it shows
// now to `value` (at creation it is set at once); without one it is set.
void ShowBalance(ObjectHandle h, int64_t value, bool roll, std::string (*format)(int64_t)) {
    GameObject* o = h.Get();
    if (!o) return;
    if (auto* r = o->GetComponent<TextRoll>()) {
        // A format already on the roll is kept; the caller's is only the default.
        if (!r->format) r->format = format;
        // Starting from Shown() lets a change that arrives in the middle of a roll go on from the
        // number on screen. Without rolling, both ends are the same value, so there is no distance
        // to cover.
        r->ChangeText(roll ? r->Shown() : value, value);
        return;
    }
    if (auto* t = o->GetComponent<UiText>()) t->text = format(value);
}

// These three wrappers give the formatters the one signature ShowBalance takes, a plain function
// pointer on int64_t.
std::string TokenText(int64_t tokens) {
    return MainFormats::Tokens(tokens);
}
// The dollar text rolls in cents so that it passes through whole cents only.
std::string CentsText(int64_t cents) {
    // 1250 cents become 12.5f and read "12.5"; 1205 cents read "12.05".
    return MainFormats::Dollars(static_cast<float>(cents) / 100.0f);
}
// The narrowing loses nothing here, because the value started as the int32_t count read in
// UIMainCardGroup::Show.
std::string CardText(int64_t cards) {
    return MainFormats::Cards(static_cast<int32_t>(cards));
}

// The Button on the widget's own object opens `panel`.
void OpenOnClick(Component& c, const char* panel) {
    // The lambda keeps the pointer and not a copy of the text, so `panel` must outlive the button;
    // the callers pass UI constants. The manager is looked up at the tap, and a tap without one
    // does nothing.
    if (auto* b = c.Owner().GetComponent<Button>())
        Util::AddClick(*b, [panel] {
            if (PanelManager* m = PanelManager::Instance()) m->Show(panel);
        });
}

}  // namespace

// ---- balances ---------------------------------------------------------------

void UIMainTokenGroup::Awake() {
    // The handle has to be filled before Show below, which writes through it.
    textToken = Part(*this, "textToken");
    EventCenter::AddListener(EventID::UPDATECOIN,
                             NotificationDelegate::Bind(this, &UIMainTokenGroup::Refresh));
    OpenOnClick(*this, UI::UICONVERTPANEL);
    Show(false);
}

void UIMainTokenGroup::OnDestroy() {
    // Names the same object and method as the subscription in Awake; the two must change together.
    EventCenter::RemoveListener(EventID::UPDATECOIN,
                                NotificationDelegate::Bind(this, &UIMainTokenGroup::Refresh));
}

void UIMainTokenGroup::Refresh(const EventPayload&) {
    Show(true);
}

void UIMainTokenGroup::Show(bool roll) {
    const int32_t token = UserData::Token();
    ShowBalance(textToken, token, roll, TokenText);
    // The store gets the final value at once, even while the text is still rolling towards it.
    // Since Awake calls Show too, the store is filled before the first event.
    UserData::ServerMirror().SetToken(token);
}

void UIMainDollarsGroup::Awake() {
    textDollar = Part(*this, "textDollar");
    EventCenter::AddListener(EventID::UPDATEHBCASH,
                             NotificationDelegate::Bind(this, &UIMainDollarsGroup::Refresh));
    OpenOnClick(*this, UI::UICONVERTPANEL);
    Show(false);
}

void UIMainDollarsGroup::OnDestroy() {
    EventCenter::RemoveListener(EventID::UPDATEHBCASH,
                                NotificationDelegate::Bind(this, &UIMainDollarsGroup::Refresh));
}

void UIMainDollarsGroup::Refresh(const EventPayload&) {
    Show(true);
}

void UIMainDollarsGroup::Show(bool roll) {
    // The cents are worked out once and used for both the text and the store, so the two cannot
    // differ: 12.5 dollars give 1250, shown as "12.5" and stored as 1250.
    const int32_t cents = MainFormats::DollarsToCents(UserData::Coin());
    ShowBalance(textDollar, cents, roll, CentsText);
    UserData::ServerMirror().SetCoinChips(cents);
}

void UIMainCardGroup::Awake() {
    textAmazonCard = Part(*this, "textAmazonCard");
    EventCenter::AddListener(EventID::UPDATE_AMAZON_CARD,
                             NotificationDelegate::Bind(this, &UIMainCardGroup::Refresh));
    OpenOnClick(*this, UI::UICONVERTPANEL);
    Show(false);
}

void UIMainCardGroup::OnDestroy() {
    EventCenter::RemoveListener(EventID::UPDATE_AMAZON_CARD,
                                NotificationDelegate::Bind(this, &UIMainCardGroup::Refresh));
}

void UIMainCardGroup::Refresh(const EventPayload&) {
    Show(true);
}

void UIMainCardGroup::Show(bool roll) {
    const int32_t cards = UserData::AmazonCard();
    ShowBalance(textAmazonCard, cards, roll, CardText);
    UserData::ServerMirror().SetAmazonCard(cards);
}

// ---- hints -------------------------------------------------------------------

void UIMainHintBase::Slide(ObjectHandle tab, ObjectHandle text, int32_t value) {
    // The count, target and text are updated even when the tab is missing; only the movement is
    // skipped then. A value of 3 sends the tab to 184, while 0 or less sends it back to 0 with the
    // new number already on it.
    count = value;
    targetX = value > 0 ? kShownX : 0.0f;
    SetText(text, std::to_string(value));
    GameObject* t = tab.Get();
    if (!t || !t->Rect()) return;
    // A slide still running is stopped first, or two tweens would drive the same X. If the count
    // drops to 0 halfway in, the tab turns back from where it is.
    slide.Kill();
    slide = Tweens::DOAnchorPosX(t->transform, targetX, kSlideSeconds);
}

void UIMainSlotsHint::Awake() {
    hintSlot = Part(*this, "hintSlot");
    textSlot = Part(*this, "textSlot");
    EventCenter::AddListener(EventID::ON_ADD_SLOTS_NUM,
                             NotificationDelegate::Bind(this, &UIMainSlotsHint::Refresh));
}

void UIMainSlotsHint::OnDestroy() {
    EventCenter::RemoveListener(EventID::ON_ADD_SLOTS_NUM,
                                NotificationDelegate::Bind(this, &UIMainSlotsHint::Refresh));
}

void UIMainSlotsHint::Refresh(const EventPayload&) {
    Slide(hintSlot, textSlot, UserData::SlotsNum());
}

void UIMainRouletteHint::Awake() {
    hintRoulette = Part(*this, "hintRoulette");
    textRouletee = Part(*this, "textRouletee");
    EventCenter::AddListener(EventID::ON_ADD_ROULETTE_NUM,
                             NotificationDelegate::Bind(this, &UIMainRouletteHint::Refresh));
}

void UIMainRouletteHint::OnDestroy() {
    EventCenter::RemoveListener(EventID::ON_ADD_ROULETTE_NUM,
                                NotificationDelegate::Bind(this, &UIMainRouletteHint::Refresh));
}

void UIMainRouletteHint::Refresh(const EventPayload&) {
    Slide(hintRoulette, textRouletee, UserData::RouletteNum());
}

void UIMainRewardHint::Awake() {
    hintReward = Part(*this, "hintReward");
    textReward = Part(*this, "textReward");
    imgReward = Part(*this, "imgReward");
    EventCenter::AddListener(EventID::ON_ADD_SLOTS_REWARD_NUM,
                             NotificationDelegate::Bind(this, &UIMainRewardHint::Refresh));
}

void UIMainRewardHint::OnDestroy() {
    EventCenter::RemoveListener(EventID::ON_ADD_SLOTS_REWARD_NUM,
                                NotificationDelegate::Bind(this, &UIMainRewardHint::Refresh));
}

void UIMainRewardHint::Refresh(const EventPayload&) {
    // Type and amount come from UserData, so whoever posts the event must store both before
    // posting. Type 0 gives the token colour and "frm17"; any other type gives the coin colour and
    // "frm34".
    const bool coin = UserData::RewardType != 0;
    if (GameObject* o = imgReward.Get())
        if (auto* img = o->GetComponent<UiImage>())
            img->SetSprite("SpriteAtlas/UIAtlas", coin ? "frm34" : "frm17");
    if (GameObject* o = textReward.Get())
        if (auto* t = o->GetComponent<UiText>()) t->color = coin ? ColorCoin : ColorToken;
    Slide(hintReward, textReward, UserData::RewardNum);
}

// ---- buttons -----------------------------------------------------------------

void UIMainInfoButton::Awake() {
    // The main screen's info opens on the rules.
    if (auto* b = Owner().GetComponent<Button>())
        Util::AddClick(*b, [] {
            PanelManager* m = PanelManager::Instance();
            if (!m) return;
            m->Show(UI::UIINFOPANEL);
            // Asked for after Show, and checked, because the type can only be set on a panel that
            // exists.
            if (auto* info = m->GetPanel<UIInfoPanel>(UI::UIINFOPANEL)) info->SetType(InfoType::Rule);
        });
}
void UIMainSettingButton::Awake() {
    OpenOnClick(*this, UI::UISETTINGPANEL);
}
void UIMainMaxBonusButton::Awake() {
    OpenOnClick(*this, UI::UICONVERTPANEL);
}

void TapPanel::Awake() {
    // Chosen once, when the object wakes, so GlobalData::country must be set by then; a later
    // change does not reach this image.
    if (auto* img = Owner().GetComponent<UiImage>())
        img->SetSprite("SpriteAtlas/RouletteAtlas", GlobalData::country == "JP" ? "tap_jp" : "taptap");
}

}  // namespace tumbla
