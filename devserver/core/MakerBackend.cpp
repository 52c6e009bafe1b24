// The maker backend's reporting routes: login, country, worths, A/B tags
// and feedback. Plain form posts; every answer is HTTP 200 with a JSON body
// (refusals say so in "status"/"info").

#include "devserver/core/DevServerContext.h"
#include "devserver/core/RouteSupport.h"
#include "engine/base/EngineLog.h"

namespace tumbla {

using routes::Field;
using routes::FormOf;
using routes::SendBean;

namespace {

using routes::FieldsTooLong;

// Keeps two records of a report: devices holds one row for each af_id and idfa pair, logins gains
// a row per call. Two reports from one pair leave one devices row with login_count 2 and two
// logins rows.
void Login(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    const std::string afId = Field(form, "af_id");
    const std::string idfa = Field(form, "idfa");
    // One id is enough. An empty one is still part of the devices key, so a report with only af_id
    // "a" and a later one with af_id "a" and idfa "x" make two separate devices rows.
    if (afId.empty() && idfa.empty()) {
        SendBean(res, 0, "af_id or idfa is required");
        return;
    }
    const std::int64_t now = ctx.Now();
    const std::string userId = Field(form, "user_id");
    const std::string version = Field(form, "version");
    const std::string bundle = Field(form, "bundle_id");
    // Held over both statements, so that other holders of this lock do not come between the device
    // update and the login entry.
    auto lock = ctx.db->Lock();
    // ?6 fills both first_seen and last_seen on the first report. The conflict branch leaves
    // first_seen alone, because CashApplyList counts the device's registered days from it; user_id
    // is replaced, so CashApply picks up the latest one.
    ctx.db->Run(
        "INSERT INTO devices (af_id, idfa, user_id, version, bundle_id, first_seen, last_seen, login_count) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?6, 1) "
        "ON CONFLICT (af_id, idfa) DO UPDATE SET user_id = ?3, version = ?4, bundle_id = ?5, last_seen = ?6, "
        "login_count = login_count + 1",
        {afId, idfa, userId, version, bundle, now});
    // client_time is the text the client posted, kept beside the server's own clock in at.
    auto r = ctx.db->Run(
        "INSERT INTO logins (af_id, idfa, user_id, version, bundle_id, client_time, address, at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {afId, idfa, userId, version, bundle, Field(form, "timestamp"), req.remote_addr, now});
    SendBean(res, r.ok ? 1 : 0, r.ok ? "ok" : "database error");
}

// Looks up the caller's address by exact match in the configured map, with the default country for
// an address not listed. No form field is read, and the answer goes through SendJson as a bare
// object with country as its only key.
void Country(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    auto it = ctx.config.countryByAddress.find(req.remote_addr);
    const std::string country = it != ctx.config.countryByAddress.end() ? it->second : ctx.config.defaultCountry;
    routes::SendJson(res, {{"country", country}});
}

// Stores the posted revenue text untouched next to the worth derived from it, and answers with
// that worth. CashApplyList later sums the worth column for the device.
void AdWorth(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    const std::string revenue = Field(form, "revenue");
    // Text that does not parse counts as 0, and the next step raises a negative figure to 0: a
    // revenue of "-0.5" is stored as posted, with a worth of zero.
    const double value = httputil::ParseDecimal(revenue).value_or(0.0);
    const std::string worth = httputil::SixDecimals(value < 0 ? 0.0 : value);
    auto r = ctx.db->Run(
        "INSERT INTO ad_worths (af_id, bundle_id, network_id, ad_source, type, revenue, worth, at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        {Field(form, "af_id"), Field(form, "bundle_id"), Field(form, "network_id"), Field(form, "ad_source"),
         Field(form, "type"), revenue, worth, ctx.Now()});
    if (!r.ok) {
        SendBean(res, 0, "database error");
        return;
    }
    SendBean(res, 1, "ok", {{"worth", worth}});
}

// Prices the reported tokens at the configured rate. The figure goes to offerwall_worths, which
// the total_worth of CashApplyList does not include.
void OfferwallWorth(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    const std::string tokens = Field(form, "tokens");
    // A count that is unreadable, zero or negative is worth 0. At a rate of 0.01 per token, 250
    // tokens give 2.5 and -3 tokens give 0.
    const std::int64_t count = httputil::ParseInt(tokens).value_or(0);
    const std::string worth =
        httputil::SixDecimals(count > 0 ? static_cast<double>(count) * ctx.config.offerwallWorthPerToken : 0.0);
    const std::string taskId = Field(form, "task_id");
    auto r = ctx.db->Run(
        "INSERT INTO offerwall_worths (af_id, bundle_id, task_id, tokens, source, worth, at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        {Field(form, "af_id"), Field(form, "bundle_id"), taskId, tokens, Field(form, "source"), worth, ctx.Now()});
    if (!r.ok) {
        SendBean(res, 0, "database error");
        return;
    }
    // The task_id goes back with the worth, so the caller can tell which task the answer is for.
    SendBean(res, 1, "ok", {{"worth", worth}, {"task_id", taskId}});
}

// Records the purchase as posted: revenue stays text, no worth is worked out, and the answer
// carries no data.
void PurchaseWorth(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    auto r = ctx.db->Run(
        "INSERT INTO purchase_worths (af_id, bundle_id, purchase_id, purchase_name, type, revenue, at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        {Field(form, "af_id"), Field(form, "bundle_id"), Field(form, "purchase_id"), Field(form, "purchase_name"),
         Field(form, "type"), Field(form, "revenue"), ctx.Now()});
    SendBean(res, r.ok ? 1 : 0, r.ok ? "ok" : "database error");
}

// The conflict branch overwrites every column outside the key, so a field posted empty in a later
// report also clears the earlier value.
void AbTestTag(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    // One row per device and test: a later report replaces the group.
    auto r = ctx.db->Run(
        "INSERT INTO ab_test_tags (af_id, test_no, bundle_id, test_name, test_group, test_group_name, at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
        "ON CONFLICT (af_id, test_no) DO UPDATE SET bundle_id = ?3, test_name = ?4, test_group = ?5, "
        "test_group_name = ?6, at = ?7",
        {Field(form, "af_id"), Field(form, "test_no"), Field(form, "bundle_id"), Field(form, "test_name"),
         Field(form, "test_group"), Field(form, "test_group_name"), ctx.Now()});
    SendBean(res, r.ok ? 1 : 0, r.ok ? "ok" : "database error");
}

// Shares the feedback table with AddReview of the remote backend; the fixed origin 'maker' tells
// these rows from its 'remote' ones.
void Feedback(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    // The game's rating form sends rate, content and clientInfo (a JSON object).
    const std::string clientInfo = Field(form, "clientInfo");
    // An empty clientInfo is allowed and stored as it is; only a filled one has to be an object.
    if (!clientInfo.empty()) {
        // The false argument turns parse exceptions off. Malformed text then yields a discarded
        // value, for which is_object() is false, so broken JSON and valid non-objects such as [1]
        // get the same refusal.
        const auto info = nlohmann::json::parse(clientInfo, nullptr, false);
        if (!info.is_object()) {
            SendBean(res, 0, "clientInfo is not a JSON object");
            return;
        }
    }
    auto r = ctx.db->Run(
        "INSERT INTO feedback (origin, af_id, user_id, rate, content, src_type, client_info, at) "
        "VALUES ('maker', ?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        {Field(form, "af_id"), Field(form, "user_id"), Field(form, "rate"), Field(form, "content"),
         Field(form, "src_type"), clientInfo, ctx.Now()});
    SendBean(res, r.ok ? 1 : 0, r.ok ? "ok" : "database error");
}

}  // namespace

// The routes keep ctx by reference, so it must outlive the handlers registered on the server.
void RegisterMakerRoutes(httplib::Server& server, DevServerContext& ctx) {
    using Handler = void (*)(DevServerContext&, const httplib::Request&, httplib::Response&);
    const std::pair<const char*, Handler> table[] = {
        {"/api/login", Login},
        {"/api/country", Country},
        {"/api/ad_worth", AdWorth},
        {"/api/tapjoy_worth", OfferwallWorth},
        {"/api/purchase_worth", PurchaseWorth},
        {"/api/ab_test_tag", AbTestTag},
        {"/api/feedback", Feedback},
    };
    for (const auto& [path, handler] : table) {
        // The init-capture copies the function pointer, since table and the loop's bindings are
        // gone by the time a request arrives.
        routes::Post(server, path, [&ctx, handler = handler](const httplib::Request& req, httplib::Response& res) {
            handler(ctx, req, res);
        });
    }
}

}  // namespace tumbla
