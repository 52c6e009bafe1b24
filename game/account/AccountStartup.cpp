/*
 * Connects the account screens to the rest of the game and to automation. Install registers the
 * panel components, the odds door, the "cash" dump provider and the social part; ResetForTests
 * removes the provider and resets the state behind these screens. The "cash" automation step runs
 * in two stages: ParseCash checks the words and keeps one field, then RunCash uses that field to
 * move the open wizard.
 */
#include "game/account/AccountStartup.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/automation/AutomationSteps.h"
#include "engine/core/Template.h"
#include "game/account/CashOutState.h"
#include "game/account/LiveOdds.h"
#include "game/account/PhoneZoneConfig.h"
#include "game/account/SocialStartup.h"
#include "game/account/UICashOutPanel.h"
#include "game/account/UICashPanel.h"
#include "game/account/UICashResultPanels.h"
#include "game/account/UICashShortNotePanel.h"
#include "game/account/UIConvertPanel.h"
#include "game/account/UILogin.h"
#include "game/account/UIPhoneNumberPanel.h"
#include "game/account/UIRecordPanel.h"
#include "game/account/UIVerifyPanel.h"
#include "game/account/UIWalletPanels.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIInfoPanel.h"

namespace tumbla {

// The string is the key a component is registered under, separate from the C++ type, so renaming a
// class does not change its key.
void AccountStartup::RegisterPanels() {
    ComponentRegistry::Register<UIConvertPanel>("UIConvertPanel");
    ComponentRegistry::Register<UICashShortNotePanel>("UICashShortNotePanel");
    ComponentRegistry::Register<UICashPanel>("UICashPanel");
    ComponentRegistry::Register<UICashOutPanel>("UICashOutPanel");
    ComponentRegistry::Register<UIPhoneNumberPanel>("UIPhoneNumberPanel");
    ComponentRegistry::Register<UIVerifyPanel>("UIVerifyPanel");
    ComponentRegistry::Register<UICashFailPanel>("UICashFailPanel");
    ComponentRegistry::Register<UICashSuccessPanel>("UICashSuccessPanel");
    ComponentRegistry::Register<UIRecordPanel>("UIRecordPanel");
    ComponentRegistry::Register<RecordItem>("RecordItem");
    ComponentRegistry::Register<UIHBPanel>("UIHBPanel");
    ComponentRegistry::Register<UICashRewardPanel>("UICashRewardPanel");
    ComponentRegistry::Register<UILogin>("UILogin");
}

void AccountStartup::Install(World& world) {
    RegisterPanels();
    LiveOdds::InstallDoor();
    AutomationDriver::AddDumpProvider("cash", CashOutState::Dump);
    SocialStartup::Install(world);
}

void AccountStartup::ResetForTests() {
    AutomationDriver::RemoveDumpProvider("cash");
    CashOutState::ResetForTests();
    PhoneZoneConfig::ResetForTests();
    UICashRewardPanel::ResetForTests();
    InfoOddsDoor::Reset();
    SocialStartup::ResetForTests();
}

namespace AccountSteps {
namespace {

// A missing word becomes an empty string, which matches nothing and ends in the error below. "cash
// step verify" gives what = "step" and sub = "verify", and returns {"sub":"verify"}.
std::optional<nlohmann::json> ParseCash(const nlohmann::json& step, std::string& error) {
    const std::string what = step.value("what", std::string());
    const std::string sub = step.value("sub", std::string());
    static const char* kSteps[] = {"email", "phone", "verify", "fail", "success"};
    bool known = false;
    for (const char* s : kSteps) known = known || sub == s;
    // Both words must fit: "cash go email" is refused although "email" is known.
    if (what != "step" || !known) {
        error = "needs step email|phone|verify|fail|success";
        return std::nullopt;
    }
    return nlohmann::json{{"sub", sub}};
}

nlohmann::json RunCash(World&, const nlohmann::json& args) {
    UICashPanel* wizard = UICashPanel::instance();
    // The step moves a wizard that is already open and never opens one itself.
    if (!wizard) return {{"error", "the cash-out wizard is not open"}};
    const std::string sub = args["sub"].get<std::string>();
    // At most one of these tests matches. A word added to kSteps without a branch here would pass
    // ParseCash, yet leave the wizard where it is.
    if (sub == "email") wizard->ShowCashOutPanel();
    if (sub == "phone") wizard->ShowPhoneNumPanel();
    if (sub == "verify") wizard->ShowVerifyPanel();
    // The failure result is built on the spot, so the panel can be shown without a server answer.
    if (sub == "fail") wizard->ShowFailPanel(ResponseData<BalanceResult>::Failure(50105, "a scripted failure (cash step fail)"));
    if (sub == "success") wizard->ShowSuccessPanel();
    // Reports the step the wizard is in after the call, not the word that was asked for.
    return {{"step", UICashPanel::StepName(wizard->CurrentStep())}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef cash;
    cash.name = "cash";
    cash.synopsis = "cash step email|phone|verify|fail|success";
    cash.help = "move the open cash-out wizard to one of its sub-panels";
    // These are the names ParseCash looks up, so the two places must agree.
    cash.shortKeys = {"what", "sub"};
    cash.parse = ParseCash;
    cash.handler = RunCash;
    AutomationSteps::Register(std::move(cash));
    SocialSteps::Register();
}

}  // namespace AccountSteps
}  // namespace tumbla
