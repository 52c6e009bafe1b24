#pragma once
// Small request/response helpers for the route handlers. Included only by
// this module's .cpp files (it pulls in the HTTP library).

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "devserver/core/HttpUtil.h"

namespace tumbla::routes {

using Form = std::map<std::string, std::string>;

// Form fields of a request: the url-encoded body, then the query string for
// names the body does not have.
inline Form FormOf(const httplib::Request& req) {
    Form form;
    const std::string type = req.get_header_value("Content-Type");
    if (type.rfind("application/x-www-form-urlencoded", 0) == 0) form = httputil::ParseForm(req.body);
    for (const auto& [name, value] : req.params) form.emplace(name, value);
    return form;
}

inline std::string Field(const Form& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

inline void SendJson(httplib::Response& res, const nlohmann::json& body, int status = 200) {
    res.status = status;
    // Replace invalid UTF-8 instead of throwing: stored text is echoed back.
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
}

// The maker backend's answer shape: {"info", "status"[, "data"]}.
inline void SendBean(httplib::Response& res, int status, const std::string& info,
                     const nlohmann::json& data = nlohmann::json()) {
    nlohmann::json body = {{"info", info}, {"status", status}};
    if (!data.is_null()) body["data"] = data;
    SendJson(res, body);
}

// Largest request body accepted (the whole form).
constexpr std::size_t kMaxBodyBytes = 1 << 20;
// Longest time a client may take to send a request's header, and again its
// body: a slow client must not hold one of the workers.
constexpr int kRequestReadSeconds = 4;

// The answer to a body over kMaxBodyBytes, in the envelope of the backend the
// path belongs to (HTTP status 413).
inline void SendTooLarge(const httplib::Request& req, httplib::Response& res) {
    const std::string why = "request body over " + std::to_string(kMaxBodyBytes) + " bytes";
    const bool remote = req.path.rfind("/v1/", 0) == 0 || req.path.rfind("/api/v1/", 0) == 0;
    if (remote) {
        SendJson(res, {{"code", 413}, {"message", why}}, 413);
    } else {
        SendJson(res, {{"info", why}, {"status", 0}}, 413);
    }
}

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// A POST route whose body is read here, up to kMaxBodyBytes: the HTTP
// library's own reading refuses url-encoded forms over 8 KB with a bare 413.
inline void Post(httplib::Server& server, const std::string& pattern, Handler handler) {
    server.Post(pattern, [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res,
                                                         const httplib::ContentReader& reader) {
        httplib::Request full = req;
        full.body.clear();
        bool tooLarge = false, tooSlow = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRequestReadSeconds);
        auto append = [&](const char* data, std::size_t n) {
            if (full.body.size() + n > kMaxBodyBytes) {
                tooLarge = true;
                return false;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                tooSlow = true;
                return false;
            }
            full.body.append(data, n);
            return true;
        };
        bool read = false;
        if (req.is_multipart_form_data()) {
            // Not a form these routes read: counted against the limit, dropped.
            read = reader([](const httplib::MultipartFormData&) { return true; },
                          [&](const char* data, std::size_t n) {
                              const bool fits = append(data, n);
                              full.body.clear();
                              return fits;
                          });
        } else {
            read = reader(append);
        }
        if (tooLarge || res.status == 413) {
            SendTooLarge(req, res);
            return;
        }
        if (!read) {
            res.status = tooSlow ? 408 : 400;
            res.set_header("Connection", "close");
            return;
        }
        handler(full, res);
    });
}

// Longest text field accepted from a form; longer values are refused rather
// than cut, so what is stored is always what was sent.
constexpr std::size_t kMaxFieldBytes = 4096;

// Answers a refusal and returns true when a field is over the limit.
inline bool FieldsTooLong(const Form& form, httplib::Response& res) {
    for (const auto& [name, value] : form) {
        if (value.size() > kMaxFieldBytes) {
            SendBean(res, 0, "field " + name + " is too long");
            return true;
        }
    }
    return false;
}

}  // namespace tumbla::routes
