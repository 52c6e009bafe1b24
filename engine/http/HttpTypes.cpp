/*
 * Stateless helpers for request and response values: error codes become fixed text, response
 * headers are searched in order, and name/value pairs are joined into a form body.
 */
#include "engine/http/HttpTypes.h"

#include <cctype>

#include "engine/base/PercentEncoding.h"

namespace tumbla {

const char* HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None:
            return "none";
        case HttpError::Timeout:
            return "timeout";
        case HttpError::TooLarge:
            return "too large";
        case HttpError::Cancelled:
            return "cancelled";
        case HttpError::Connect:
            return "connect";
        case HttpError::Tls:
            return "tls";
        case HttpError::InvalidRequest:
            return "invalid request";
        case HttpError::Other:
            return "other";
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about a missing case.
    return "?";
}

// The result points into this response's own headers, so it must not outlive them.
const std::string* HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i) {
            // The casts matter because std::tolower is undefined for negative char values other
            // than EOF.
            same = std::tolower(static_cast<unsigned char>(key[i])) ==
                   std::tolower(static_cast<unsigned char>(name[i]));
        }
        if (same) return &value;
    }
    return nullptr;
}

std::string UrlEncode(std::string_view text) { return PercentEncode(text); }

std::string EncodeForm(const HttpFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even an empty pair leaves "=" behind, so this test still separates the next one:
        // {"",""}, {"a","b c"} gives "=&a=b%20c".
        if (!out.empty()) out.push_back('&');
        out += UrlEncode(name);
        out.push_back('=');
        out += UrlEncode(value);
    }
    return out;
}

}  // namespace tumbla
