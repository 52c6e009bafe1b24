#pragma once
// Text helpers of the stand-in backends: form bodies, HTML escaping, times
// and strict number parsing. No HTTP library types here.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tumbla::httputil {

// Decodes an application/x-www-form-urlencoded body ("a=1&b=x%20y"). The
// first occurrence of a repeated name wins; malformed escapes stay literal.
std::map<std::string, std::string> ParseForm(std::string_view body);

std::string UrlDecode(std::string_view text);
std::string UrlEncode(std::string_view text);

// Escapes & < > " ' for HTML text and attribute values.
std::string HtmlEscape(std::string_view text);

// "2026-12-23 17:05:00" (UTC), the backend's record time format.
std::string UtcDateTime(std::int64_t unixSeconds);

// "Wed, 23 Dec 2026 17:05:00 GMT", the HTTP Date header format.
std::string HttpDate(std::int64_t unixSeconds);

// Whole decimal number with an optional '-', nothing else; nothing for
// empty, non-numeric or out-of-range text.
std::optional<std::int64_t> ParseInt(std::string_view text);

// Decimal number such as "0.0123" or "12"; nothing for other text.
std::optional<double> ParseDecimal(std::string_view text);

// Six decimals, the worth format the game reads back ("0.012300").
std::string SixDecimals(double value);

}  // namespace tumbla::httputil
