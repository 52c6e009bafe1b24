/*
 * Drives a running dev server over HTTP through the maker's form routes and the operator's page.
 * The cash-out tests share one order, because an application needs a code already sent for its
 * phone and country code: RequestCode, then ApplyForm posted to /api/cash_apply, then, where the
 * stored record matters, History. Answers carry status 1 for success or 0 for refusal with the
 * reason in info. The fixture supplies the client, the log and the clock `now`, which a test moves
 * by hand instead of sleeping. Two tests start servers of their own from a changed copy of the
 * config, and two open the SQLite file for values no answer returns.
 */
#include <cstdint>
#include <limits>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include "devserver/core/DevDatabase.h"
#include "devserver/core/HttpUtil.h"
#include "engine/base/Paths.h"
#include "DevServerFixture.h"

namespace tumbla::test {
namespace {

using MakerBackend = DevServerFixture;

// Builds one application. The phone and zone must be the pair the code was requested for, or the
// server finds no code. The default cash type "1" is the rule that turns 1000000 into 2 dollars.
httplib::Params ApplyForm(const std::string& afId, const std::string& idfa, const std::string& phone,
                          const std::string& email, const std::string& zone, const std::string& code,
                          const std::string& cashType = "1") {
    return {{"af_id", afId},
            {"bundle_id", "org.tumbla.game"},
            {"timestamp", "1800000000"},
            {"payment_phone", phone},
            {"payment_email", email},
            {"country_code", zone},
            {"idfa", idfa},
            {"cash_type", cashType},
            {"verify_code", code}};
}

// Returns the whole answer, so callers look under "data" for the records. One of the two ids is
// enough to find a device's applications; the tests leave the other one blank.
nlohmann::json History(DevServerFixture& f, const std::string& afId, const std::string& idfa) {
    return f.PostForm("/api/cash_apply_list",
                      {{"bundle_id", "org.tumbla.game"}, {"timestamp", "1"}, {"af_id", afId}, {"idfa", idfa}});
}

TEST_F(MakerBackend, CashOutGoesFromCodeToAcceptedInTheHistory) {
    auto login = PostForm("/api/login", {{"af_id", "af-1"},
                                         {"bundle_id", "org.tumbla.game"},
                                         {"timestamp", "1"},
                                         {"idfa", "idfa-1"},
                                         {"user_id", "0"},
                                         {"version", "12"}});
    // The default of -1 is neither success nor refusal, so an answer without a status fails the
    // check whichever of the two is expected.
    EXPECT_EQ(login.value("status", -1), 1);

    const std::string code = RequestCode("5550100", "1");
    // An ASSERT, since each later step needs a usable code and would only fail in a more confusing
    // way without one.
    ASSERT_EQ(code.size(), 6u);
    // The wording matters beyond this test: the metacharacter test finds its codes by searching
    // the log for this same text.
    EXPECT_TRUE(log->Contains("verification code for +1 5550100: " + code));

    auto applied = PostForm("/api/cash_apply", ApplyForm("af-1", "idfa-1", "5550100", "p@example.com", "1", code));
    ASSERT_EQ(applied.value("status", -1), 1) << applied.dump();

    auto history = History(*this, "af-1", "");
    ASSERT_EQ(history.value("status", -1), 1);
    ASSERT_EQ(history["data"].size(), 1u);
    const auto record = history["data"][0];
    EXPECT_EQ(record["payment_email"], "p@example.com");
    EXPECT_EQ(record["payment_phone"], "5550100");
    EXPECT_EQ(record["cash_type"], 1);
    // Both amounts come from the rule for cash type 1, not from the form, and are strings with
    // four decimals, so the comparison is on the exact text.
    EXPECT_EQ(record["out_amount"], "2.0000");
    EXPECT_EQ(record["in_amount"], "1000000.0000");
    EXPECT_EQ(record["user_id"], "0");
    EXPECT_EQ(record["idfa"], "idfa-1");
    // Here 3 stands for accepted and 4 for rejected, so an application nobody has decided on must
    // show neither. The next test pins the waiting value to 1.
    const int pending = record["status"];
    EXPECT_NE(pending, 3);
    EXPECT_NE(pending, 4);
    // For these fields it is enough that the key is there; only created_at has its value checked
    // as well.
    for (const char* key : {"id", "is_all_in", "payment_info", "risk_level", "apply_total_count", "apply_sum_amount",
                            "registed_days", "total_worth", "created_at", "updated_at"}) {
        EXPECT_TRUE(record.contains(key)) << key;
    }
    // This is 1800000000 seconds after the Unix epoch, written in UTC.
    EXPECT_EQ(record["created_at"], "2027-01-15 08:00:00");

    // The same device found by its other id.
    EXPECT_EQ(History(*this, "", "idfa-1")["data"].size(), 1u);
    // Ids that belong to no application give an empty list, not an error and not somebody else's
    // records.
    EXPECT_EQ(History(*this, "af-other", "idfa-other")["data"].size(), 0u);

    // The operator accepts it; a second decision is refused.
    const std::string id = std::to_string(record["id"].get<int>());
    // The operator's route answers with HTTP status codes rather than the status field, so these
    // posts go through the client directly instead of PostForm.
    auto accepted = client->Post("/operator/cash", httplib::Params{{"token", OperatorToken()}, {"id", id}, {"action", "accept"}});
    // A result without a response tests false, and reading it through -> would be invalid, hence
    // the ASSERT before the status is looked at.
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    auto again = client->Post("/operator/cash", httplib::Params{{"token", OperatorToken()}, {"id", id}, {"action", "reject"}});
    ASSERT_TRUE(again);
    // 409 means the application was already decided. The check that follows shows the first
    // decision stands: status stays 3, not 4.
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(History(*this, "af-1", "")["data"][0]["status"], 3);  // shown as "Succeed"
}

TEST_F(MakerBackend, OperatorRejectsAndRefusesWithoutTheToken) {
    const std::string code = RequestCode("5550101", "44");
    ASSERT_EQ(PostForm("/api/cash_apply", ApplyForm("af-2", "", "5550101", "q@example.com", "44", code))
                  .value("status", -1),
              1);
    const std::string id = std::to_string(History(*this, "af-2", "")["data"][0]["id"].get<int>());

    // Each token is tried on the page and on the decision, since a check on only one of the two
    // routes would leave the other open.
    for (const char* token : {"", "wrong", "tumbla-operator-dev-toke"}) {
        auto page = client->Get(std::string("/operator?token=") + token);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 403) << token;
        auto post = client->Post("/operator/cash", httplib::Params{{"token", token}, {"id", id}, {"action", "accept"}});
        ASSERT_TRUE(post);
        EXPECT_EQ(post->status, 403) << token;
    }
    // Three refused accepts must have changed nothing, so the application is still waiting and can
    // be rejected below.
    EXPECT_EQ(History(*this, "af-2", "")["data"][0]["status"], 1);

    // The header works as well as the field.
    auto rejected = client->Post("/operator/cash", {{"X-Operator-Token", OperatorToken()}},
                                 httplib::Params{{"id", id}, {"action", "reject"}});
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->status, 200);
    // The status 4 of a rejection shows that the decision sent with the header token reached the
    // stored record.
    EXPECT_EQ(History(*this, "af-2", "")["data"][0]["status"], 4);
}

// The hidden fields of the first form on `page` whose action button reads `button`.
httplib::Params FormFields(const std::string& page, const std::string& button) {
    // The button is found first and the form's start is then searched backwards from it. With an
    // accept form and a reject form side by side, asking for "reject" therefore yields the second
    // form's fields, not the first's.
    const auto end = page.find(">" + button + "</button>");
    const auto begin = page.rfind("<form", end);
    // Both positions need the check. When the button is missing, `end` is npos and rfind searches
    // the whole page, so `begin` may still point at an unrelated form.
    if (end == std::string::npos || begin == std::string::npos) return {};
    // The text ends at the button, so a hidden input placed after it in the form would not be
    // picked up.
    const std::string form = page.substr(begin, end - begin);
    httplib::Params fields;
    // The attributes must appear in exactly this order: type, name, value. A value may be empty
    // but a name may not. The `re` delimiter is needed because the pattern itself contains )" and
    // would end a plain raw string early.
    static const std::regex hidden(R"re(<input type="hidden" name="([^"]+)" value="([^"]*)">)re");
    // The iterator reads from `form` as it goes, so that string has to stay alive for the whole
    // loop. `stop`, built without arguments, is the end marker.
    for (std::sregex_iterator it(form.begin(), form.end(), hidden), stop; it != stop; ++it) {
        // Values are taken as they stand in the HTML, with entities left undecoded. Params is a
        // multimap, so a repeated name is kept twice and shows up in the size check of the caller.
        fields.emplace((*it)[1].str(), (*it)[2].str());
    }
    return fields;
}

TEST_F(MakerBackend, TheOperatorSignsInThroughTheFormAndDecidesFromThePage) {
    const std::string code = RequestCode("5550106", "1");
    ASSERT_EQ(PostForm("/api/cash_apply", ApplyForm("af-6", "", "5550106", "u@example.com", "1", code))
                  .value("status", -1),
              1);

    // What a browser does: open the page, type the token, press the buttons.
    auto signIn = client->Get("/operator");
    ASSERT_TRUE(signIn);
    // Without a token the answer is still 403, but its body is the sign-in form, so a browser has
    // something to show.
    EXPECT_EQ(signIn->status, 403);
    EXPECT_NE(signIn->body.find(R"(<form method="post" action="/operator">)"), std::string::npos);
    EXPECT_NE(signIn->body.find(R"(type="password" name="token")"), std::string::npos);

    auto page = client->Post("/operator", httplib::Params{{"token", OperatorToken()}});
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("u@example.com"), std::string::npos);
    const auto accept = FormFields(page->body, "accept");
    // The decision below posts these fields and nothing else, so the token, the id and the action
    // all have to come from the form.
    ASSERT_EQ(accept.size(), 3u) << page->body;
    auto decided = client->Post("/operator/cash", accept);
    ASSERT_TRUE(decided);
    EXPECT_EQ(decided->status, 200);
    // The answer to a decision is a page again, and the accept button is searched for in that same
    // body next.
    EXPECT_NE(decided->body.find("accepted."), std::string::npos);
    // Decided applications have no buttons left.
    EXPECT_TRUE(FormFields(decided->body, "accept").empty());
    EXPECT_EQ(History(*this, "af-6", "")["data"][0]["status"], 3);
}

// An empty setting must not match an empty token from the client. It is tried with no token, with
// a blank one in the query, and with a blank one in the header and the field together.
TEST_F(MakerBackend, AnEmptyOperatorTokenInTheSettingsShutsTheOperatorPage) {
    // The change is made on a copy, so the fixture's own server keeps its token.
    DevServerConfig cfg = config;
    cfg.operatorToken.clear();
    DevServer open(cfg);
    // Port 0 lets the system choose a free port, which avoids a clash with the fixture's server.
    // Start returns the port it got, and the test takes anything not above zero as failure.
    const int port = open.Start(0);
    ASSERT_GT(port, 0);
    httplib::Client to("127.0.0.1", port);
    auto page = to.Get("/operator");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    auto blank = to.Get("/operator?token=");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->status, 403);
    auto post = to.Post("/operator/cash", {{"X-Operator-Token", ""}},
                        httplib::Params{{"token", ""}, {"id", "1"}, {"action", "accept"}});
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 403);
}

// Each case departs from an acceptable form in one point, so the reason in info can be tied to
// that point. The same code is then used for real to show the refusals left it intact.
TEST_F(MakerBackend, RefusesApplicationsWithoutAValidCode) {
    const std::string code = RequestCode("5550102", "1");
    ASSERT_EQ(code.size(), 6u);
    // The code may be any six characters the server draws, so the wrong one is chosen to differ in
    // each case: "000000" normally, "000001" when the code is "000000" itself.
    const std::string wrong = code == "000000" ? "000001" : "000000";

    struct Case {
        const char* what;
        httplib::Params form;
        // Only a part of the message is compared, so the wording around it may change without
        // breaking the test.
        const char* infoFragment;
    };
    // "1; --" starts with a valid number, so a parser that stops at the first odd character would
    // take it for type 1. Take care when adding cases with a wrong code: the sixth wrong try burns
    // the code, and the last part of this test still needs it.
    const Case cases[] = {
        {"wrong code", ApplyForm("af-3", "", "5550102", "r@example.com", "1", wrong), "wrong verification code"},
        {"other phone", ApplyForm("af-3", "", "5550999", "r@example.com", "1", code), "no verification code"},
        {"other zone", ApplyForm("af-3", "", "5550102", "r@example.com", "44", code), "no verification code"},
        {"unknown cash type", ApplyForm("af-3", "", "5550102", "r@example.com", "1", code, "99"), "unknown cash type"},
        {"cash type not a number", ApplyForm("af-3", "", "5550102", "r@example.com", "1", code, "1; --"),
         "cash_type"},
        {"no e-mail", ApplyForm("af-3", "", "5550102", "", "1", code), "required"},
        {"no device id", ApplyForm("", "", "5550102", "r@example.com", "1", code), "af_id or idfa"},
    };
    for (const auto& c : cases) {
        auto answer = PostForm("/api/cash_apply", c.form);
        EXPECT_EQ(answer.value("status", -1), 0) << c.what;
        EXPECT_NE(answer.value("info", std::string()).find(c.infoFragment), std::string::npos)
            << c.what << ": " << answer.dump();
    }
    // A refused application must leave no record behind, so the history of this device is still
    // empty after all the cases.
    EXPECT_EQ(History(*this, "af-3", "")["data"].size(), 0u);

    // The refusals did not use the code up; using it does.
    auto good = ApplyForm("af-3", "", "5550102", "r@example.com", "1", code);
    EXPECT_EQ(PostForm("/api/cash_apply", good).value("status", -1), 1);
    // The very same form is posted twice, so the spent code is the only thing that has changed
    // between success and refusal.
    auto reuse = PostForm("/api/cash_apply", good);
    EXPECT_EQ(reuse.value("status", -1), 0);
    EXPECT_FALSE(reuse.value("info", std::string()).empty());
}

// Five wrong tries get an ordinary refusal, the sixth says "too many", and from then on even the
// right code is refused.
TEST_F(MakerBackend, TooManyWrongCodesBurnTheCode) {
    const std::string code = RequestCode("5550105", "1");
    ASSERT_EQ(code.size(), 6u);
    const std::string wrong = code == "000000" ? "000001" : "000000";
    for (int i = 0; i < 6; ++i) {
        auto answer = PostForm("/api/cash_apply", ApplyForm("af-5", "", "5550105", "t@example.com", "1", wrong));
        EXPECT_EQ(answer.value("status", -1), 0);
        // Compares two truths: the message must appear when i is 5 and must be absent for 0 to 4.
        // Looking only at the last answer would miss a limit that strikes too early.
        EXPECT_EQ(answer.value("info", std::string()).find("too many") != std::string::npos, i == 5) << i;
    }
    // This form carries the correct code and would have been accepted before the wrong tries.
    auto late = PostForm("/api/cash_apply", ApplyForm("af-5", "", "5550105", "t@example.com", "1", code));
    EXPECT_EQ(late.value("status", -1), 0);
}

// Covers both time rules with the hand-moved clock: one code per phone in 60 seconds, and a code
// life of 600 seconds. Both are tried one second from the edge or right on it.
TEST_F(MakerBackend, CodesExpireAndAreRateLimitedPerPhone) {
    const std::string first = RequestCode("5550103", "1");
    ASSERT_EQ(first.size(), 6u);

    // A second request within the minute is refused.
    *now += 59;
    // 59 of the 60 seconds have passed, so the refusal must name the one second that remains.
    auto early = PostForm("/api/send_verify", {{"country_code", "1"}, {"bundle_id", "t"}, {"timestamp", "1"},
                                               {"phone", "5550103"}});
    EXPECT_EQ(early.value("status", -1), 0);
    EXPECT_NE(early.value("info", std::string()).find("wait 1 s"), std::string::npos) << early.dump();
    // Another phone is not held up.
    EXPECT_EQ(RequestCode("5550104", "1").size(), 6u);

    // Ten minutes after sending, the code no longer works.
    *now += 600 - 59;
    // The clock has now moved 59 + 541 = 600 seconds since the code was sent. Exactly 600 already
    // counts as expired.
    auto late = PostForm("/api/cash_apply", ApplyForm("af-4", "", "5550103", "s@example.com", "1", first));
    EXPECT_EQ(late.value("status", -1), 0);
    EXPECT_NE(late.value("info", std::string()).find("expired"), std::string::npos) << late.dump();

    // A new code replaces the old one.
    const std::string second = RequestCode("5550103", "1");
    ASSERT_EQ(second.size(), 6u);
    // Codes are drawn by the server and two in a row may be equal. The old code would then be
    // valid and would use up the new one, so the check is skipped in that case.
    if (second != first) {
        EXPECT_EQ(PostForm("/api/cash_apply", ApplyForm("af-4", "", "5550103", "s@example.com", "1", first))
                      .value("status", -1),
                  0);
    }
    *now += 599;
    // At 599 seconds the second code is in its last second and must still work. The single wrong
    // try above is too few to have burnt it.
    EXPECT_EQ(PostForm("/api/cash_apply", ApplyForm("af-4", "", "5550103", "s@example.com", "1", second))
                  .value("status", -1),
              1);
}

// Sends the same awkward texts through each field and reads them back by every way out: answers,
// the operator page, the log and the database. Nothing may be altered, cut or run as SQL.
TEST_F(MakerBackend, SqlMetacharactersAreStoredAndReturnedVerbatim) {
    // The samples mix quotes, comment marks and statement ends with a percent-encoded piece, an
    // HTML entity and a multi-byte UTF-8 character, so a value decoded or escaped once too often
    // would also show.
    const std::string nasty[] = {
        "Robert'); DROP TABLE cash_applies;--",
        "a\"b'c;d -- e",
        "x' OR '1'='1",
        "%27%3B <b>&amp;</b> \xE2\x82\xAC",
        "';DELETE FROM verify_codes;--",
    };
    int n = 0;
    for (const auto& text : nasty) {
        // The database check at the end rebuilds this id from the text and the counter, so the two
        // expressions must stay the same.
        const std::string afId = text + std::to_string(n);
        const std::string idfa = "i" + text;
        const std::string phone = text + "ph" + std::to_string(n);
        const std::string email = text + "@e";
        ++n;
        EXPECT_EQ(PostForm("/api/login", {{"af_id", afId}, {"bundle_id", text}, {"timestamp", text}, {"idfa", idfa},
                                          {"user_id", text}, {"version", text}})
                      .value("status", -1),
                  1);
        // Codes are limited per phone and the clock stands still here, so each round needs a phone
        // number of its own.
        auto sent = PostForm("/api/send_verify",
                             {{"country_code", text}, {"bundle_id", text}, {"timestamp", text}, {"phone", phone}});
        ASSERT_EQ(sent.value("status", -1), 1) << text;
        // The code as the operator page shows it, HTML-escaped phone and all.
        auto page = client->Get("/operator?token=" + OperatorToken());
        ASSERT_TRUE(page);
        // Every value on the page is escaped (each sample holds an HTML metacharacter).
        EXPECT_EQ(page->body.find(text), std::string::npos) << "unescaped: " << text;
        EXPECT_NE(page->body.find(httputil::HtmlEscape(phone)), std::string::npos) << text;
        const auto line = log->Lines();
        std::string code;
        // There is no early exit, so the last matching line wins, which is the newest code for
        // that phone.
        for (const auto& l : line) {
            const std::string marker = "verification code for +" + text + " " + phone + ": ";
            const auto at = l.find(marker);
            if (at != std::string::npos) code = l.substr(at + marker.size(), 6);
        }
        // Catches both a log line that was never found, which leaves the code empty, and one that
        // ends before six characters.
        ASSERT_EQ(code.size(), 6u) << text;
        auto applied = PostForm("/api/cash_apply", ApplyForm(afId, idfa, phone, email, text, code));
        ASSERT_EQ(applied.value("status", -1), 1) << text << applied.dump();
        // The answers of this call and of the ad and purchase calls are not looked at; the stored
        // rows are compared at the end instead.
        PostForm("/api/ab_test_tag", {{"af_id", afId}, {"bundle_id", text}, {"timestamp", text}, {"test_no", text},
                                      {"test_name", text}, {"test_group", text}, {"test_group_name", text}});
        PostForm("/api/ad_worth", {{"af_id", afId}, {"bundle_id", text}, {"timestamp", text}, {"network_id", text},
                                   {"ad_source", text}, {"type", text}, {"revenue", text}});
        auto offer = PostForm("/api/tapjoy_worth", {{"af_id", afId}, {"bundle_id", text}, {"timestamp", text},
                                                    {"task_id", text}, {"tokens", text}, {"source", text}});
        EXPECT_EQ(offer["data"]["task_id"], text);
        PostForm("/api/purchase_worth", {{"af_id", afId}, {"bundle_id", text}, {"timestamp", text},
                                         {"purchase_id", text}, {"purchase_name", text}, {"type", text},
                                         {"revenue", text}});

        auto history = History(*this, afId, "");
        // Exactly one record also shows that an id such as one ending in '1'='1 plus its counter
        // is compared as text and does not select the other devices' rows.
        ASSERT_EQ(history["data"].size(), 1u) << text;
        const auto& record = history["data"][0];
        EXPECT_EQ(record["payment_phone"], phone);
        EXPECT_EQ(record["payment_email"], email);
        EXPECT_EQ(record["idfa"], idfa);
        EXPECT_EQ(record["user_id"], text);
        EXPECT_EQ(History(*this, "", idfa)["data"].size(), 1u);
    }
    // Every table is still there and holds every row.
    auto types = PostForm("/api/cash_types", {{"bundle_id", "t"}, {"timestamp", "1"}});
    // Three is the number of built-in rules, so the loop above has neither removed nor added one.
    EXPECT_EQ(types["data"].size(), 3u);

    // What no answer hands back is stored as it was sent, too.
    std::string error;
    auto db = DevDatabase::Open(Paths::DataPath() + "devserver/devserver.sqlite", &error);
    ASSERT_TRUE(db) << error;
    // Each query takes the device id as its one parameter and selects only columns that were sent
    // as the bare text. Columns with something added, such as idfa or phone, do not belong here,
    // because the loop compares each column with the text alone.
    const char* stored[] = {
        "SELECT bundle_id, client_time, user_id, version FROM logins WHERE af_id = ?1",
        "SELECT bundle_id, test_no, test_name, test_group, test_group_name FROM ab_test_tags WHERE af_id = ?1",
        "SELECT bundle_id, network_id, ad_source, type, revenue FROM ad_worths WHERE af_id = ?1",
        "SELECT bundle_id, task_id, tokens, source FROM offerwall_worths WHERE af_id = ?1",
        "SELECT bundle_id, purchase_id, purchase_name, type, revenue FROM purchase_worths WHERE af_id = ?1",
        "SELECT country_code FROM cash_applies WHERE af_id = ?1",
    };
    // Counting restarts so that the ids come out as they did when the rows were written: the first
    // text with 0, the second with 1, and so on.
    n = 0;
    for (const auto& text : nasty) {
        const std::string afId = text + std::to_string(n++);
        for (const char* sql : stored) {
            // The id is bound, not pasted into the statement, so its quotes cannot disturb the
            // test's own query.
            auto rows = db->Run(sql, {afId});
            ASSERT_TRUE(rows.ok) << sql;
            ASSERT_EQ(rows.rows.size(), 1u) << sql << " / " << text;
            for (std::size_t col = 0; col < rows.rows[0].values.size(); ++col) {
                EXPECT_EQ(rows.rows[0].Text(col), text) << sql << " column " << col;
            }
        }
    }
}

TEST_F(MakerBackend, CashTypesAreTheBuiltInRulesInOrder) {
    auto types = PostForm("/api/cash_types", {{"bundle_id", "org.tumbla.game"}, {"timestamp", "1"}});
    ASSERT_EQ(types.value("status", -1), 1);
    // Arrays compare element by element, so the order 3, 2, 1 is part of the check. The order of
    // keys inside an object does not matter.
    const auto expected = nlohmann::json::parse(R"([
        {"num":3,"payment_type":1,"name":"cash_in_3","in_amount":"50.0000","out_amount":"50.0000","currency":"USD"},
        {"num":2,"payment_type":1,"name":"cash_in_2","in_amount":"10000.0000","out_amount":"100.0000","currency":"USD"},
        {"num":1,"payment_type":1,"name":"cash_in_1","in_amount":"1000000.0000","out_amount":"2.0000","currency":"USD"}
    ])");
    EXPECT_EQ(types["data"], expected);
}

// Worths are posted by clients: a sum past what a whole number holds is
// reported as the largest one, not as a wrapped or undefined figure.
TEST_F(MakerBackend, AHugeAdWorthSaturatesTheHistorysTotal) {
    // Sixty digits are far past the 19 of the largest 64-bit value. Posting it twice makes the sum
    // overflow as well as each single figure.
    const std::string huge(60, '8');
    for (int i = 0; i < 2; ++i) {
        PostForm("/api/ad_worth", {{"af_id", "af-9"}, {"bundle_id", "b"}, {"timestamp", "1"}, {"network_id", "n"},
                                   {"ad_source", "s"}, {"type", "1"}, {"revenue", huge}});
    }
    const std::string code = RequestCode("5550109", "1");
    ASSERT_EQ(code.size(), 6u);
    ASSERT_EQ(PostForm("/api/cash_apply", ApplyForm("af-9", "", "5550109", "h@example.com", "1", code))
                  .value("status", -1),
              1);
    auto history = History(*this, "af-9", "");
    ASSERT_EQ(history["data"].size(), 1u) << history.dump();
    EXPECT_EQ(history["data"][0]["total_worth"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
}

TEST_F(MakerBackend, CountryAndWorthAnswers) {
    // This answer is a bare object with no status field, so it is compared as a whole.
    EXPECT_EQ(PostForm("/api/country", {{"af_id", "a"}, {"bundle_id", "b"}, {"timestamp", "1"}}),
              nlohmann::json({{"country", "US"}}));

    struct Case {
        const char* revenue;
        const char* worth;
    };
    // A worth is written with six decimals. A missing, unreadable or negative revenue counts as
    // zero instead of being refused.
    const Case cases[] = {{"0.0123", "0.012300"}, {"", "0.000000"}, {"abc", "0.000000"}, {"-1", "0.000000"}};
    for (const auto& c : cases) {
        auto answer = PostForm("/api/ad_worth", {{"af_id", "a"}, {"bundle_id", "b"}, {"timestamp", "1"},
                                                 {"network_id", "n"}, {"ad_source", "s"}, {"type", "1"},
                                                 {"revenue", c.revenue}});
        EXPECT_EQ(answer["data"]["worth"], c.worth) << c.revenue;
    }
    auto offer = PostForm("/api/tapjoy_worth", {{"af_id", "a"}, {"bundle_id", "b"}, {"timestamp", "1"},
                                                {"task_id", "t-7"}, {"tokens", "37"}, {"source", "tapjoy"}});
    // 37 tokens give 0.037, so one token is worth a thousandth.
    EXPECT_EQ(offer["data"]["worth"], "0.037000");
    EXPECT_EQ(offer["data"]["task_id"], "t-7");
    // Only the three common fields are sent, so these routes must accept a form that lacks their
    // own fields.
    for (const char* path : {"/api/purchase_worth", "/api/ab_test_tag", "/api/feedback"}) {
        EXPECT_EQ(PostForm(path, {{"af_id", "a"}, {"bundle_id", "b"}, {"timestamp", "1"}}).value("status", -1), 1)
            << path;
    }
}

TEST_F(MakerBackend, CountryComesFromTheAddressMapElseTheDefault) {
    struct Case {
        std::map<std::string, std::string> byAddress;
        const char* fallback;
        const char* expected;
    };
    const Case cases[] = {
        {{{"127.0.0.1", "DE"}}, "US", "DE"},
        {{{"127.0.0.2", "JP"}}, "BR", "BR"},
        {{}, "US", "US"},
    };
    for (const auto& c : cases) {
        DevServerConfig cfg = config;
        cfg.countryByAddress = c.byAddress;
        cfg.defaultCountry = c.fallback;
        DevServer other(cfg);
        const int port = other.Start(0);
        ASSERT_GT(port, 0);
        httplib::Client to("127.0.0.1", port);
        auto res = to.Post("/api/country", httplib::Params{{"af_id", "a"}, {"bundle_id", "b"}, {"timestamp", "1"}});
        ASSERT_TRUE(res);
        // Parsing is told not to throw, so a broken body becomes a value that equals nothing and
        // fails the comparison with its message.
        EXPECT_EQ(nlohmann::json::parse(res->body, nullptr, false), nlohmann::json({{"country", c.expected}}))
            << c.expected;
    }
}

TEST_F(MakerBackend, OverlongFieldsAreRefusedNotCut) {
    // The af_id of 5000 letters must be refused by name. Silently shortening it could make two
    // devices look like one.
    auto answer = PostForm("/api/login", {{"af_id", std::string(5000, 'a')}, {"idfa", "x"}});
    EXPECT_EQ(answer.value("status", -1), 0);
    EXPECT_NE(answer.value("info", std::string()).find("af_id"), std::string::npos);
}

// Twenty threads send ten requests each, 200 in all, and not one may be dropped or answered badly.
TEST_F(MakerBackend, ConcurrentClientsAreAllAnswered) {
    const int port = server->Port();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 20; ++t) {
        // Each thread has a client of its own, so the load falls on the server and not on one
        // shared connection. `failures` is captured by reference, which holds because the threads
        // are joined before it goes out of scope.
        threads.emplace_back([port, &failures] {
            httplib::Client c("127.0.0.1", port);
            for (int i = 0; i < 10; ++i) {
                auto res = c.Post("/api/cash_types", httplib::Params{{"bundle_id", "b"}, {"timestamp", "1"}});
                // Workers only count; the verdict is a single check on the main thread after the
                // join. The response is tested first, because a failed request has no status to
                // read.
                if (!res || res->status != 200 || res->body.find("\"status\":1") == std::string::npos) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace tumbla::test

namespace tumbla::test {
namespace {

TEST_F(MakerBackend, TheRatingFormIsKeptWithItsClientInfoAndAnythingElseIsRefused) {
    const std::string info = R"({"packageName":"org.tumbla.coinpusher","version":"1.2.3"})";
    // The ampersand separates fields in a form body, so it would split the content if it were not
    // encoded on the way.
    EXPECT_EQ(PostForm("/api/feedback", {{"rate", "4"}, {"content", "Fun & fair"}, {"clientInfo", info}})
                  .value("status", -1),
              1);
    EXPECT_EQ(PostForm("/api/feedback", {{"rate", "1"}, {"content", "x"}, {"clientInfo", "not json"}})
                  .value("status", -1),
              0);
    std::string error;
    auto db = DevDatabase::Open(Paths::DataPath() + "devserver/devserver.sqlite", &error);
    ASSERT_TRUE(db) << error;
    // Takes the rows out of the temporary result, so they outlive this statement.
    const auto rows = db->Run("SELECT rate, content, client_info FROM feedback").rows;
    // Two forms were posted and one row is there, so the refused one was not kept.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text(0), "4");
    EXPECT_EQ(rows[0].Text(1), "Fun & fair");
    EXPECT_EQ(rows[0].Text(2), info);
}

}  // namespace
}  // namespace tumbla::test
