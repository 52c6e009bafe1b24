/*
 * Runs the social binding from login to stored profile, with its server functions, scripted
 * failures, counters and recent toasts in one shared BindState. FBLogin chains FBUtil's login,
 * CheckBindStatus and, when there is no older record, BindFB2Server; the caller's BindCall travels
 * along and is answered by the stage that ends the flow. StoreProfile and TakeOverRecord write to
 * the player's account, and IsBound reads that account, not a flag of its own.
 */
#include "game/account/FBBindHelper.h"

#include <vector>

#include "game/account/AccountPanelParts.h"
#include "game/account/FBUtil.h"
#include "game/account/UISocialPanels.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/net/CashServerHelper.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UiTextFor.h"
#include "services/sdk/SocialLogin.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "FBBindHelper";
constexpr int32_t kNetErrorKey = 7670;

struct BindState {
    // Starts out filled, so the flow calls the three functions without testing them for empty.
    FBBindHelper::Server server = FBBindHelper::DefaultServer();
    // Both flags are set by FailNext and cleared by the check or send that uses them up.
    bool failNextCheck = false;
    bool failNextBind = false;
    int32_t checks = 0;
    int32_t bindSends = 0;
    std::string lastResult = "none";
    std::vector<std::string> toasts;  // the last few this flow showed
};

BindState& S() {
    static BindState s;
    return s;
}

}  // namespace

FBBindHelper::Server FBBindHelper::DefaultServer() {
    return {
        [](const FBUserInfo& info, ServerAction<OldRecord> action) {
            CashServerHelper::CheckFacebook(info, std::move(action));
        },
        [](const FBUserInfo& info, ServerAction<std::string> action) {
            CashServerHelper::BindFacebook(info, std::move(action));
        },
        [](const std::string& url, VeskWebRequestUtil::ImageCompletion done) {
            VeskWebRequestUtil::GetImage(url, std::move(done));
        },
    };
}

// Gaps are filled from the defaults, not from the server in use: replacing `check` in one call and
// `bind` in the next puts the default `check` back.
void FBBindHelper::SetServer(Server server) {
    Server defaults = DefaultServer();
    if (!server.check) server.check = defaults.check;
    if (!server.bind) server.bind = defaults.bind;
    if (!server.getImage) server.getImage = defaults.getImage;
    S().server = std::move(server);
}

const FBBindHelper::Server& FBBindHelper::CurrentServer() { return S().server; }

void FBBindHelper::FBLogin(BindCall call) {
    FBUtil::Login([call = std::move(call)](bool success, const FBUserInfo& profile) {
        if (!success) {
            S().lastResult = "login failed";
            call(false, {}, {});
            return;
        }
        CheckBindStatus(profile, [call, profile](const ResponseData<OldRecord>& answer) {
            if (answer.code != 0) {
                Log::W(kTag, "bind status not available: code {0} {1}", answer.code, answer.message.value_or(""));
                S().lastResult = "check failed";
                Toast(kNetErrorKey, "Net error");
                call(false, {}, {});
                return;
            }
            // A success answer without data counts as no older record and leads on to the bind.
            const UserInfoRecord record = answer.data ? answer.data->old : UserInfoRecord{};
            if (record.IsEmpty()) {
                BindFB2Server(profile, record, call);
            } else {
                S().lastResult = "older record";
                call(true, record, profile);
            }
        });
    });
}

void FBBindHelper::CheckBindStatus(const FBUserInfo& userInfo, ServerAction<OldRecord> action) {
    // Counted before the scripted failure is looked at, so `checks` includes scripted ones.
    ++S().checks;
    if (S().failNextCheck) {
        S().failNextCheck = false;
        action(ResponseData<OldRecord>::Failure(-1, "a scripted failure (social fail check)"));
        return;
    }
    S().server.check(userInfo, std::move(action));
}

// Each refusal sends again at once with one try less. Starting with 3, the refusals log 2, 1 and 0
// sends left, and the third one ends the binding as failed. Refusals before the last are logged
// but do not reach `call`.
void FBBindHelper::BindFB2Server(const FBUserInfo& userInfo, const UserInfoRecord& userInfoRecord, BindCall call,
                                 int32_t retry) {
    auto answered = [userInfo, userInfoRecord, call, retry](const ResponseData<std::string>& answer) {
        if (answer.code != 0) {
            Log::W(kTag, "bind refused: code {0}, {1} sends left", answer.code, retry - 1);
            if (retry > 1) {
                BindFB2Server(userInfo, userInfoRecord, call, retry - 1);
            } else {
                S().lastResult = "bind failed";
                call(false, {}, {});
            }
            return;
        }
        // Stored first, so the account already holds the profile when the callback and the
        // FACEBOOKLOGIN listeners run.
        StoreProfile(userInfo);
        S().lastResult = "bound";
        call(true, {}, userInfo);
        EventCenter::PostDispatchEvent(EventID::FACEBOOKLOGIN);
    };
    ++S().bindSends;
    // A scripted failure passes through the same handler as a real answer and uses up one send: of
    // three tries, two are left for the server.
    if (S().failNextBind) {
        S().failNextBind = false;
        answered(ResponseData<std::string>::Failure(-1, "a scripted failure (social fail bind)"));
        return;
    }
    S().server.bind(userInfo, std::move(answered));
}

bool FBBindHelper::IsBound() { return !UserData::AccountInfo()->fbUserInfo.IsDefault(); }

std::string FBBindHelper::OpenAccountEntry() {
    const std::string name = IsBound() ? UI::UIACCOUNTPANEL : UI::UIFACEBOOKPANEL;
    AccountPanels::Show(name);
    return name;
}

// Works on a copy, so the caller's profile keeps its token. A failed save is only logged; the
// profile stays bound in memory.
void FBBindHelper::StoreProfile(const FBUserInfo& info) {
    FBUserInfo stored = info;
    stored.token.reset();
    UserData::AccountInfo()->fbUserInfo = stored;
    // Unthrottled: the throttled save skips players still in the tutorial.
    if (IoResult saved = UserData::SaveNow(); !saved) Log::E(kTag, "the account could not be saved: {0}", saved.error);
}

// Without a balance the tokens, dollars and cards stay as they are and no event is posted. The
// user id and authorization are replaced either way; a missing authorization becomes empty text,
// so the former one does not stay beside the new id.
void FBBindHelper::TakeOverRecord(const UserInfoRecord& record) {
    if (record.balance) {
        UserData::SetToken(record.balance->coins);
        UserData::SetCoin(static_cast<float>(record.balance->chips) * 0.01f);
        UserData::SetAmazonCard(record.balance->cards);
        EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
        EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
        EventCenter::PostDispatchEvent(EventID::UPDATE_AMAZON_CARD);
    }
    auto account = UserData::AccountInfo();
    account->user_id = record.user_id;
    account->authorization = record.authorization.value_or(std::string());
    if (record.tokencoin_nums) UserData::PhysicalResetAll(*record.tokencoin_nums);
}

void FBBindHelper::Toast(int32_t key, const std::string& fallback) {
    std::vector<std::string>& shown = S().toasts;
    shown.push_back(UiTextFor(key, fallback));
    // Keeps the last four texts; a fifth pushes out the oldest.
    if (shown.size() > 4) shown.erase(shown.begin());
    AccountPanels::Toast(key, fallback);
}

// Arming the same failure twice before it is used still gives just one. An unknown word changes
// nothing and returns false.
bool FBBindHelper::FailNext(const std::string& what) {
    if (what == "check") S().failNextCheck = true;
    else if (what == "bind") S().failNextBind = true;
    else return false;
    return true;
}

nlohmann::json FBBindHelper::Dump() {
    const FBUserInfo& fb = UserData::AccountInfo()->fbUserInfo;
    nlohmann::json out;
    out["bound"] = !fb.IsDefault();
    out["name"] = fb.name.value_or("");
    out["id"] = fb.id.value_or("");
    out["hasEmail"] = fb.email.has_value() && !fb.email->empty();
    out["picture"] = fb.picAddress.value_or("");
    out["accountEntry"] = IsBound() ? UI::UIACCOUNTPANEL : UI::UIFACEBOOKPANEL;
    ISocialSdk* sdk = FBUtil::Sdk();
    // Without an installed SDK this is false.
    out["sdkLoggedIn"] = sdk && sdk->IsLoggedIn();
    out["checks"] = S().checks;
    out["bindSends"] = S().bindSends;
    out["lastResult"] = S().lastResult;
    out["toasts"] = S().toasts;
    out["userId"] = UserData::AccountInfo()->user_id;
    out["panels"] = UISocialPanels::DumpOpen();
    return out;
}

// Also puts the default server back, since a new BindState starts with it.
void FBBindHelper::ResetForTests() { S() = BindState(); }

}  // namespace tumbla
