// The maker backend's cash-out routes: verification codes, applications,
// the cash rules and the application history.

#include <cmath>
#include <cstdio>
#include <limits>

#include "devserver/core/DevServerContext.h"
#include "devserver/core/RouteSupport.h"
#include "devserver/core/VerifyCodes.h"
#include "engine/base/EngineLog.h"
#include "engine/crypto/Crypto.h"

namespace tumbla {

using routes::Field;
using routes::FieldsTooLong;
using routes::FormOf;
using routes::SendBean;

namespace {

// A stored figure (or a sum of them) as a whole number: a worth of 1e58 that
// a client posted saturates instead of overflowing the conversion.
std::int64_t WholeNumber(double value) {
    // Lies a little below 2^63, about 9.223e18, where converting a double to a 64-bit integer
    // becomes undefined. Values between the two, such as 9.21e18, saturate as well.
    constexpr double kLimit = 9.2e18;
    // Only NaN differs from itself. It would fail both limit tests below and reach the cast, so it
    // is turned into 0 first.
    if (!(value == value)) return 0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    // The cast drops the fraction toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<std::int64_t>(value);
}

// Application states as the history reports them: 3 and 4 are the ones the
// game names ("Succeed", "Failed(account incorrect)"); anything else reads
// as pending.
constexpr int kApplyPending = 1;

// Wrong guesses a code survives; the next one burns it, so six digits cannot
// be tried through within the code's lifetime.
constexpr int kMaxWrongAttempts = 5;

// Issues a code in a fixed order: check the wait since the last one, draw, retire the older codes,
// store the new one, then log it. ConsumeCode later looks the row up by the same phone and
// country_code text.
void SendVerify(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    const std::string phone = Field(form, "phone");
    const std::string zone = Field(form, "country_code");
    if (phone.empty()) {
        SendBean(res, 0, "phone is required");
        return;
    }
    const std::int64_t now = ctx.Now();
    // Covers everything from reading the last send time to the insert, so that two requests for
    // one phone do not both pass the interval check.
    auto lock = ctx.db->Lock();
    // Takes the newest row whether used or not, so using up a code does not shorten the wait for
    // the next.
    auto last = ctx.db->Run(
        "SELECT sent_at FROM verify_codes WHERE phone = ?1 AND country_code = ?2 ORDER BY id DESC LIMIT 1",
        {phone, zone});
    if (!last.ok) {
        SendBean(res, 0, "database error");
        return;
    }
    if (!last.rows.empty()) {
        const std::int64_t since = now - last.rows[0].Int(0);
        // With an interval of 60, a code sent 45 s ago is answered with "wait 15 s", and one sent
        // exactly 60 s ago no longer blocks. A negative difference means the clock was set back;
        // it is let through, as the wait would otherwise grow by the size of the jump.
        if (since >= 0 && since < ctx.config.verifyCodeMinIntervalSeconds) {
            SendBean(res, 0,
                     "a code was sent " + std::to_string(since) + " s ago; wait " +
                         std::to_string(ctx.config.verifyCodeMinIntervalSeconds - since) + " s");
            return;
        }
    }
    // Drawn before the older codes are retired, so a failed draw leaves an earlier code usable.
    const std::optional<std::string> code = DrawVerifyCode(ctx.config);
    if (!code) {
        SendBean(res, 0, "cannot make a code now");
        return;
    }
    // A new code replaces every earlier one for this phone.
    ctx.db->Run("UPDATE verify_codes SET used = 1 WHERE phone = ?1 AND country_code = ?2 AND used = 0", {phone, zone});
    // expires_at is the first second at which the code is refused: sent at 1000 with a lifetime of
    // 300, it is accepted up to 1299.
    auto r = ctx.db->Run(
        "INSERT INTO verify_codes (phone, country_code, code, sent_at, expires_at) VALUES (?1, ?2, ?3, ?4, ?5)",
        {phone, zone, *code, now, now + ctx.config.verifyCodeTtlSeconds});
    if (!r.ok) {
        SendBean(res, 0, "database error");
        return;
    }
    // Stands in for the text message: the operator reads it here or on the
    // operator page.
    EngineLog::Write(LogSeverity::Info, "[DevServer] verification code for +" + zone + " " + phone + ": " + *code +
                                            " (valid " + std::to_string(ctx.config.verifyCodeTtlSeconds) + " s)");
    SendBean(res, 1, "verification code sent");
}

// Checks and uses up the code; "" when it is valid, else the refusal text.
std::string ConsumeCode(DevServerContext& ctx, const std::string& phone, const std::string& zone,
                        const std::string& code, std::int64_t now) {
    // Only the newest unused row counts. CashApply holds the database lock around this call, which
    // keeps this read and the updates below together.
    auto found = ctx.db->Run(
        "SELECT id, code, expires_at, wrong_attempts FROM verify_codes WHERE phone = ?1 AND country_code = ?2 "
        "AND used = 0 ORDER BY id DESC LIMIT 1",
        {phone, zone});
    if (!found.ok) return "database error";
    if (found.rows.empty()) return "no verification code was sent to this phone; request a new one";
    const DbRow& row = found.rows[0];
    // The code is compared before its expiry is looked at, so a wrong guess at an expired code is
    // still counted, and only a caller with the right code is told that it expired. The
    // constant-time comparison keeps the response time from showing how many digits matched.
    if (!Crypto::ConstantTimeEquals(row.Text(1), code)) {
        // Column 3 is the count before this guess. With 4 stored, 5 > 5 is false and the code
        // survives; with 5 stored, 6 > 5 burns it, so the sixth wrong guess is the last.
        const bool burnt = row.Int(3) + 1 > kMaxWrongAttempts;
        // Writing used on each wrong guess is harmless when the code is not burnt: the row was
        // selected with used = 0 and gets 0 again.
        ctx.db->Run("UPDATE verify_codes SET wrong_attempts = wrong_attempts + 1, used = ?2 WHERE id = ?1",
                    {row.Int(0), std::int64_t{burnt ? 1 : 0}});
        return burnt ? "too many wrong codes; request a new one" : "wrong verification code";
    }
    // The row is not marked used here. It drops out of the operator page by its expiry time, and
    // the next SendVerify retires it.
    if (row.Int(2) <= now) return "verification code expired; request a new one";
    ctx.db->Run("UPDATE verify_codes SET used = 1 WHERE id = ?1", {row.Int(0)});
    return {};
}

// Turns a valid code into one pending application. The checks that cost the caller nothing come
// first, and the one that uses up the code comes last before the insert.
void CashApply(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    const std::string phone = Field(form, "payment_phone");
    const std::string email = Field(form, "payment_email");
    const std::string zone = Field(form, "country_code");
    const std::string code = Field(form, "verify_code");
    const std::string afId = Field(form, "af_id");
    const std::string idfa = Field(form, "idfa");
    const auto cashType = httputil::ParseInt(Field(form, "cash_type"));
    if (phone.empty() || email.empty() || code.empty()) {
        SendBean(res, 0, "payment_phone, payment_email and verify_code are required");
        return;
    }
    if (afId.empty() && idfa.empty()) {
        SendBean(res, 0, "af_id or idfa is required");
        return;
    }
    if (!cashType) {
        SendBean(res, 0, "cash_type must be a number");
        return;
    }
    const std::int64_t now = ctx.Now();
    auto lock = ctx.db->Lock();
    // Looked up before the code is checked, so that a mistyped cash_type does not cost the caller
    // the code. A failed query gets the same refusal as an unknown number.
    auto rule = ctx.db->Run("SELECT in_amount, out_amount, currency, payment_type FROM cash_types WHERE num = ?1",
                            {*cashType});
    if (!rule.ok || rule.rows.empty()) {
        SendBean(res, 0, "unknown cash type");
        return;
    }
    // An empty string means the code was accepted and is now used up; any other text goes to the
    // caller as the reason.
    const std::string refusal = ConsumeCode(ctx, phone, zone, code, now);
    if (!refusal.empty()) {
        SendBean(res, 0, refusal);
        return;
    }
    // Both ids must equal those of the login report. A device that never logged in gives an empty
    // user_id and the application still goes on, but CashHistory, which searches by user_id, will
    // not list it.
    auto device = ctx.db->Run("SELECT user_id FROM devices WHERE af_id = ?1 AND idfa = ?2", {afId, idfa});
    const std::string userId = device.ok && !device.rows.empty() ? device.rows[0].Text(0) : std::string();
    // One stamp serves as created_at and updated_at through ?13. Decide on the operator page later
    // moves updated_at alone.
    const std::string stamp = httputil::UtcDateTime(now);
    const DbRow& r = rule.rows[0];
    // Amounts, currency and payment type are copied out of the rule, so a later change to
    // cash_types leaves applications already made as they were.
    auto inserted = ctx.db->Run(
        "INSERT INTO cash_applies (af_id, idfa, user_id, cash_type, payment_phone, payment_email, country_code, "
        "in_amount, out_amount, currency, payment_type, status, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13)",
        {afId, idfa, userId, *cashType, phone, email, zone, r.Text(0), r.Text(1), r.Text(2), r.Int(3),
         std::int64_t{kApplyPending}, stamp});
    if (!inserted.ok) {
        SendBean(res, 0, "database error");
        return;
    }
    EngineLog::Write(LogSeverity::Info,
                     "[DevServer] cash application " + std::to_string(inserted.lastInsertId) + " is pending");
    SendBean(res, 1, "cash application received", {{"id", inserted.lastInsertId}});
}

// Reads nothing from the request. Rules with the same sort_order are ordered by num, which keeps
// the list stable between calls.
void CashTypes(DevServerContext& ctx, const httplib::Request&, httplib::Response& res) {
    auto rules = ctx.db->Run(
        "SELECT num, payment_type, name, in_amount, out_amount, currency FROM cash_types ORDER BY sort_order, num");
    if (!rules.ok) {
        SendBean(res, 0, "database error");
        return;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row : rules.rows) {
        list.push_back({{"num", row.Int(0)},
                        {"payment_type", row.Int(1)},
                        {"name", row.Text(2)},
                        {"in_amount", row.Text(3)},
                        {"out_amount", row.Text(4)},
                        {"currency", row.Text(5)}});
    }
    SendBean(res, 1, "ok", list);
}

// Lists the device's applications, newest first, and repeats the device-wide figures in each
// entry. With no applications the list is empty and those figures are not sent at all.
void CashApplyList(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = FormOf(req);
    if (FieldsTooLong(form, res)) return;
    const std::string afId = Field(form, "af_id");
    const std::string idfa = Field(form, "idfa");
    // A device is known by either id; empty ids match nothing.
    auto lock = ctx.db->Lock();
    auto rows = ctx.db->Run(
        "SELECT id, user_id, idfa, cash_type, payment_phone, payment_email, in_amount, out_amount, payment_info, "
        "status, created_at, updated_at FROM cash_applies "
        "WHERE (af_id = ?1 AND ?1 <> '') OR (idfa = ?2 AND ?2 <> '') ORDER BY id DESC",
        {afId, idfa});
    // Several devices rows can match, and the earliest one counts. MIN over no match still returns
    // a single row, holding NULL, so an empty result alone would not reveal an unknown device.
    auto firstSeen = ctx.db->Run(
        "SELECT MIN(first_seen) FROM devices WHERE (af_id = ?1 AND ?1 <> '') OR (idfa = ?2 AND ?2 <> '')",
        {afId, idfa});
    // worth is stored as text, hence the cast, and COALESCE turns the NULL sum of no rows into 0.
    // Only af_id is used, as AdWorth records no idfa.
    auto worth = ctx.db->Run("SELECT COALESCE(SUM(CAST(worth AS REAL)), 0) FROM ad_worths WHERE af_id = ?1 AND ?1 <> ''",
                             {afId});
    // Only the application query decides between answer and refusal; if one of the other two
    // fails, its figure stays 0.
    if (!rows.ok) {
        SendBean(res, 0, "database error");
        return;
    }
    std::int64_t registeredDays = 0;
    if (firstSeen.ok && !firstSeen.rows.empty() && firstSeen.rows[0].Int(0) > 0) {
        // Integer division counts full days of 86400 s: 200000 s after the first report gives 2.
        registeredDays = (ctx.Now() - firstSeen.rows[0].Int(0)) / 86400;
    }
    const std::int64_t totalWorth =
        worth.ok && !worth.rows.empty() ? WholeNumber(worth.rows[0].Real(0)) : 0;
    double amounts = 0.0;  // each amount counted whole, as before; summed where it cannot overflow
    for (const auto& row : rows.rows) {
        // The fraction is cut from each amount before adding: "10.75" and "5.50" give 15, not 16.
        // An unreadable amount adds 0.
        amounts += std::trunc(httputil::ParseDecimal(row.Text(7)).value_or(0.0));
    }
    const std::int64_t sumAmount = WholeNumber(amounts);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& row : rows.rows) {
        // Column numbers follow the SELECT above, so the two must change together. is_all_in and
        // risk_level are constants, and registed_days is the key as it is sent, so respelling it
        // would change the answer's format.
        list.push_back({{"id", row.Int(0)},
                        {"user_id", row.Text(1)},
                        {"idfa", row.Text(2)},
                        {"cash_type", row.Int(3)},
                        {"payment_phone", row.Text(4)},
                        {"payment_email", row.Text(5)},
                        {"in_amount", row.Text(6)},
                        {"out_amount", row.Text(7)},
                        {"is_all_in", 0},
                        {"payment_info", row.Text(8)},
                        {"status", row.Int(9)},
                        {"risk_level", 0},
                        {"apply_total_count", static_cast<std::int64_t>(rows.rows.size())},
                        {"apply_sum_amount", sumAmount},
                        {"registed_days", registeredDays},
                        {"total_worth", totalWorth},
                        {"created_at", row.Text(10)},
                        {"updated_at", row.Text(11)}});
    }
    SendBean(res, 1, "ok", list);
}

}  // namespace

// CashTypes is a POST route like the rest, although it reads no field. ctx is held by reference
// and must outlive the registered handlers.
void RegisterMakerCashRoutes(httplib::Server& server, DevServerContext& ctx) {
    using Handler = void (*)(DevServerContext&, const httplib::Request&, httplib::Response&);
    const std::pair<const char*, Handler> table[] = {
        {"/api/send_verify", SendVerify},
        {"/api/cash_apply", CashApply},
        {"/api/cash_types", CashTypes},
        {"/api/cash_apply_list", CashApplyList},
    };
    for (const auto& [path, handler] : table) {
        // handler is captured by value because table lives only until this function returns.
        routes::Post(server, path, [&ctx, handler = handler](const httplib::Request& req, httplib::Response& res) {
            handler(ctx, req, res);
        });
    }
}

}  // namespace tumbla
