/*
 * Keeps the latest cash-out results in one shared State and reports them as JSON together with the
 * open wizard and the payout details. The Note functions overwrite their field, and the getters
 * and Dump read it; before the first note the codes are absent and the history is empty. Balances
 * take another path: ApplyBalance writes them straight to UserData and keeps no copy here.
 */
#include "game/account/CashOutState.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/account/UICashPanel.h"
#include "game/account/UIPhoneNumberPanel.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

struct State {
    std::optional<int32_t> lastAnswer;
    std::optional<int32_t> lastVerify;
    std::vector<CashHistoryRow> history;
};

State& S() {
    static State state;
    return state;
}

// An absent code becomes JSON null, which keeps "no answer yet" apart from an answer with code 0.
nlohmann::json Optional(const std::optional<int32_t>& v) { return v ? nlohmann::json(*v) : nlohmann::json(); }

}  // namespace

void CashOutState::ApplyBalance(const Balance& balance) {
    // All three balances are set before the first event is posted, so a listener finds the whole
    // new set. 9750 chips become 97.5 dollars.
    UserData::SetCoin(static_cast<float>(balance.chips * 0.01));
    UserData::SetToken(balance.coins);
    UserData::SetAmazonCard(balance.cards);
    EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
    EventCenter::PostDispatchEvent(EventID::UPDATE_AMAZON_CARD);
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
}

void CashOutState::NoteAnswer(int32_t code) { S().lastAnswer = code; }
std::optional<int32_t> CashOutState::LastAnswerCode() { return S().lastAnswer; }
void CashOutState::NoteVerifyAnswer(int32_t code) { S().lastVerify = code; }
std::optional<int32_t> CashOutState::LastVerifyCode() { return S().lastVerify; }
void CashOutState::NoteHistory(std::vector<CashHistoryRow> rows) { S().history = std::move(rows); }
// The reference points into the shared state: the next NoteHistory or ResetForTests changes what
// it shows.
const std::vector<CashHistoryRow>& CashOutState::History() { return S().history; }

nlohmann::json CashOutState::Dump(World&) {
    nlohmann::json j;
    UICashPanel* wizard = UICashPanel::instance();
    j["wizard"] = wizard ? UICashPanel::StepName(wizard->CurrentStep()) : "closed";
    if (wizard) {
        j["type"] = wizard->type;
        // The `send` and `submitting` keys exist only while the phone step is the current one; in
        // other steps they are missing, not empty.
        if (UIPhoneNumberPanel* phone = wizard->PhoneStep(); phone && wizard->CurrentStep() == UICashPanel::Step::Phone) {
            j["send"] = {{"isSend", phone->isSend},
                         {"countDown", phone->countDown},
                         {"text", phone->textSend ? phone->textSend->text : std::string()},
                         {"sprite", phone->imgSend ? phone->imgSend->spriteName : std::string()}};
            j["submitting"] = phone->isSubmiting;
        }
    }
    j["lastAnswerCode"] = Optional(S().lastAnswer);
    j["lastVerifyCode"] = Optional(S().lastVerify);
    nlohmann::json rows = nlohmann::json::array();
    for (const CashHistoryRow& r : S().history)
        rows.push_back({{"email", r.email}, {"time", r.time}, {"cash", r.cash}, {"status", r.status}});
    j["history"] = std::move(rows);
    // Read from the account, not from State, so ResetForTests does not clear it.
    const auto& info = UserData::AccountInfo()->withDrawInfo;
    j["payout"] = {{"paypal", info.paypal}, {"phone", info.phone}, {"zone", info.zone}, {"zoneIndex", info.zoneIndex}};
    return j;
}

void CashOutState::ResetForTests() { S() = State{}; }

}  // namespace tumbla
