// The configuration host, the network-time page, the profile pictures of
// the social-login stand-in, and the terms and web cash pages.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "devserver/core/DevServerContext.h"
#include "devserver/core/RouteSupport.h"
#include "engine/base/EngineLog.h"
#include "engine/crypto/Crypto.h"
#include "engine/image/ImageCodec.h"

namespace tumbla {

namespace {

// A served file name is one plain path segment: letters, digits, '-', '_'
// and '.', not starting with '.', no "..". Anything else (slashes, encoded
// slashes after decoding, NUL, "..") is refused before the disk is touched.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    if (name.find("..") != std::string::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

void ServeConfig(DevServerContext& ctx, const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    if (!IsPlainFileName(name)) {
        res.status = 400;
        res.set_content("bad file name", "text/plain");
        return;
    }
    std::ifstream in(ctx.config.configDir + name, std::ios::binary);
    EngineLog::Write(LogSeverity::Info, "[DevServer] config " + name + (in ? " served" : " not found"));
    if (!in) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const bool json = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
    res.set_content(text.str(), json ? "application/json" : "text/plain");
}

// Whatever the body, the point of this page is its Date header.
void ServeTime(DevServerContext& ctx, const httplib::Request&, httplib::Response& res) {
    const std::int64_t now = ctx.Now();
    res.set_header("Date", httputil::HttpDate(now));
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::to_string(now), "text/plain");
}

// A 128 x 128 picture: a disc in a colour taken from the id's hash on a
// lighter ring, so each profile looks different and stays the same.
void ServeAvatar(DevServerContext&, const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    if (id.empty() || id.size() > 64) {
        res.status = 400;
        res.set_content("bad id", "text/plain");
        return;
    }
    const std::string hash = Crypto::Md5UpperHex(id);
    auto byteAt = [&](std::size_t i) {
        return static_cast<std::uint8_t>(std::stoi(hash.substr(i * 2, 2), nullptr, 16));
    };
    const std::uint8_t r = static_cast<std::uint8_t>(64 + byteAt(0) / 2);
    const std::uint8_t g = static_cast<std::uint8_t>(64 + byteAt(1) / 2);
    const std::uint8_t b = static_cast<std::uint8_t>(64 + byteAt(2) / 2);
    Image image;
    image.width = 128;
    image.height = 128;
    image.rgba.assign(static_cast<std::size_t>(image.width * image.height * 4), 0);
    const float centre = 63.5f;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float d = std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre);
            const float coverage = std::clamp(62.0f - d, 0.0f, 1.0f);  // one pixel of edge smoothing
            const bool ring = d > 54.0f;
            auto* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
            p[0] = ring ? static_cast<std::uint8_t>((r + 255) / 2) : r;
            p[1] = ring ? static_cast<std::uint8_t>((g + 255) / 2) : g;
            p[2] = ring ? static_cast<std::uint8_t>((b + 255) / 2) : b;
            p[3] = static_cast<std::uint8_t>(coverage * 255.0f);
        }
    }
    const std::string png = ImageCodec::EncodePng(image);
    if (png.empty()) {
        EngineLog::Write(LogSeverity::Error, "[DevServer] avatar encoding failed");
        res.status = 500;
        return;
    }
    res.set_header("Cache-Control", "max-age=86400");
    res.set_content(png, "image/png");
}

void ServeTerms(DevServerContext&, const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Terms</title></head><body>"
        "<h1>Terms of use</h1><p>Development stand-in: no real payouts are made.</p></body></html>",
        "text/html; charset=utf-8");
}

// The web cash page: shows the balances the game put in the query. Every
// value is outside text and is escaped.
void ServeCashPage(DevServerContext&, const httplib::Request& req, httplib::Response& res) {
    std::string rows;
    for (const char* name : {"useDollar", "useCoin", "useAmazon", "needDollar", "needCoin", "needAmazon"}) {
        rows += "<tr><th>" + std::string(name) + "</th><td>" +
                httputil::HtmlEscape(req.has_param(name) ? req.get_param_value(name) : std::string()) + "</td></tr>";
    }
    res.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Cash out</title></head><body>"
                    "<h1>Cash out</h1><table>" +
                        rows + "</table><p>Development stand-in: no real payouts are made.</p></body></html>",
                    "text/html; charset=utf-8");
}

}  // namespace

void RegisterStaticPages(httplib::Server& server, DevServerContext& ctx) {
    using Handler = void (*)(DevServerContext&, const httplib::Request&, httplib::Response&);
    auto bind = [&ctx](Handler handler) {
        return [&ctx, handler](const httplib::Request& req, httplib::Response& res) { handler(ctx, req, res); };
    };
    // The config pattern captures everything after the prefix, slashes and
    // all, so that traversal attempts reach the name check and are refused.
    server.Get(R"(/config/(.*))", bind(ServeConfig));
    server.Get("/time", bind(ServeTime));
    server.Get(R"(/avatar/([A-Za-z0-9_-]+)\.png)", bind(ServeAvatar));
    server.Get("/terms", bind(ServeTerms));
    server.Get("/cash", bind(ServeCashPage));
}

}  // namespace tumbla
