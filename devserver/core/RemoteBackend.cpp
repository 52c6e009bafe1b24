// The remote game backend: signed, encrypted form posts under /v1/ (also
// reachable under /api/v1/, where the game's base URL puts them).
//
// Order of checks, cheapest and safest first: form fields present, the
// timestamp inside the window, the caller's user id resolved from the
// Authorization header, the signature (MD5 of data + signKey + user id +
// timestamp, lower case) compared in constant time, the signature not used
// before inside the window (a replayed form is refused, so it cannot be
// applied twice), and only then the payload decrypted and parsed.
//
// User id: the signature covers the account's user id, which is not a form
// field. The server takes it from the Authorization header: an empty header
// is the guest account, user id 0 (what the game sends before it has a
// backend account); a token this server issued (an account chosen through
// /v1/user/facebook/chooseold) maps to its user id; any other token is
// refused. So a request signed for one user cannot be replayed as another.

#include <algorithm>
#include <stdexcept>

#include "devserver/core/DevServerContext.h"
#include "devserver/core/RouteSupport.h"
#include "engine/base/EngineLog.h"
#include "engine/crypto/Crypto.h"

namespace tumbla {

namespace {

// Envelope codes of this stand-in (the game passes them through).
constexpr int kOk = 0;
constexpr int kMissingField = 10101;
constexpr int kStaleTimestamp = 10102;
constexpr int kUnknownAuthorization = 10103;
constexpr int kBadSignature = 10104;
constexpr int kReplayed = 10105;
constexpr int kUndecryptable = 10201;
constexpr int kBadPayload = 10202;
constexpr int kBadArgument = 10203;
constexpr int kNotEnoughChips = 40101;
constexpr int kServerError = 500;

// Deepest JSON nesting accepted in a payload.
constexpr std::size_t kMaxJsonDepth = 16;

void SendEnvelope(httplib::Response& res, int code, const std::string& message,
                  const nlohmann::json& data = nlohmann::json()) {
    nlohmann::json body = {{"code", code}, {"message", message}};
    if (!data.is_null()) body["data"] = data;
    routes::SendJson(res, body);
}

struct Caller {
    std::int64_t userId = 0;
    nlohmann::json body;  // the decrypted payload, an object
};

// Runs every check; answers the refusal itself and returns nothing when one
// fails.
std::optional<Caller> Authenticate(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const auto form = routes::FormOf(req);
    const std::string data = routes::Field(form, "data");
    const std::string signature = routes::Field(form, "signature");
    const std::string timestamp = routes::Field(form, "timestamp");
    if (data.empty() || signature.empty() || timestamp.empty()) {
        SendEnvelope(res, kMissingField, "data, signature and timestamp are required");
        return std::nullopt;
    }
    const auto seconds = httputil::ParseInt(timestamp);
    const std::int64_t now = ctx.Now();
    if (!seconds || *seconds < now - ctx.config.timestampWindowSeconds ||
        *seconds > now + ctx.config.timestampWindowSeconds) {
        SendEnvelope(res, kStaleTimestamp, "timestamp outside the accepted window");
        return std::nullopt;
    }
    Caller caller;
    const std::string authorization = req.get_header_value("Authorization");
    if (!authorization.empty()) {
        auto user = ctx.db->Run("SELECT user_id FROM remote_users WHERE authorization = ?1", {authorization});
        if (!user.ok || user.rows.empty()) {
            SendEnvelope(res, kUnknownAuthorization, "unknown authorization");
            return std::nullopt;
        }
        caller.userId = user.rows[0].Int(0);
    }
    const std::string expected = Crypto::AsciiLower(
        Crypto::Md5UpperHex(data + ctx.config.signKey + std::to_string(caller.userId) + timestamp));
    if (expected.empty() || !Crypto::ConstantTimeEquals(expected, Crypto::AsciiLower(signature))) {
        SendEnvelope(res, kBadSignature, "bad signature");
        return std::nullopt;
    }
    if (!ctx.UseSignatureOnce(expected, *seconds + ctx.config.timestampWindowSeconds)) {
        SendEnvelope(res, kReplayed, "request already received");
        return std::nullopt;
    }
    const auto plain = ctx.aes->DecryptFromBase64(data);
    if (!plain) {
        SendEnvelope(res, kUndecryptable, "data cannot be decrypted");
        return std::nullopt;
    }
    try {
        caller.body = nlohmann::json::parse(*plain, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (static_cast<std::size_t>(depth) > kMaxJsonDepth) throw std::runtime_error("nesting too deep");
            return true;
        });
    } catch (const std::exception&) {
        caller.body = nullptr;
    }
    if (!caller.body.is_object()) {
        SendEnvelope(res, kBadPayload, "data is not a JSON object");
        return std::nullopt;
    }
    return caller;
}

}  // namespace

bool DevServerContext::UseSignatureOnce(const std::string& signature, std::int64_t expires) {
    const std::int64_t now = Now();
    std::lock_guard<std::mutex> hold(signaturesLock);
    for (auto it = usedSignatures.begin(); it != usedSignatures.end();) {
        it = it->second < now ? usedSignatures.erase(it) : std::next(it);
    }
    return usedSignatures.emplace(signature, expires).second;
}

namespace {

// A body field as text: strings as they are, numbers in decimal.
std::string TextField(const nlohmann::json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    if (it->is_number()) return it->dump();
    return {};
}

std::optional<std::int64_t> IntField(const nlohmann::json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_string()) return httputil::ParseInt(it->get<std::string>());
    return std::nullopt;
}

nlohmann::json BalanceOf(const DbRow& user, std::size_t chipsColumn) {
    return {{"chips", user.Int(chipsColumn)},
            {"coins", user.Int(chipsColumn + 1)},
            {"cards", user.Int(chipsColumn + 2)},
            {"fruit_nums", nlohmann::json::array()}};
}

using Handler = void (*)(DevServerContext&, const Caller&, httplib::Response&);

void SaveProgress(DevServerContext& ctx, const Caller& caller, httplib::Response& res) {
    auto r = ctx.db->Run("UPDATE remote_users SET progress = ?1 WHERE user_id = ?2",
                         {TextField(caller.body, "progress"), caller.userId});
    SendEnvelope(res, r.ok ? kOk : kServerError, r.ok ? "" : "database error", r.ok ? nlohmann::json("ok") : nullptr);
}

void BindPush(DevServerContext& ctx, const Caller& caller, httplib::Response& res) {
    const std::string pushId = TextField(caller.body, "push_id");
    if (pushId.empty()) {
        SendEnvelope(res, kBadArgument, "push_id is required");
        return;
    }
    auto r = ctx.db->Run("UPDATE remote_users SET push_id = ?1 WHERE user_id = ?2", {pushId, caller.userId});
    SendEnvelope(res, r.ok ? kOk : kServerError, r.ok ? "" : "database error", r.ok ? nlohmann::json("ok") : nullptr);
}

// The account owned by a social id: found, or made with a fresh token.
void ChooseOld(DevServerContext& ctx, const Caller& caller, httplib::Response& res) {
    const std::string businessId = TextField(caller.body, "business_id");
    if (businessId.empty()) {
        SendEnvelope(res, kBadArgument, "business_id is required");
        return;
    }
    auto lock = ctx.db->Lock();
    const char* select =
        "SELECT user_id, authorization, chips, coins, cards, energy FROM remote_users WHERE business_id = ?1 "
        "ORDER BY user_id LIMIT 1";
    auto found = ctx.db->Run(select, {businessId});
    if (found.ok && found.rows.empty()) {
        const auto token = Crypto::RandomHex(24);
        if (!token) {
            SendEnvelope(res, kServerError, "random source failed");
            return;
        }
        ctx.db->Run("INSERT INTO remote_users (authorization, business_id, created_at) VALUES (?1, ?2, ?3)",
                    {*token, businessId, ctx.Now()});
        found = ctx.db->Run(select, {businessId});
    }
    if (!found.ok || found.rows.empty()) {
        SendEnvelope(res, kServerError, "database error");
        return;
    }
    const DbRow& user = found.rows[0];
    nlohmann::json record = {{"user_id", user.Int(0)},
                             {"authorization", user.Text(1)},
                             {"balance", BalanceOf(user, 2)},
                             {"tokencoin_nums", nlohmann::json::array({{{"coins", 1}, {"num", user.Int(5)}}})}};
    SendEnvelope(res, kOk, "", {{"old", record}});
}

void AddReview(DevServerContext& ctx, const Caller& caller, httplib::Response& res) {
    auto r = ctx.db->Run(
        "INSERT INTO feedback (origin, af_id, user_id, rate, content, src_type, at) "
        "VALUES ('remote', '', ?1, ?2, ?3, ?4, ?5)",
        {std::to_string(caller.userId), TextField(caller.body, "rate"), TextField(caller.body, "content"),
         TextField(caller.body, "src_type"), ctx.Now()});
    SendEnvelope(res, r.ok ? kOk : kServerError, r.ok ? "" : "database error", r.ok ? nlohmann::json("ok") : nullptr);
}

// Applications recorded for this backend user (the maker backend stores the
// user id its login report gave for the device).
void CashHistory(DevServerContext& ctx, const Caller& caller, httplib::Response& res) {
    const std::int64_t page = std::max<std::int64_t>(0, IntField(caller.body, "page_index").value_or(0));
    const std::int64_t size = std::clamp<std::int64_t>(IntField(caller.body, "page_size").value_or(20), 1, 100);
    const std::string userId = std::to_string(caller.userId);
    if (caller.userId == 0) {
        // The guest account is shared by every device that has no backend
        // account yet: it owns no history.
        SendEnvelope(res, kOk, "",
                     {{"page_index", page}, {"page_size", size}, {"total_size", 0}, {"items", nlohmann::json::array()}});
        return;
    }
    auto total = ctx.db->Run("SELECT COUNT(*) FROM cash_applies WHERE user_id = ?1", {userId});
    auto rows = ctx.db->Run(
        "SELECT id, cash_type, in_amount, status, created_at, updated_at, currency, out_amount, payment_type "
        "FROM cash_applies WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2 OFFSET ?3",
        {userId, size, page * size});
    if (!total.ok || !rows.ok) {
        SendEnvelope(res, kServerError, "database error");
        return;
    }
    nlohmann::json items = nlohmann::json::array();
    for (const auto& row : rows.rows) {
        items.push_back({{"id", row.Int(0)},
                         {"in_type", row.Int(1)},
                         {"in_amount", static_cast<std::int64_t>(httputil::ParseDecimal(row.Text(2)).value_or(0))},
                         {"status", row.Int(3)},
                         {"created_at", row.Text(4)},
                         {"status_at", row.Text(5)},
                         {"currency", row.Text(6)},
                         {"out_amount", row.Text(7)},
                         {"out_type", row.Int(8)}});
    }
    SendEnvelope(res, kOk, "",
                 {{"page_index", page}, {"page_size", size}, {"total_size", total.rows[0].Int(0)}, {"items", items}});
}

// One purchase turns one lot of chips into energy; the answer carries the
// chips left (the posted chips minus the lot) and the bought energy.
void BuyToken(DevServerContext& ctx, const Caller& caller, httplib::Response& res) {
    const auto chips = IntField(caller.body, "chips");
    if (!chips || *chips < 0) {
        SendEnvelope(res, kBadArgument, "chips must be a whole number");
        return;
    }
    if (*chips < ctx.config.energyLotChips) {
        SendEnvelope(res, kNotEnoughChips, "not enough chips");
        return;
    }
    const std::int64_t left = *chips - ctx.config.energyLotChips;
    auto lock = ctx.db->Lock();
    ctx.db->Run("UPDATE remote_users SET chips = ?1, energy = ?2 WHERE user_id = ?3",
                {left, std::int64_t{ctx.config.energyLotEnergy}, caller.userId});
    auto user = ctx.db->Run("SELECT chips, coins, cards, ad_times FROM remote_users WHERE user_id = ?1", {caller.userId});
    if (!user.ok || user.rows.empty()) {
        SendEnvelope(res, kServerError, "database error");
        return;
    }
    const DbRow& row = user.rows[0];
    const std::int64_t adTimes =
        std::holds_alternative<std::nullptr_t>(row.values[3]) ? ctx.config.defaultAdTimes : row.Int(3);
    SendEnvelope(res, kOk, "",
                 {{"tokencoin_nums", nlohmann::json::array({{{"coins", 1}, {"num", ctx.config.energyLotEnergy}}})},
                  {"balance", BalanceOf(row, 0)},
                  {"ad_times", adTimes}});
}

// Spends chips from the balance this server holds for the user.
void BuyTools(DevServerContext& ctx, const Caller& caller, httplib::Response& res) {
    const auto chips = IntField(caller.body, "chips");
    if (!chips || *chips < 0) {
        SendEnvelope(res, kBadArgument, "chips must be a whole number");
        return;
    }
    auto lock = ctx.db->Lock();
    auto spent = ctx.db->Run("UPDATE remote_users SET chips = chips - ?1 WHERE user_id = ?2 AND chips >= ?1",
                             {*chips, caller.userId});
    if (!spent.ok) {
        SendEnvelope(res, kServerError, "database error");
        return;
    }
    if (spent.changes == 0) {
        SendEnvelope(res, kNotEnoughChips, "not enough chips");
        return;
    }
    auto user = ctx.db->Run("SELECT chips, coins, cards FROM remote_users WHERE user_id = ?1", {caller.userId});
    if (!user.ok || user.rows.empty()) {
        SendEnvelope(res, kServerError, "database error");
        return;
    }
    SendEnvelope(res, kOk, "", {{"balance", BalanceOf(user.rows[0], 0)}});
}

}  // namespace

void RegisterRemoteRoutes(httplib::Server& server, DevServerContext& ctx) {
    const std::pair<const char*, Handler> table[] = {
        {"/v1/user/progress/save", SaveProgress},     {"/v1/user/push/bind", BindPush},
        {"/v1/user/facebook/chooseold", ChooseOld},   {"/v1/review/add", AddReview},
        {"/v1/cash/history", CashHistory},            {"/v1/pusher/tokencoin/chip", BuyToken},
        {"/v1/pusher/chip/consume", BuyTools},
    };
    for (const auto& [path, handler] : table) {
        auto route = [&ctx, handler = handler](const httplib::Request& req, httplib::Response& res) {
            if (auto caller = Authenticate(ctx, req, res)) handler(ctx, *caller, res);
        };
        routes::Post(server, path, route);
        routes::Post(server, std::string("/api") + path, route);
    }
}

}  // namespace tumbla
