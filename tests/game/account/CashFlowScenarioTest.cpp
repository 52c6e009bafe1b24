// The cash-out flow in the booted game against the stand-in backends on
// loopback: conversion panel, wizard, phone code, cash apply, history, and
// the operator's accept and reject.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "devserver/core/DevDatabase.h"
#include "devserver/core/EmbeddedBackends.h"
#include "engine/base/Paths.h"
#include "engine/core/AppHost.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/http/HttpClient.h"
#include "engine/settings/Settings.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "game/account/CashOutState.h"
#include "game/account/UICashOutPanel.h"
#include "game/account/UICashPanel.h"
#include "game/account/UICashShortNotePanel.h"
#include "game/account/UIPhoneNumberPanel.h"
#include "game/account/UIRecordPanel.h"
#include "game/account/UIVerifyPanel.h"
#include "game/account/UICashResultPanels.h"
#include "game/account/UIWalletPanels.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/boot/BoardLaunch.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/localserver/ShadowServerData.h"
#include "game/net/WebRequestHost.h"
#include "game/state/Account.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIResultPanel.h"
#include "game/ui/UiTextFor.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

constexpr const char* kCode = "424242";

// Boots the game's UI against embedded backends and drives it through its panels. The helpers look
// objects up by panel name and path, press buttons, fill fields and wait for answers. A balance
// exists twice, as the player's copy in UserData and as the server's in ShadowServerData, and
// several tests check that the two agree.
class CashFlow : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TUMBLA_NETTIME_SITES", "[]", 1);
        ::setenv("TUMBLA_DEVSERVER_FIXEDVERIFYCODE", kCode, 1);
        // The reset follows the environment variables so that settings read from here on see them.
        // TearDown clears the variables and resets again, which keeps them out of later tests.
        Settings::ResetGlobal();
        dir = std::make_unique<test::TempDir>();
        log = std::make_unique<test::LogCapture>();
        // The missing scene is deliberate, so the log line that names it is announced as expected
        // before the boot.
        log->Expect("NoSuchScene");
        log->Expect("DeserializeJsonError 1: ");  // a plain "ok" answer before the whole-body retry
        // The servers have to be up before BoardLaunch starts, because the game talks to them
        // while it boots.
        backends = StartEmbeddedBackends();
        ASSERT_TRUE(backends);
        host = std::make_unique<TestHost>();
        BoardLaunchDef def;
        def.scene = "NoSuchScene";  // the UI and the servers without the board
        def.mainScreen = false;
        def.boot.installCrashReporter = false;
        def.boot.silenceLogs = false;
        ASSERT_TRUE(BoardLaunch::Start(host->GetWorld(), http, def));
        // A returning player: the login does not wait for the country lookup.
        auto account = UserData::AccountInfo() ? std::make_shared<Account>(*UserData::AccountInfo()) : std::make_shared<Account>();
        account->country = "US";
        UserData::SetAccountInfo(account);
        // Failed is the phase wanted here: with no such scene the launch cannot finish, but the
        // panel manager is in place, as the next lines require.
        ASSERT_TRUE(host->StepUntil([] { return BoardLaunch::CurrentPhase() == BoardLaunch::Phase::Failed; }, 600));
        panels = PanelManager::Instance();
        ASSERT_NE(panels, nullptr);
        // The device ids the maker backend knows the player by (the login report fills them in the game).
        UserData::AccountInfo()->af_id = "af-cash";
        UserData::AccountInfo()->idfa = "idfa-cash";
        operatorClient = std::make_unique<httplib::Client>("127.0.0.1", backends->Port());
        operatorClient->set_read_timeout(10, 0);
    }
    void TearDown() override {
        // Things go in roughly the reverse order of SetUp. The launch and its web requests are
        // reset while the host still exists, and the servers go after the host, so the game is
        // gone before its backends are.
        operatorClient.reset();
        BoardLaunch::ResetForTests();
        WebRequestHost::ResetForTests();
        host.reset();
        backends.reset();
        log.reset();
        dir.reset();
        ::unsetenv("TUMBLA_NETTIME_SITES");
        ::unsetenv("TUMBLA_DEVSERVER_FIXEDVERIFYCODE");
        Settings::ResetGlobal();
    }

    // Frames (with the backends answering in real time) until `done`, at most 5 s.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds span = std::chrono::seconds(5)) {
        // The limit is wall-clock time, because the servers answer in real time while the game's
        // clock moves by frames. A condition that already holds returns without running a frame,
        // and the final check counts one met by the last frame. With a condition that stays false
        // this is a plain wait with frames running.
        const auto end = std::chrono::steady_clock::now() + span;
        while (!done() && std::chrono::steady_clock::now() < end) {
            host->StepFrames(1);
            // The pause keeps the loop from spinning and leaves the server threads time to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Gives null when the panel is not open or the path does not exist. Inactive objects are found
    // as well, which the checks on hidden parts rely on.
    GameObject* Find(const std::string& panel, const std::string& path) {
        GameObject* root = panels->GetUI(panel).Get();
        Transform* t = root ? root->transform.Find(path) : nullptr;
        return t ? &t->Owner() : nullptr;
    }
    // Taps a button of an open panel, then lets the tap guard pass.
    void Press(const std::string& panel, const std::string& path) {
        GameObject* b = Find(panel, path);
        ASSERT_NE(b, nullptr) << panel << "/" << path;
        // The listeners are invoked directly, without a pointer or raycast, so a press here says
        // nothing about whether the button is reachable on screen.
        b->GetComponent<Button>()->onClick.Invoke();
        host->StepFor(0.25);
    }
    void Type(const std::string& panel, const std::string& path, const std::string& text) {
        GameObject* o = Find(panel, path);
        ASSERT_NE(o, nullptr) << path;
        // The text is set without focusing the field or sending key events.
        o->GetComponent<InputField>()->SetText(text);
    }
    // Null while the wizard is closed. Tests that close and reopen the wizard must ask again
    // instead of keeping the pointer.
    UIPhoneNumberPanel* Phone() {
        UICashPanel* w = UICashPanel::instance();
        return w ? w->PhoneStep() : nullptr;
    }
    int64_t Count(const std::string& table) {
        std::string error;
        auto db = DevDatabase::Open(Paths::DataPath() + "devserver/devserver.sqlite", &error);
        if (!db) return -1;
        auto r = db->Run("SELECT COUNT(*) FROM " + table);
        return r.ok && !r.rows.empty() ? r.rows[0].Int(0) : -1;
    }
    // Plays the operator who settles a cash-out. A redirect counts as success, since any status
    // below 400 does; no answer at all gives false.
    bool Decide(int64_t id, const std::string& action) {
        auto res = operatorClient->Post("/operator/cash", httplib::Params{{"token", "tumbla-operator-dev-token"},
                                                                          {"id", std::to_string(id)},
                                                                          {"action", action}});
        return res && res->status < 400;
    }

    // From the token line to the phone step with the code sent.
    void ToPhoneStepWithCode(const std::string& email, const std::string& phone) {
        // The caller must have set at least 1,000,000 tokens; with fewer, the token button opens
        // the short note instead of the wizard. The assertions in this helper end the helper, not
        // the test that called it.
        panels->Show(UI::UICONVERTPANEL);
        host->StepFrames(2);
        Press(UI::UICONVERTPANEL, "Content/tokenLine/tokenBtn");
        ASSERT_NE(UICashPanel::instance(), nullptr);
        EXPECT_EQ(UICashPanel::instance()->type, 1);
        Type(UI::UICASHOUTPANEL, "Content/cashoutPanel/inputEmail", email);
        // The step compares the two fields, so the address has to be entered twice.
        Type(UI::UICASHOUTPANEL, "Content/cashoutPanel/inputConfirm", email);
        Press(UI::UICASHOUTPANEL, "Content/btnConfirm");
        ASSERT_EQ(UICashPanel::instance()->CurrentStep(), UICashPanel::Step::Phone);
        Type(UI::UICASHOUTPANEL, "Content/phoneNumPanel/inputPhoneNumber", phone);
        Press(UI::UICASHOUTPANEL, "Content/phoneNumPanel/btnSend");
        // A countdown of 59 is taken as the sign that the code went out, because the wait for the
        // next one has then begun.
        ASSERT_TRUE(Pump([this] { return Phone() && Phone()->countDown == 59; }));
    }
    // Types the code and confirms; waits for the answer.
    void Confirm(const std::string& code) {
        // An answer left from an earlier request would end the wait below at once.
        CashOutState::ResetForTests();
        Type(UI::UICASHOUTPANEL, "Content/phoneNumPanel/inputVerify", code);
        Press(UI::UICASHOUTPANEL, "Content/btnConfirm");
        ASSERT_TRUE(Pump([] { return CashOutState::LastAnswerCode().has_value(); }));
        // The answer is noted before the panels have finished reacting, so half a second is
        // stepped for the wizard to close or the result to open.
        host->StepFor(0.5);
    }
    // Opens the history and waits for its rows.
    std::vector<CashHistoryRow> History(size_t rows) {
        // Closing first makes the next Show a fresh opening, which asks the server again. That is
        // how a status changed by the operator becomes visible.
        panels->Close(UI::UIRECORDPANEL);
        host->StepFor(0.5);
        // Emptied so that rows from an earlier call cannot satisfy the wait. The result of the
        // wait is not checked here, so callers compare the row count themselves.
        CashOutState::NoteHistory({});
        panels->Show(UI::UIRECORDPANEL);
        Pump([rows] { return CashOutState::History().size() == rows; });
        return CashOutState::History();
    }
    // The id comes from the component on the first row, because the rows in CashOutState are used
    // here only for their texts. It is -1 when the panel shows no row.
    int64_t FirstRecordId() {
        GameObject* row = Find(UI::UIRECORDPANEL, "Content/content/record0");
        return row ? row->GetComponent<RecordItem>()->record.id : -1;
    }

    std::unique_ptr<test::TempDir> dir;
    std::unique_ptr<test::LogCapture> log;
    std::unique_ptr<DevServer> backends;
    std::unique_ptr<TestHost> host;
    // The launch receives this client, and it lives until the fixture itself is destroyed, after
    // TearDown has reset the launch.
    HttpClient http;
    // Not owned; found once the boot has ended.
    PanelManager* panels = nullptr;
    std::unique_ptr<httplib::Client> operatorClient;
};

TEST_F(CashFlow, TokensCashOutFromTheTokenLineToAnAcceptedRowInTheHistory) {
    // Exactly the price of one cash-out, so both copies of the balance must end at 0.
    UserData::SetToken(1000000);
    ToPhoneStepWithCode("player@example.com", "5550123");
    Confirm(kCode);
    // The answer is optional, and an empty one does not compare equal to 0, so this also proves
    // that an answer came.
    EXPECT_EQ(CashOutState::LastAnswerCode(), 0);
    EXPECT_EQ(UserData::Token(), 0);
    EXPECT_EQ(ShadowServerData::Token(), 0);
    EXPECT_EQ(UICashPanel::instance(), nullptr);
    auto* result = panels->GetPanel<UIResultPanel>(UI::UIRESULTPANEL);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, UIResultPanel::ResultType::Success);

    auto rows = History(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "Pending");
    EXPECT_EQ(rows[0].cash, "$2");
    EXPECT_EQ(rows[0].email, "player@example.com");
    ASSERT_TRUE(Decide(FirstRecordId(), "accept"));
    // The list is requested again because the operator's decision reaches the server, not the open
    // panel.
    rows = History(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "Succeed");
}

TEST_F(CashFlow, ARejectedCashOutReadsItsStatusAndTheBalancesStayAsTheyAre) {
    UserData::SetToken(1200000);
    ToPhoneStepWithCode("player@example.com", "5550124");
    Confirm(kCode);
    // 1,200,000 less the 1,000,000 cashed out. Starting above the price leaves a remainder, so a
    // later change in either direction would show.
    ASSERT_EQ(UserData::Token(), 200000);
    auto rows = History(1);
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(Decide(FirstRecordId(), "reject"));
    rows = History(1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "Failed(account incorrect)");
    // Another second of frames gives a late refund time to appear. The tokens stay spent after a
    // rejection, in both copies.
    host->StepFor(1.0);
    EXPECT_EQ(UserData::Token(), 200000);
    EXPECT_EQ(ShadowServerData::Token(), 200000);
}

TEST_F(CashFlow, AWrongCodeToastsAndKeepsTheWizardOnThePhoneStepWithTheFieldCleared) {
    UserData::SetToken(1000000);
    ToPhoneStepWithCode("player@example.com", "5550125");
    // It has six digits, so it gets past the length check and is refused by the server.
    Confirm("000000");
    EXPECT_EQ(CashOutState::LastAnswerCode(), 70202);
    EXPECT_EQ(panels->ToastText(), UiTextFor(1059, "The verification code is wrong."));
    ASSERT_NE(UICashPanel::instance(), nullptr);
    EXPECT_EQ(UICashPanel::instance()->CurrentStep(), UICashPanel::Step::Phone);
    EXPECT_EQ(Phone()->inputVerify->Text(), "");
    // The field is locked while a code is being submitted and must open again, or the player could
    // not retry.
    EXPECT_TRUE(Phone()->inputVerify->interactable);
    EXPECT_EQ(UserData::Token(), 1000000);
    // A refused code leaves neither a deduction nor a stored application.
    EXPECT_EQ(Count("cash_applies"), 0);
    // A code of the wrong length is refused before anything is sent.
    Type(UI::UICASHOUTPANEL, "Content/phoneNumPanel/inputVerify", "12345");
    Press(UI::UICASHOUTPANEL, "Content/btnConfirm");
    EXPECT_FALSE(Phone()->isSubmiting);
}

TEST_F(CashFlow, OneTokenShortOpensTheShortNoteWithOne) {
    // One below the price: 1,000,000 - 999,999 = 1, the number the note has to show.
    UserData::SetToken(999999);
    panels->Show(UI::UICONVERTPANEL);
    host->StepFrames(2);
    Press(UI::UICONVERTPANEL, "Content/tokenLine/tokenBtn");
    EXPECT_EQ(UICashPanel::instance(), nullptr);
    auto* note = panels->GetPanel<UICashShortNotePanel>(UI::UI_CASHSHORTNOTE_PANEL);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->ShownType(), UICashShortNotePanel::Type::TokenShort);
    GameObject* number = Find(UI::UI_CASHSHORTNOTE_PANEL, "Content/tokenShort/tokenShortNumberText");
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->ActiveInHierarchy());
    EXPECT_EQ(number->GetComponent<UiText>()->text, "1");
    // The token line follows the balance while the panel is open.
    UserData::SetToken(1000000);
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    GameObject* line = Find(UI::UICONVERTPANEL, "Content/tokenLine/tokenNumText");
    // No frame runs between the event and this check, so the line has to be rewritten while the
    // event is dispatched. The balance is printed without separators and the price with them.
    EXPECT_EQ(line->GetComponent<UiText>()->text, "<color=#00D67E>1000000</color> / 1,000,000");
}

// The stand-in refuses a second code within its own interval; with that
// off, only the client's guards keep a second request from going out.
class CashFlowWithoutServerInterval : public CashFlow {
protected:
    // The variable has to be set before the base SetUp, which resets the settings and starts the
    // server.
    void SetUp() override {
        ::setenv("TUMBLA_DEVSERVER_VERIFYCODEMININTERVALSECONDS", "0", 1);
        CashFlow::SetUp();
    }
    void TearDown() override {
        CashFlow::TearDown();
        ::unsetenv("TUMBLA_DEVSERVER_VERIFYCODEMININTERVALSECONDS");
    }
};

TEST_F(CashFlowWithoutServerInterval, DoubleTapsSendOneCodeRequestAndOneCashApply) {
    // Enough for two cash-outs, so a lack of tokens cannot be what stops the second one.
    UserData::SetToken(2000000);
    ToPhoneStepWithCode("player@example.com", "5550126");
    Phone()->SendCode();  // within the wait
    // A second later the countdown is still running, so this call is held back by the wait itself
    // and not just by a short guard against double taps.
    host->StepFor(1.0);
    Phone()->SendCode();
    // A stray request gets half a second of real time to reach the database before the rows are
    // counted.
    Pump([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(Count("verify_codes"), 1);

    CashOutState::ResetForTests();
    Type(UI::UICASHOUTPANEL, "Content/phoneNumPanel/inputVerify", kCode);
    // Called directly instead of through Press, which would step 0.25 s. Both calls therefore fall
    // into the same frame, before any answer can arrive.
    Phone()->ConfirmVerifyCode();
    EXPECT_TRUE(Phone()->isSubmiting);
    // Locking the field keeps the code from being edited while it is under way.
    EXPECT_FALSE(Phone()->inputVerify->interactable);
    Phone()->ConfirmVerifyCode();
    ASSERT_TRUE(Pump([] { return CashOutState::LastAnswerCode().has_value(); }));
    Pump([] { return false; }, std::chrono::milliseconds(500));
    // A second request would have been refused (its code used up) and toasted.
    EXPECT_EQ(CashOutState::LastAnswerCode(), 0);
    EXPECT_NE(panels->ToastText(), UiTextFor(1059, "The verification code is wrong."));
    EXPECT_EQ(Count("cash_applies"), 1);
    // 2,000,000 - 1,000,000: the price was taken once.
    EXPECT_EQ(UserData::Token(), 1000000);
}

TEST_F(CashFlow, TheSendButtonCountsDownFrom59To0ThenOffersANewCode) {
    UserData::SetToken(1000000);
    ToPhoneStepWithCode("player@example.com", "5550127");
    UIPhoneNumberPanel* phone = Phone();
    // Starts with the label as the helper leaves it, at 59.
    std::vector<std::string> shown{phone->textSend->text};
    EXPECT_EQ(phone->imgSend->spriteName, "btn_grey_84");
    // Half a second moves the readings away from the moments when the label changes, so each
    // one-second step sees one new value.
    host->StepFor(0.5);
    for (int i = 0; i < 60; ++i) {
        host->StepFor(1.0);
        shown.push_back(phone->textSend->text);
    }
    std::vector<std::string> expected;
    // Sixty numbers and the final text make 61 entries, matching the first reading and the 60
    // taken in the loop.
    for (int n = 59; n >= 0; --n) expected.push_back(std::to_string(n));
    expected.push_back(UiTextFor(1020, "Send Code"));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(phone->imgSend->spriteName, "btn_red_84");
    EXPECT_FALSE(phone->isSend);
}

TEST_F(CashFlow, TheEmailStepChecksTheTwoFieldsAndKeepsTheAddressAsTyped) {
    UserData::SetToken(1000000);
    panels->Show(UI::UICONVERTPANEL);
    host->StepFrames(2);
    Press(UI::UICONVERTPANEL, "Content/tokenLine/tokenBtn");
    // The cases are two valid but different addresses, two equal but malformed ones, two empty
    // fields, and an address with blanks around it, which passes.
    struct Case {
        const char* first;
        const char* second;
        bool passes;
    };
    for (const Case& c : {Case{"a@example.com", "b@example.com", false}, Case{"not-an-address", "not-an-address", false},
                          Case{"", "", false}, Case{"  a.b@example.com ", "  a.b@example.com ", true}}) {
        // Clears the toast, so that the text left by one refused case cannot satisfy the check of
        // the next.
        panels->ShowContent("");
        // Puts every case back on the e-mail step.
        UICashPanel::instance()->ShowCashOutPanel();
        Type(UI::UICASHOUTPANEL, "Content/cashoutPanel/inputEmail", c.first);
        Type(UI::UICASHOUTPANEL, "Content/cashoutPanel/inputConfirm", c.second);
        Press(UI::UICASHOUTPANEL, "Content/btnConfirm");
        EXPECT_EQ(UICashPanel::instance()->CurrentStep() == UICashPanel::Step::Phone, c.passes) << c.first;
        if (!c.passes) {
            EXPECT_EQ(panels->ToastText(), UiTextFor(4056, "Please enter a valid e-mail address.")) << c.first;
        }
    }
    // The blanks are still there: validation accepts them and nothing trims the stored address.
    EXPECT_EQ(UserData::AccountInfo()->withDrawInfo.paypal, "  a.b@example.com ");
    // The confirm image turns red once both fields hold text.
    UICashPanel::instance()->ShowCashOutPanel();
    // The image is read some frames after the change, so the test does not require it to switch at
    // once. The same holds after the field is emptied below.
    host->StepFrames(31);
    EXPECT_EQ(Find(UI::UICASHOUTPANEL, "Content/btnConfirm")->GetComponent<UiImage>()->spriteName, "btn_red_162");
    Type(UI::UICASHOUTPANEL, "Content/cashoutPanel/inputConfirm", "");
    host->StepFrames(31);
    EXPECT_EQ(Find(UI::UICASHOUTPANEL, "Content/btnConfirm")->GetComponent<UiImage>()->spriteName, "btn_grey_162");
}

TEST_F(CashFlow, AFailedRequestClosesTheWizardWithTheFailedResultAndItsCode) {
    UserData::SetToken(1000000);
    ToPhoneStepWithCode("player@example.com", "5550128");
    // The code has already been sent at this point. Dropping the web requests and then stopping
    // the servers makes the confirmation the request that fails.
    WebRequestHost::ResetForTests();
    backends->Stop();
    log->Expect("Response Error");
    Confirm(kCode);
    // -1 stands for a request that got no usable answer. The result panel shows the same number as
    // its info.
    EXPECT_EQ(CashOutState::LastAnswerCode(), -1);
    EXPECT_EQ(UICashPanel::instance(), nullptr);
    auto* result = panels->GetPanel<UIResultPanel>(UI::UIRESULTPANEL);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->type, UIResultPanel::ResultType::Fail);
    EXPECT_EQ(result->info, "-1");
    // Nothing was confirmed by the server, so nothing may be taken from the player.
    EXPECT_EQ(UserData::Token(), 1000000);
}

TEST_F(CashFlow, AnEmptyHistoryShowsTheNoteAndAnAnswerAfterThePanelClosedIsIgnored) {
    panels->Show(UI::UIRECORDPANEL);
    host->StepFrames(1);
    // One frame after opening, the panel is closed with its history request possibly still under
    // way.
    panels->Close(UI::UIRECORDPANEL);
    host->StepFor(1.0);
    // A made-up row serves as a marker. This player has no cash-outs, so a late answer that was
    // applied would empty the list and remove it.
    CashOutState::NoteHistory({{"x", "y", "z", "w"}});
    Pump([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(CashOutState::History().size(), 1u);  // the late answer did not replace it
    panels->Show(UI::UIRECORDPANEL);
    // The marker disappears only when the answer for the reopened panel is taken in, which shows
    // that an empty answer was really processed.
    ASSERT_TRUE(Pump([] { return CashOutState::History().empty(); }));
    GameObject* hint = Find(UI::UIRECORDPANEL, "Content/hintText");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->ActiveSelf());
}


TEST_F(CashFlow, TheCodeEntryFillsItsBoxesSubmitsAtSixDigitsAndAPaidOutAnswerMovesAllBalances) {
    UserData::SetToken(1000000);
    ToPhoneStepWithCode("player@example.com", "5550129");
    // Opens the code entry step directly; the code sent from the phone step is still valid for it.
    UICashPanel::instance()->ShowVerifyPanel();
    UIVerifyPanel* verify = UICashPanel::instance()->VerifyStep();
    ASSERT_NE(verify, nullptr);
    ASSERT_EQ(verify->numTexts.size(), 6u);
    EXPECT_FALSE(verify->resendBtn->interactable);
    verify->inputField->SetText("4242");
    // Four digits fill boxes 0 to 3. Box 3 holds the second 2 and box 4 is blank, and the
    // underline colours change at the same place.
    EXPECT_EQ(verify->numTexts[3]->text, "2");
    EXPECT_EQ(verify->numTexts[4]->text, "");
    EXPECT_EQ(verify->numDownlineImgs[3]->color, verify->showColor);
    EXPECT_EQ(verify->numDownlineImgs[4]->color, verify->hideColor);
    verify->Submit();  // four digits: nothing is sent
    EXPECT_FALSE(verify->isSubmiting);
    verify->inputField->SetText(kCode);
    // Cleared before submitting, so that the wait below ends with the answer to this submission.
    CashOutState::ResetForTests();
    verify->Submit();
    EXPECT_TRUE(verify->isSubmiting);
    verify->CloseStep();  // ignored while submitting
    EXPECT_EQ(UICashPanel::instance()->CurrentStep(), UICashPanel::Step::Verify);
    ASSERT_TRUE(Pump([] { return CashOutState::LastAnswerCode().has_value(); }));
    EXPECT_EQ(CashOutState::LastAnswerCode(), 0);
    EXPECT_FALSE(verify->isSubmiting);
    // The player's tokens follow the server's deduction, so the next copy of
    // the player's balances to the server cannot undo it.
    EXPECT_EQ(UserData::Token(), 0);
    EXPECT_EQ(ShadowServerData::Token(), 0);
    // Just over a minute is stepped, which is past the end of the wait for a new code.
    host->StepFor(60.5);
    EXPECT_TRUE(verify->resendBtn->interactable);
    // With the submission finished, the same call that was ignored above now goes back to the
    // phone step.
    verify->CloseStep();
    EXPECT_EQ(UICashPanel::instance()->CurrentStep(), UICashPanel::Step::Phone);
}

TEST_F(CashFlow, TheResultSubPanelsReturnToTheEmailStepOrCloseTheWizard) {
    UserData::SetToken(1000000);
    panels->Show(UI::UICONVERTPANEL);
    host->StepFrames(2);
    Press(UI::UICONVERTPANEL, "Content/tokenLine/tokenBtn");
    // The server's message appears as the reason for this code.
    UICashPanel::instance()->ShowFailPanel(ResponseData<BalanceResult>::Failure(50105, "limit reached"));
    EXPECT_EQ(Find(UI::UICASHOUTPANEL, "Content/failPanel/failedResasonText")->GetComponent<UiText>()->text,
              "limit reached");
    // The shared confirm button is hidden while a result is shown and returns with the e-mail
    // step.
    EXPECT_FALSE(Find(UI::UICASHOUTPANEL, "Content/btnConfirm")->ActiveSelf());
    Press(UI::UICASHOUTPANEL, "Content/failPanel/closeBtn");
    EXPECT_EQ(UICashPanel::instance()->CurrentStep(), UICashPanel::Step::Email);
    EXPECT_TRUE(Find(UI::UICASHOUTPANEL, "Content/btnConfirm")->ActiveSelf());
    // Another code keeps the reason empty.
    UICashPanel::instance()->ShowFailPanel(ResponseData<BalanceResult>::Failure(40101, "other"));
    // The text from the first failure is still shown: this second code does not write its own
    // message.
    EXPECT_EQ(Find(UI::UICASHOUTPANEL, "Content/failPanel/failedResasonText")->GetComponent<UiText>()->text,
              "limit reached");
    // Unlike closeBtn, which goes back to the e-mail step, okBtn closes the whole wizard. The
    // second stepped afterwards lets it finish closing.
    Press(UI::UICASHOUTPANEL, "Content/failPanel/okBtn");
    host->StepFor(1.0);
    EXPECT_EQ(UICashPanel::instance(), nullptr);

    // The wizard can be opened again because showing results by hand spent no tokens.
    Press(UI::UICONVERTPANEL, "Content/tokenLine/tokenBtn");
    UICashPanel::instance()->ShowSuccessPanel();
    Press(UI::UICASHOUTPANEL, "Content/successPanel/successBtn");
    host->StepFor(1.0);
    EXPECT_EQ(UICashPanel::instance(), nullptr);
}

TEST_F(CashFlow, DollarsAndCardsBelowTheirCapsShowTheirShortNotes) {
    UserData::SetCoin(50.25f);  // below the day's cap
    UserData::SetAmazonCard(45);
    panels->Show(UI::UICONVERTPANEL);
    host->StepFrames(2);
    EXPECT_EQ(Find(UI::UICONVERTPANEL, "Content/cashLine/cashNumText")->GetComponent<UiText>()->text,
              "<color=#00D67E>50.25</color> / 100");
    EXPECT_EQ(Find(UI::UICONVERTPANEL, "Content/cashLine/cashDollarText")->GetComponent<UiText>()->text, "100");
    Press(UI::UICONVERTPANEL, "Content/cashLine/cashBtn");
    // 100 - 50.25 = 49.75, so the cents are kept.
    EXPECT_EQ(Find(UI::UI_CASHSHORTNOTE_PANEL, "Content/moneyShort/moneyShortNumberText")->GetComponent<UiText>()->text,
              "49.75");
    // The first note has to be gone before the card button opens the same panel with another part
    // showing.
    Press(UI::UI_CASHSHORTNOTE_PANEL, "Content/okBtn");
    host->StepFor(1.0);
    Press(UI::UICONVERTPANEL, "Content/cardLine/cardBtn");
    // 50 cards are needed and the player holds 45.
    EXPECT_EQ(Find(UI::UI_CASHSHORTNOTE_PANEL, "Content/cardShort/cardShortNumberText")->GetComponent<UiText>()->text,
              "5");
    EXPECT_FALSE(Find(UI::UI_CASHSHORTNOTE_PANEL, "Content/taskShort")->ActiveSelf());
    EXPECT_EQ(UICashPanel::instance(), nullptr);
}

TEST_F(CashFlow, TheCashRewardPanelsFirstRunGiftOnlyClosesAndRunsItsCompletion) {
    // Without the key, the next show counts as the first run.
    PlayerPrefs::DeleteKey("isFirstSetup");
    int completions = 0;
    // The panel takes its input from static members, so they have to be set before it is shown.
    UICashRewardPanel::curRewardType = 0;
    UICashRewardPanel::hbCoin = 0.35f;
    UICashRewardPanel::func = [&completions] { ++completions; };
    panels->Show(UI::UICASHREWARDPANEL);
    host->StepFrames(2);
    auto* reward = panels->GetPanel<UICashRewardPanel>(UI::UICASHREWARDPANEL);
    ASSERT_NE(reward, nullptr);
    EXPECT_TRUE(reward->FirstRunGift());
    // The key is written by showing the panel, before the gift is claimed.
    EXPECT_EQ(PlayerPrefs::GetInt("isFirstSetup"), 1);
    // The first-run gift shows its own 1.00 and not the 0.35 set above, which appears on the later
    // show.
    EXPECT_EQ(Find(UI::UICASHREWARDPANEL, "Content/amountText")->GetComponent<UiText>()->text, "1.00");
    Press(UI::UICASHREWARDPANEL, "Content/claimBtn");
    host->StepFor(1.0);
    EXPECT_EQ(panels->GetUI(UI::UICASHREWARDPANEL).Get(), nullptr);
    // The completion runs once, when the claim has closed the panel.
    EXPECT_EQ(completions, 1);
    // Later shows play the video; without one the claim button stays off.
    panels->Show(UI::UICASHREWARDPANEL);
    host->StepFrames(2);
    EXPECT_FALSE(panels->GetPanel<UICashRewardPanel>(UI::UICASHREWARDPANEL)->FirstRunGift());
    EXPECT_EQ(Find(UI::UICASHREWARDPANEL, "Content/amountText")->GetComponent<UiText>()->text, "0.35");
    EXPECT_FALSE(Find(UI::UICASHREWARDPANEL, "Content/claimBtn")->GetComponent<Button>()->interactable);
}

TEST_F(CashFlow, TheWalletPanelShowsTheBindPromptUntilAnAccountIsBound) {
    panels->Show(UI::UIHBPANEL);
    host->StepFrames(2);
    EXPECT_TRUE(Find(UI::UIHBPANEL, "Content/bindHint")->ActiveSelf());
    EXPECT_FALSE(Find(UI::UIHBPANEL, "Content/accountInfo")->ActiveSelf());
    // The bound account is told by its name here, and the event makes the open panel read it
    // again. No frame is stepped, so the switch happens during the dispatch.
    UserData::AccountInfo()->fbUserInfo.name = "Ada";
    EventCenter::PostDispatchEvent(EventID::FACEBOOKLOGIN);
    EXPECT_TRUE(Find(UI::UIHBPANEL, "Content/accountInfo")->ActiveSelf());
    EXPECT_EQ(Find(UI::UIHBPANEL, "Content/accountInfo/textName")->GetComponent<UiText>()->text, "Ada");
    Press(UI::UIHBPANEL, "Content/withdrawBtn");
    // The wallet panel replaces this one, and the step lets the closing finish before both are
    // looked up.
    host->StepFor(1.0);
    EXPECT_EQ(panels->GetUI(UI::UIHBPANEL).Get(), nullptr);
    EXPECT_NE(panels->GetUI(UI::UIWALLETPANEL).Get(), nullptr);
}

TEST_F(CashFlow, APaidOutBalanceMovesAllThreeBalancesWithTheirEventsAndDollarsKeepTheirCents) {
    // The handlers hold this counter by reference, so it is declared before the subscriptions and
    // outlives them.
    int events = 0;
    auto a = EventCenter::Subscribe(EventID::UPDATECOIN, [&events](const EventPayload&) { ++events; });
    auto b = EventCenter::Subscribe(EventID::UPDATEHBCASH, [&events](const EventPayload&) { ++events; });
    auto c = EventCenter::Subscribe(EventID::UPDATE_AMAZON_CARD, [&events](const EventPayload&) { ++events; });
    Balance balance;
    // Chips are hundredths of a dollar: 1234 becomes 12.34 for the player and stays 1234 on the
    // server's side.
    balance.chips = 1234;
    balance.coins = 5;
    balance.cards = 7;
    CashOutState::ApplyBalance(balance);
    EXPECT_FLOAT_EQ(UserData::Coin(), 12.34f);
    EXPECT_EQ(ShadowServerData::Coin(), 1234);  // not 1233 from a truncated 12.34f x 100
    EXPECT_EQ(UserData::Token(), 5);
    EXPECT_EQ(ShadowServerData::Token(), 5);
    EXPECT_EQ(UserData::AmazonCard(), 7);
    // One event for each balance; a second dispatch of any of them would push the count past 3.
    EXPECT_EQ(events, 3);
}

TEST_F(CashFlow, AnEmptyPhoneOrARefusedCodeRequestToastsAndTheNextSendIsAllowedAtOnce) {
    UserData::SetToken(1000000);
    panels->Show(UI::UICONVERTPANEL);
    host->StepFrames(2);
    Press(UI::UICONVERTPANEL, "Content/tokenLine/tokenBtn");
    // Goes straight to the phone step, so no e-mail address is needed.
    UICashPanel::instance()->ShowPhoneNumPanel();
    EXPECT_EQ(Phone()->textZone->text, "+1|");  // the player's country is not in the table: +1
    Phone()->SendCode();
    EXPECT_EQ(panels->ToastText(), UiTextFor(4057, "Please enter your phone number."));
    // An empty number is refused before the wait starts, so the player can send again at once.
    EXPECT_FALSE(Phone()->isSend);

    WebRequestHost::ResetForTests();
    backends->Stop();
    log->Expect("Response Error");
    Type(UI::UICASHOUTPANEL, "Content/phoneNumPanel/inputPhoneNumber", "5550130");
    Phone()->SendCode();
    // The flag is set as soon as the request leaves, before any answer, which blocks a second tap
    // in the meantime.
    EXPECT_TRUE(Phone()->isSend);
    ASSERT_TRUE(Pump([] { return CashOutState::LastVerifyCode().has_value(); }));
    EXPECT_EQ(CashOutState::LastVerifyCode(), -1);
    EXPECT_EQ(panels->ToastText(), UiTextFor(1058, "The code could not be sent. Please try again."));
    // A failed request clears the flag instead of letting the countdown run.
    EXPECT_FALSE(Phone()->isSend);
    // The number is stored although the code could not be sent, so the player need not type it
    // again.
    EXPECT_EQ(UserData::AccountInfo()->withDrawInfo.phone, "5550130");
    EXPECT_EQ(UserData::AccountInfo()->withDrawInfo.zoneIndex, 1);
}

TEST_F(CashFlow, TheWaitEndsWithTheWizardAndAReopenedWizardStartsReady) {
    UserData::SetToken(1000000);
    ToPhoneStepWithCode("player@example.com", "5550131");
    // Closed while the countdown is still near its start.
    UICashPanel::instance()->Close();
    host->StepFor(1.0);
    ASSERT_EQ(UICashPanel::instance(), nullptr);
    Press(UI::UICONVERTPANEL, "Content/tokenLine/tokenBtn");
    UICashPanel::instance()->ShowPhoneNumPanel();
    // A countdown that had survived the closed wizard would change the label within these two
    // seconds.
    host->StepFor(2.0);
    EXPECT_FALSE(Phone()->isSend);
    EXPECT_EQ(Phone()->textSend->text, UiTextFor(1020, "Send Code"));
    EXPECT_EQ(Phone()->inputPhoneNumber->Text(), "5550131");  // the stored phone
}

TEST_F(CashFlow, HistoryRowsKeepTheBackendsOrderWithTheirAmountsAndStatusTexts) {
    panels->Show(UI::UIRECORDPANEL);
    host->StepFrames(1);
    auto* history = panels->GetPanel<UIRecordPanel>(UI::UIRECORDPANEL);
    ASSERT_NE(history, nullptr);
    RecordResult result;
    struct Row {
        const char* email;
        const char* out;
        int32_t status;
        const char* cash;
        const char* statusText;
    };
    // The addresses are deliberately out of alphabetical order, so sorting would be noticed.
    // Amounts lose their fraction without rounding: 0.99 gives $0 and 100.5 gives $100. Status 4
    // reads as a failure and 3 as success, while 7 falls to Pending.
    const Row rows[] = {{"c@example.com", "2.0000", 4, "$2", "Failed(account incorrect)"},
                        {"a@example.com", "0.99", 3, "$0", "Succeed"},
                        {"b@example.com", "100.5", 7, "$100", "Pending"}};
    for (const Row& r : rows) {
        Record record;
        record.payment_email = r.email;
        record.out_amount = r.out;
        record.status = r.status;
        record.created_at = "2026-01-02 03:04:05";
        result.data.push_back(record);
    }
    // The rows are handed to the panel directly. No frame runs before the checks below, so the
    // panel's own request cannot replace them in between.
    history->ShowRecords(result);
    for (int i = 0; i < 3; ++i) {
        // Rows are named by their position, so record0 must hold the first entry of the result.
        GameObject* row = Find(UI::UIRECORDPANEL, "Content/content/record" + std::to_string(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->transform.Find("emailText")->Owner().GetComponent<UiText>()->text, rows[i].email);
        EXPECT_EQ(row->transform.Find("cashText")->Owner().GetComponent<UiText>()->text, rows[i].cash);
        EXPECT_EQ(row->transform.Find("statusText")->Owner().GetComponent<UiText>()->text, rows[i].statusText);
        EXPECT_EQ(row->transform.Find("timeText")->Owner().GetComponent<UiText>()->text, "2026-01-02 03:04:05");
    }
    EXPECT_FALSE(Find(UI::UIRECORDPANEL, "Content/hintText")->ActiveSelf());
}

}  // namespace
}  // namespace tumbla
