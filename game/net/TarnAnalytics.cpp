/*
 * Turns backend operations into forms and sends them through Post, which reduces an outcome to a
 * success flag and a text. The settings, the attribution source and the retry counter sit in one
 * process-wide state without a lock, which is why calls belong on the main thread. UserLogin and
 * GetCountry need a non-empty attribution id and reschedule themselves without one. The cash calls
 * that send an id take it from the account as stored, while the purchase and test reports post
 * whatever ResolveAfId returns, even an empty text.
 */
#include "game/net/TarnAnalytics.h"

#include <optional>

#include "engine/http/HttpClient.h"
#include "engine/settings/Settings.h"
#include "game/net/WebRequestHost.h"
#include "game/core/TimerManager.h"
#include "game/foundation/Log.h"
#include "game/foundation/StringExtension.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "TarnAnalytics";

// The optionals tell "not read yet" from "read and empty", so an empty setting is not looked up
// again on later calls.
struct ClientState {
    std::optional<std::string> domain;
    std::optional<std::string> bundleId;
    std::function<std::string()> attributionId;
    uint64_t nextRetry = 0;
};

ClientState& State() {
    static ClientState state;
    return state;
}

// The account's idfa, "" without an account.
std::string AccountIdfa() {
    const auto account = UserData::AccountInfo();
    return account ? account->idfa : std::string();
}

// The account's af_id as stored, without asking the attribution service.
std::string AccountAfId() {
    const auto account = UserData::AccountInfo();
    return account ? account->af_id : std::string();
}

}  // namespace

// The reference points into the shared state and stops being valid when ResetForTests replaces
// that state.
const std::string& TarnAnalytics::DOMAIN() {
    ClientState& s = State();
    if (!s.domain) s.domain = Settings::Global().GetString("backend.makerBaseUrl");
    return *s.domain;
}

const std::string& TarnAnalytics::BundleId() {
    ClientState& s = State();
    if (!s.bundleId) s.bundleId = Settings::Global().GetString("app.bundleId");
    return *s.bundleId;
}

// A stored id wins and the source is not asked. Otherwise the source's answer is written to the
// account, even when it is empty; an empty one counts as missing, so the next call asks again.
// Without an account the id is returned but kept nowhere.
std::string TarnAnalytics::ResolveAfId() {
    auto account = UserData::AccountInfo();
    if (account && !account->af_id.empty()) return account->af_id;
    std::string id = AttributionIdFromService();
    if (account) {
        account->af_id = id;
        UserData::SetAccountInfo(account);
    }
    return id;
}

std::string TarnAnalytics::AttributionIdFromService() {
    const auto& source = State().attributionId;
    return source ? source() : std::string();
}

void TarnAnalytics::SetAttributionIdSource(std::function<std::string()> source) {
    State().attributionId = std::move(source);
}

void TarnAnalytics::ResetForTests() {
    State() = ClientState{};
}

HttpFields TarnAnalytics::Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
    HttpFields form;
    form.reserve(fields.size());
    for (const auto& [name, value] : fields) form.emplace_back(name, value);
    return form;
}

std::string TarnAnalytics::Timestamp() {
    return std::to_string(WebRequestHost::UnixSeconds());
}

// Schedules a single run of `again` after the delay. The endless waiting comes from the operation
// calling back here when the id is still empty. The counter gives each wait its own key, so a
// pending login and a pending country request do not share a timer.
void TarnAnalytics::RetryLater(const char* what, std::function<void()> again) {
    Log::E(kTag, "[{0}] af_id is empty, delay 5s to retry", what);
    const std::string key = "TarnAnalytics.retry#" + std::to_string(State().nextRetry++);
    TimerManager::Start(key, std::move(again), kAfIdRetrySeconds, 0.0f, 1);
}

void TarnAnalytics::Post(const std::string& url, const HttpFields& form, Action action) {
    RequestOptions options;
    options.timeoutSeconds = WebRequestHost::RequestTimeoutSeconds();
    WebRequestHost::Client().PostForm(url, form, [url, action = std::move(action)](const HttpResponse& response) {
        const bool ok = response.Succeeded();
        const long status = response.status;
        // Picks the text by outcome: the body on success, the transport error when the transfer
        // itself failed, an empty text for a 200 that still did not count as success, and
        // otherwise the status, so a 503 gives "HTTP 503".
        std::string text = ok                        ? response.body
                           : !response.TransportOk() ? response.errorText
                           : status == 200           ? std::string()
                                                     : "HTTP " + std::to_string(status);
        // The work runs after this callback has returned, so it captures copies; `response` is a
        // reference and its text has to be taken out first.
        WebRequestHost::AfterNextPoll([=, text = std::move(text)] {
            if (ok) {
                Log::D(kTag, "Response: {0}, {1}", url, text);
            } else {
                Log::E(kTag, "Response Error: {0}, {1}, {2}", url, status, text);
            }
            // The action is optional: PurchaseWorth and ABTestTag pass an empty one, and calling
            // an empty std::function would throw.
            if (action) action(ok, text);
        });
    }, options);
}

void TarnAnalytics::UserLogin(const std::string& af_id, const std::string& idfa, const std::string& user_id,
                              int32_t version, Action action) {
    const std::string afId = ResolveAfId();
    if (afId.empty()) {
        // Captures by value because the reference parameters may be gone when the timer fires. The
        // retry repeats the idfa, user id and version of the first call, while the attribution id
        // and timestamp are taken afresh.
        RetryLater("Login", [=] { UserLogin(af_id, idfa, user_id, version, action); });
        return;
    }
    Log::D(kTag, "[LoginInfo] {0}, {1}, {2}, {3}, {4}", afId, BundleId(), idfa, user_id, version);
    Post(DOMAIN() + "/api/login",
         Form({{"af_id", afId},
               {"bundle_id", BundleId()},
               {"timestamp", Timestamp()},
               {"idfa", idfa},
               {"user_id", user_id},
               {"version", std::to_string(version)}}),
         std::move(action));
}

void TarnAnalytics::GetCountry(Action action) {
    const std::string afId = ResolveAfId();
    if (afId.empty()) {
        // Waits the same way as UserLogin; the action is called only after a post has finished, so
        // the caller hears nothing while the id is missing.
        RetryLater("GetCountry", [action] { GetCountry(action); });
        return;
    }
    Post(DOMAIN() + "/api/country", Form({{"af_id", afId}, {"bundle_id", BundleId()}, {"timestamp", Timestamp()}}),
         std::move(action));
}

void TarnAnalytics::SendVerify(const std::string& phone, const std::string& country_code, Action action) {
    Post(DOMAIN() + "/api/send_verify",
         Form({{"country_code", country_code}, {"bundle_id", BundleId()}, {"timestamp", Timestamp()}, {"phone", phone}}),
         std::move(action));
}

void TarnAnalytics::CashApply(const std::string& payment_phone, const std::string& verify_code,
                              const std::string& country_code, const std::string& cash_type,
                              const std::string& payment_email, Action action) {
    // Uses the stored attribution id without asking the source or waiting. With no account, both
    // af_id and idfa go out as empty fields.
    Post(DOMAIN() + "/api/cash_apply",
         Form({{"af_id", AccountAfId()},
               {"bundle_id", BundleId()},
               {"timestamp", Timestamp()},
               {"payment_phone", payment_phone},
               {"payment_email", payment_email},
               {"country_code", country_code},
               {"idfa", AccountIdfa()},
               {"cash_type", cash_type},
               {"verify_code", verify_code}}),
         std::move(action));
}

void TarnAnalytics::CashType(Action action) {
    Post(DOMAIN() + "/api/cash_types", Form({{"bundle_id", BundleId()}, {"timestamp", Timestamp()}}),
         std::move(action));
}

void TarnAnalytics::CashHistory(Action action) {
    Post(DOMAIN() + "/api/cash_apply_list",
         Form({{"bundle_id", BundleId()}, {"timestamp", Timestamp()}, {"af_id", AccountAfId()}, {"idfa", AccountIdfa()}}),
         std::move(action));
}

void TarnAnalytics::PurchaseWorth(const std::string& /*af_id*/, const std::string& purchase_id,
                                  const std::string& purchase_name, int32_t type, double revenue) {
    // Posts at once, even with an empty attribution id. The revenue goes through ToText rather
    // than the six-decimal PriceToWorth that the ad report uses. The empty action means a failure
    // is logged and nothing else happens.
    Post(DOMAIN() + "/api/purchase_worth",
         Form({{"af_id", ResolveAfId()},
               {"bundle_id", BundleId()},
               {"timestamp", Timestamp()},
               {"purchase_id", purchase_id},
               {"purchase_name", purchase_name},
               {"type", std::to_string(type)},
               {"revenue", StringExtension::ToText(revenue)}}),
         {});
}

void TarnAnalytics::ABTestTag(int32_t test_no, const std::string& test_name, const std::string& test_group,
                              const std::string& test_group_name) {
    Post(DOMAIN() + "/api/ab_test_tag",
         Form({{"af_id", ResolveAfId()},
               {"bundle_id", BundleId()},
               {"timestamp", Timestamp()},
               {"test_no", std::to_string(test_no)},
               {"test_name", test_name},
               {"test_group", test_group},
               {"test_group_name", test_group_name}}),
         {});
}

}  // namespace tumbla
