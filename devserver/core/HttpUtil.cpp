/*
 * Converts between the text that travels over HTTP and plain values: form bodies, HTML, dates and
 * numbers. The functions keep no state between calls, so worker threads can use them at the same
 * time. The number parsers accept a text only as a whole and return nothing otherwise, which lets
 * a caller tell bad input from a real zero.
 */
#include "devserver/core/HttpUtil.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/base/PercentEncoding.h"

namespace tumbla::httputil {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// gmtime_r fills the caller's own struct; plain gmtime shares one static buffer between threads.
std::tm Utc(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}

}  // namespace

std::string UrlDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // An escape needs two hex digits after the percent sign, so "%4" at the end of the
            // text or "%zz" falls through and is copied as it stands.
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string UrlEncode(std::string_view text) { return PercentEncode(text); }

std::map<std::string, std::string> ParseForm(std::string_view body) {
    std::map<std::string, std::string> form;
    std::size_t start = 0;
    // The bound includes body.size() so that a trailing '&' or an empty body gives one last empty
    // pair, which is skipped; the next start then lies past the end and the loop stops.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t eq = pair.find('=');
            // Decoding comes after the splits, so an escaped separator stays data: "a=1%262" gives
            // the value "1&2". Only the first '=' splits, and a name without one gets an empty
            // value.
            std::string name = UrlDecode(pair.substr(0, eq));
            std::string value = eq == std::string_view::npos ? std::string() : UrlDecode(pair.substr(eq + 1));
            form.emplace(std::move(name), std::move(value));
        }
        start = end + 1;
    }
    return form;
}

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Going through the input once means the '&' of an inserted entity is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string UtcDateTime(std::int64_t unixSeconds) {
    const std::tm tm = Utc(unixSeconds);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

std::string HttpDate(std::int64_t unixSeconds) {
    // Fixed English names, because strftime would take them from the current locale and HTTP dates
    // must not vary with it.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm tm = Utc(unixSeconds);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday % 7], tm.tm_mday,
                  kMonths[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buffer;
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12a"; a leading space or '+' fails outright.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    // The fixed format leaves an exponent unread, so "1e3" stops at the 'e' and is refused.
    // from_chars also accepts "inf" and "nan", hence the isfinite test.
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string SixDecimals(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.6f", value);
    return buffer;
}

}  // namespace tumbla::httputil
