// The operator page: cash-out applications with accept/reject buttons and
// the verification codes waiting to be used. Plain HTML forms, no scripts.
//
// Every request must carry the operator token (form or query field "token",
// or the header "X-Operator-Token"), compared in constant time. An empty
// token in the settings disables the page. Every value shown is
// HTML-escaped: phones, e-mails and ids are outside text.

#include "devserver/core/DevServerContext.h"
#include "devserver/core/RouteSupport.h"
#include "engine/base/EngineLog.h"
#include "engine/crypto/Crypto.h"

namespace tumbla {

using httputil::HtmlEscape;

namespace {

// These numbers are shared through the status column: CashApply writes 1, and the two history
// routes send the stored number to the client unchanged. Changing one here alone would break that
// agreement.
constexpr int kApplyPending = 1;
constexpr int kApplyAccepted = 3;
constexpr int kApplyRejected = 4;

// A number other than 3 or 4 reads as pending, but RenderPage offers buttons only for exactly 1.
std::string StatusName(std::int64_t status) {
    switch (status) {
        case kApplyAccepted: return "accepted";
        case kApplyRejected: return "rejected";
        default: return "pending";
    }
}

// The token the caller presented, or nothing when it is missing or wrong.
std::optional<std::string> Authorized(DevServerContext& ctx, const httplib::Request& req, const routes::Form& form) {
    const std::string& expected = ctx.config.operatorToken;
    // Must come before the comparison: a request without a token presents an empty string, which
    // would equal an empty setting.
    if (expected.empty()) return std::nullopt;
    // The header wins when it is filled. A wrong header is refused even if the form field holds
    // the right token.
    std::string presented = req.get_header_value("X-Operator-Token");
    if (presented.empty()) presented = routes::Field(form, "token");
    if (!Crypto::ConstantTimeEquals(presented, expected)) return std::nullopt;
    // The token is handed back, not just a yes, because RenderPage writes it into the forms of the
    // page.
    return presented;
}

// Also the sign-in form: the token goes in a POST body, so it stays out of
// the address bar and the browser's history.
void Refuse(httplib::Response& res) {
    res.status = 403;
    res.set_header("Cache-Control", "no-store");
    res.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tumbla operator</title></head><body>"
        "<p>Operator token required.</p><form method=\"post\" action=\"/operator\"><label>Operator token "
        "<input type=\"password\" name=\"token\" autocomplete=\"off\"></label> "
        "<button type=\"submit\">Open</button></form></body></html>",
        "text/html; charset=utf-8");
}

// Builds the whole page for a caller who has already passed Authorized, since it shows codes and
// contains the token. It leaves res.status alone, so Decide can set 400 or 409 around it.
void RenderPage(DevServerContext& ctx, const std::string& token, const std::string& notice, httplib::Response& res) {
    // Shows the newest 500 applications in any state; a pending one older than those has no
    // buttons on this page.
    auto applies = ctx.db->Run(
        "SELECT id, af_id, idfa, cash_type, payment_phone, payment_email, country_code, out_amount, currency, "
        "status, created_at, updated_at FROM cash_applies ORDER BY id DESC LIMIT 500");
    // Lists only codes that ConsumeCode could still accept: unused, and with expires_at later than
    // now.
    auto codes = ctx.db->Run(
        "SELECT country_code, phone, code, expires_at FROM verify_codes WHERE used = 0 AND expires_at > ?1 "
        "ORDER BY id DESC LIMIT 200",
        {ctx.Now()});
    // Each button posts a form of its own, so the token travels as a hidden field for Authorized
    // to read on the next request. It is escaped because it stands inside a quoted attribute.
    const std::string tokenField = "<input type=\"hidden\" name=\"token\" value=\"" + HtmlEscape(token) + "\">";
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Tumbla operator</title>"
        "<style>table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px}</style></head><body>"
        "<h1>Cash-out applications</h1>";
    if (!notice.empty()) html += "<p><strong>" + HtmlEscape(notice) + "</strong></p>";
    html +=
        "<table><tr><th>id</th><th>af_id</th><th>idfa</th><th>type</th><th>phone</th><th>e-mail</th>"
        "<th>amount</th><th>status</th><th>created</th><th>updated</th><th></th></tr>";
    for (const auto& row : applies.rows) {
        const std::string id = std::to_string(row.Int(0));
        // The columns are not printed in SELECT order: the country code is column 6 and goes
        // before the phone, column 4.
        html += "<tr><td>" + id + "</td><td>" + HtmlEscape(row.Text(1)) + "</td><td>" + HtmlEscape(row.Text(2)) +
                "</td><td>" + std::to_string(row.Int(3)) + "</td><td>+" + HtmlEscape(row.Text(6)) + " " +
                HtmlEscape(row.Text(4)) + "</td><td>" + HtmlEscape(row.Text(5)) + "</td><td>" +
                HtmlEscape(row.Text(7)) + " " + HtmlEscape(row.Text(8)) + "</td><td>" + StatusName(row.Int(9)) +
                "</td><td>" + HtmlEscape(row.Text(10)) + "</td><td>" + HtmlEscape(row.Text(11)) + "</td><td>";
        // Matches the condition in Decide's UPDATE, which would refuse an application in another
        // state.
        if (row.Int(9) == kApplyPending) {
            // The words double as button labels and as the action values Decide compares with, so
            // both places must change together.
            for (const char* action : {"accept", "reject"}) {
                html += "<form method=\"post\" action=\"/operator/cash\" style=\"display:inline\">" + tokenField +
                        "<input type=\"hidden\" name=\"id\" value=\"" + id +
                        "\"><input type=\"hidden\" name=\"action\" value=\"" + action + "\"><button type=\"submit\">" +
                        action + "</button></form>";
            }
        }
        html += "</td></tr>";
    }
    html += "</table><h1>Verification codes waiting</h1><table><tr><th>phone</th><th>code</th><th>expires</th></tr>";
    for (const auto& row : codes.rows) {
        html += "<tr><td>+" + HtmlEscape(row.Text(0)) + " " + HtmlEscape(row.Text(1)) + "</td><td>" +
                HtmlEscape(row.Text(2)) + "</td><td>" + HtmlEscape(httputil::UtcDateTime(row.Int(3))) +
                " UTC</td></tr>";
    }
    html += "</table></body></html>";
    // The page holds the token and live codes, so the browser is told not to keep a copy.
    res.set_header("Cache-Control", "no-store");
    res.set_content(html, "text/html; charset=utf-8");
}

// Serves GET and POST alike. The sign-in form from Refuse posts to the same path and so lands here
// with its token.
void ShowPage(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = routes::FormOf(req);
    const auto token = Authorized(ctx, req, form);
    if (!token) {
        Refuse(res);
        return;
    }
    RenderPage(ctx, *token, "", res);
}

// Accepts (3) or rejects (4) one pending application.
void Decide(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = routes::FormOf(req);
    const auto token = Authorized(ctx, req, form);
    if (!token) {
        Refuse(res);
        return;
    }
    const auto id = httputil::ParseInt(routes::Field(form, "id"));
    const std::string action = routes::Field(form, "action");
    // 0 stands for an action that is neither word; it is not one of the stored states, so it can
    // mark the refusal below.
    const int status = action == "accept" ? kApplyAccepted : action == "reject" ? kApplyRejected : 0;
    if (!id || status == 0) {
        RenderPage(ctx, *token, "Unknown application or action.", res);
        res.status = 400;
        return;
    }
    // The test for pending is part of the UPDATE itself, so no separate lock is needed. If two
    // operators press buttons for one application, the first changes one row and the second
    // changes none.
    auto r = ctx.db->Run(
        "UPDATE cash_applies SET status = ?1, updated_at = ?2 WHERE id = ?3 AND status = ?4",
        {std::int64_t{status}, httputil::UtcDateTime(ctx.Now()), *id, std::int64_t{kApplyPending}});
    // An id that does not exist also changes no row, so it gets the same notice and 409 as one
    // already decided.
    if (!r.ok || r.changes == 0) {
        RenderPage(ctx, *token, "Application " + std::to_string(*id) + " is not pending.", res);
        res.status = 409;
        return;
    }
    // Reached only when a row really changed, so the log holds one line per decision.
    EngineLog::Write(LogSeverity::Info,
                     "[DevServer] cash application " + std::to_string(*id) + " " + StatusName(status));
    RenderPage(ctx, *token, "Application " + std::to_string(*id) + " " + StatusName(status) + ".", res);
}

}  // namespace

// Deciding is possible by POST alone, so following a link cannot accept or reject anything. The
// lambdas keep ctx by reference, and it must outlive them.
void RegisterOperatorPage(httplib::Server& server, DevServerContext& ctx) {
    server.Get("/operator", [&ctx](const httplib::Request& req, httplib::Response& res) { ShowPage(ctx, req, res); });
    routes::Post(server, "/operator", [&ctx](const httplib::Request& req, httplib::Response& res) { ShowPage(ctx, req, res); });
    routes::Post(server, "/operator/cash",
                 [&ctx](const httplib::Request& req, httplib::Response& res) { Decide(ctx, req, res); });
}

}  // namespace tumbla
