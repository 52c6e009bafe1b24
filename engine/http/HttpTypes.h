#pragma once
// Requests and answers of the engine's HTTP client (see HttpClient.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tumbla {

// Name/value pairs kept in the order given (form fields, request headers).
using HttpFields = std::vector<std::pair<std::string, std::string>>;

// How a request ended, apart from the HTTP status.
enum class HttpError {
    None,            // the transfer finished; look at `status`
    Timeout,         // the time-out, connect time-out or low-speed limit hit
    TooLarge,        // the body grew past RequestOptions::maxResponseBytes
    Cancelled,       // Cancel() or client shutdown
    Connect,         // name not resolved, connection refused or reset
    Tls,             // certificate or handshake failure
    InvalidRequest,  // refused before sending (bad URL, scheme or header)
    Other,
};

const char* HttpErrorName(HttpError error);

// Options of one request. The defaults are the safe ones; loosen per call.
struct RequestOptions {
    // Whole-transfer limit in seconds; 0 or below = none (the connect
    // time-out and the low-speed abort still apply).
    double timeoutSeconds = 0.0;
    double connectTimeoutSeconds = 10.0;
    // Abort when fewer than `lowSpeedBytesPerSecond` arrive for
    // `lowSpeedSeconds` in a row: a stalled peer cannot hold a request forever.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 30;
    bool followRedirects = false;
    long maxRedirects = 5;
    // The body is dropped and the request fails with TooLarge past this.
    std::size_t maxResponseBytes = 16u * 1024u * 1024u;
    // Extra request headers, sent in order. An empty value sends the header
    // with an empty value. Names or values holding CR, LF or NUL are refused.
    HttpFields headers;
};

// A finished request, handed to the completion. Valid only during the call;
// copy what you keep.
struct HttpResponse {
    std::string url;
    long status = 0;  // HTTP status; 0 when no answer came
    std::string body;
    HttpFields headers;  // response headers of the final answer, in order
    HttpError error = HttpError::None;
    std::string errorText;        // transport error text; empty when error == None
    double elapsedSeconds = 0.0;  // from the call to the end of the transfer

    // No transport error (any status).
    bool TransportOk() const { return error == HttpError::None; }
    // The game's usual success test: no transport error, status 200, a body.
    bool Succeeded() const { return TransportOk() && status == 200 && !body.empty(); }
    // First header with this name, ignoring case; nullptr when absent.
    const std::string* Header(std::string_view name) const;
};

// A request in flight. Resolves to nothing once the request has completed
// or was cancelled; a default handle is never valid.
struct HttpRequestHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = invalid
    bool IsNull() const { return generation == 0; }
};

// Percent-encodes everything but A-Z a-z 0-9 - . _ ~ (space becomes %20).
std::string UrlEncode(std::string_view text);
// "k1=v1&k2=v2" with both sides encoded, in the order given.
std::string EncodeForm(const HttpFields& fields);

}  // namespace tumbla
