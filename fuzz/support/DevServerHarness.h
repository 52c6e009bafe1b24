#pragma once
// The stand-in backends without a socket: the real route handlers on an
// HTTP server object fed raw request bytes through an in-memory stream,
// over an in-memory database. Shared by the two backend targets and the
// seed writer, so seeds are in the very form the targets read.
//
// Remote request input:
//   byte 0  route (index into RemoteRoutes())
//   byte 1  how the form is made: 0 the rest is the whole form body;
//           1 the rest is the "data" field, signed here;
//           2 the rest is the plain request JSON, encrypted and signed here
//   byte 2  Authorization: 0 none (guest, user 0), 1 a token this server
//           issued (user 1), 2 a token it never issued
//   byte 3  timestamp offset from the server clock, signed, times 8 s
//   rest    as byte 1 says
// Maker request input:
//   byte 0  route (index into MakerRoutes()); byte 1 bit 0: fields in the
//           query string instead of the body; rest: the form text.

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/core/DevServerContext.h"
#include "devserver/core/HttpUtil.h"
#include "engine/crypto/Crypto.h"
#include "support/FuzzSupport.h"

namespace tumbla::fuzz {

inline constexpr std::int64_t kServerNow = 1'800'000'000;
inline constexpr const char* kIssuedToken = "fuzz-issued-token";

inline const std::vector<std::string>& RemoteRoutes() {
    static const std::vector<std::string> routes = {
        "/v1/user/progress/save", "/v1/user/push/bind", "/v1/user/facebook/chooseold", "/v1/review/add",
        "/v1/cash/history",       "/v1/pusher/tokencoin/chip", "/v1/pusher/chip/consume",
        "/api/v1/pusher/chip/consume"};
    return routes;
}

inline const std::vector<std::string>& MakerRoutes() {
    static const std::vector<std::string> routes = {
        "/api/login",         "/api/country",       "/api/ad_worth", "/api/tapjoy_worth", "/api/purchase_worth",
        "/api/ab_test_tag",   "/api/feedback",      "/api/send_verify", "/api/cash_apply", "/api/cash_types",
        "/api/cash_apply_list"};
    return routes;
}

class StandInBackends : public httplib::Server {
public:
    StandInBackends() {
        const auto tree = nlohmann::json::parse(ReadSourceFile("assets/settings/default.json"));
        context.config = DevServerConfig::FromJson(tree);
        context.clock = [] { return kServerNow; };
        context.aes = AesCbc::Create(context.config.aesKey, context.config.aesIv);
        NewDatabase();
        RegisterMakerRoutes(*this, context);
        RegisterMakerCashRoutes(*this, context);
        RegisterRemoteRoutes(*this, context);
    }

    // A fresh database, with user 1 holding the issued token.
    void NewDatabase() {
        std::string error;
        context.db.reset();
        context.db = DevDatabase::Open(":memory:", &error);
        if (!context.db) {
            std::fprintf(stderr, "tumbla fuzz: no database: %s\n", error.c_str());
            std::abort();
        }
        context.db->Run(
            "INSERT INTO remote_users (user_id, authorization, chips, coins, cards, energy, created_at) "
            "VALUES (1, ?1, 100000, 50, 3, 10, ?2)",
            {std::string(kIssuedToken), kServerNow});
    }

    // One raw HTTP request in, the raw response out.
    std::string Feed(std::string_view raw) {
        httplib::detail::BufferStream stream;
        stream.write(raw.data(), raw.size());
        bool closed = false;
        process_request(stream, true, closed, nullptr);
        return stream.get_buffer().substr(raw.size());
    }

    const DevServerContext& Context() const { return context; }

private:
    DevServerContext context;
};

inline std::string RawPost(const std::string& target, const std::string& authorization, std::string_view body) {
    std::string raw = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    raw += "Content-Type: application/x-www-form-urlencoded\r\n";
    if (!authorization.empty()) raw += "Authorization: " + authorization + "\r\n";
    raw += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    raw.append(body);
    return raw;
}

// The raw request a remote input stands for (see the header comment).
inline std::string RemoteRequest(const DevServerContext& ctx, std::string_view input) {
    if (input.size() < 4) return {};
    const auto& routes = RemoteRoutes();
    const std::string& route = routes[static_cast<uint8_t>(input[0]) % routes.size()];
    const int mode = static_cast<uint8_t>(input[1]) % 3;
    const int auth = static_cast<uint8_t>(input[2]) % 3;
    const std::int64_t timestamp = kServerNow + static_cast<int8_t>(input[3]) * 8;
    const std::string_view rest = input.substr(4);
    const std::string authorization = auth == 0 ? "" : auth == 1 ? kIssuedToken : "never-issued";
    if (mode == 0) return RawPost(route, authorization, rest);
    const std::string data = mode == 1 ? std::string(rest) : ctx.aes->EncryptToBase64(rest);
    const std::string ts = std::to_string(timestamp);
    const std::string signature =
        Crypto::AsciiLower(Crypto::Md5UpperHex(data + ctx.config.signKey + (auth == 1 ? "1" : "0") + ts));
    const std::string body = "data=" + httputil::UrlEncode(data) + "&signature=" + signature + "&timestamp=" + ts;
    return RawPost(route, authorization, body);
}

// The raw request a maker input stands for.
inline std::string MakerRequest(std::string_view input) {
    if (input.size() < 2) return {};
    const auto& routes = MakerRoutes();
    const std::string& route = routes[static_cast<uint8_t>(input[0]) % routes.size()];
    const std::string_view form = input.substr(2);
    if (static_cast<uint8_t>(input[1]) & 1) {
        // Query text must stay on the request line: cut at the first line break or space.
        const std::string_view query = form.substr(0, form.find_first_of(" \r\n"));
        return RawPost(route + "?" + std::string(query), "", "");
    }
    return RawPost(route, "", form);
}

}  // namespace tumbla::fuzz
