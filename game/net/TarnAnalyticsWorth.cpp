// The worth reports (ads, offerwalls) and the maker backend's price format.

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/settings/Settings.h"
#include "game/net/AnalyticsUtil.h"
#include "game/net/TarnAnalytics.h"
#include "game/foundation/Log.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "TarnAnalytics";

// The text of "data" -> `key` in an answer; nothing when absent or null.
// Throws nothing; `error` is set when the answer is no JSON object.
std::optional<std::string> DataText(const nlohmann::json& tree, const char* key) {
    // For a tree that is not an object, find returns end(), so this gives nothing instead of
    // throwing.
    const auto data = tree.find("data");
    if (data == tree.end() || !data->is_object()) return std::nullopt;
    const auto value = data->find(key);
    if (value == data->end() || value->is_null()) return std::nullopt;
    // Strings come back without their quotes and other values as JSON text, so a worth sent as
    // "1.5" or as 1.5 both yield 1.5.
    return value->is_string() ? value->get<std::string>() : value->dump();
}

// A missing or empty worth becomes "0" here, which avoids the error line PriceToWorth would log
// for empty text.
std::string RevenueOf(const std::optional<std::string>& worth) {
    return worth && !worth->empty() ? TarnAnalytics::PriceToWorth(*worth) : std::string("0");
}

}  // namespace

// Works in whole millionths and builds the text from integers. For 2.0625 the scaled value is
// 2062500, the whole part 2 and the remainder 62500, which is padded to give "2.062500". Flooring
// goes toward minus infinity, so a negative value with a finer fraction moves away from zero.
std::string TarnAnalytics::PriceToWorth(double d) {
    const double scaled = std::floor(d * 1'000'000.0);
    // The finite check is needed for NaN, which fails both range comparisons and would otherwise
    // reach the integer cast, where the result is undefined.
    if (!std::isfinite(scaled) || scaled > std::numeric_limits<int32_t>::max() ||
        scaled < std::numeric_limits<int32_t>::min()) {
        Log::E(kTag, "PriceToWorth {0}, {1}", d, "the value does not fit a 32-bit integer");
        return "0";
    }
    // 64 bits leave room to negate the smallest 32-bit value, whose magnitude does not fit in 32
    // bits.
    const auto a = static_cast<int64_t>(scaled);
    const int64_t magnitude = a < 0 ? -a : a;
    std::string digits = std::to_string(magnitude % 1'000'000);
    digits.insert(0, 6 - digits.size(), '0');
    // The sign is added by hand because a whole part of 0 would lose it: -0.5 gives "-0.500000".
    return (a < 0 ? "-" : "") + std::to_string(magnitude / 1'000'000) + "." + digits;
}

std::string TarnAnalytics::PriceToWorth(const std::string& s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1]))) --end;
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped beforehand.
    if (begin < end && s[begin] == '+') ++begin;
    double value = 0;
    const auto [stop, ec] = std::from_chars(s.data() + begin, s.data() + end, value);
    // The whole trimmed text must be used up: "12abc" stops at the a and yields "0", as does empty
    // text. Words such as "inf" do parse, and the double overload then turns them into "0".
    if (begin == end || ec != std::errc() || stop != s.data() + end) {
        Log::E(kTag, "PriceToWorth {0}, {1}", s, "the text is not a number");
        return "0";
    }
    return PriceToWorth(value);
}

void TarnAnalytics::ADWorth(const std::string& /*af_id*/, const std::string& network_id,
                            const std::string& ad_source, int32_t type, std::optional<double> revenue) {
    const std::string afId = ResolveAfId();
    const std::string networkId = network_id.empty() ? "empty_network_id" : network_id;
    const std::string adSource = ad_source.empty() ? "empty_network_name" : ad_source;
    // Posts without waiting for an attribution id. An unknown revenue is sent as an empty field,
    // which keeps it distinct from a real zero, written "0.000000".
    Post(DOMAIN() + "/api/ad_worth",
         Form({{"af_id", afId},
               {"bundle_id", BundleId()},
               {"timestamp", Timestamp()},
               {"network_id", networkId},
               {"ad_source", adSource},
               {"type", std::to_string(type)},
               {"revenue", revenue ? PriceToWorth(*revenue) : std::string()}}),
         [afId, networkId, adSource, type](bool isSuccess, const std::string& text) {
             // The copied values let the later event carry the same ids that were posted.
             OnADWorth(afId, networkId, adSource, type, isSuccess, text);
         });
}

void TarnAnalytics::OnADWorth(const std::string& afId, const std::string& networkId, const std::string& adSource,
                              int32_t type, bool isSuccess, const std::string& text) {
    if (!isSuccess) return;
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    // The event's revenue is the worth in the backend's answer, not the revenue passed to ADWorth.
    // An unreadable answer still produces an event, with revenue "0"; a failed post produces none.
    const std::string revenue = tree && tree->is_object() ? RevenueOf(DataText(*tree, "worth")) : "0";
    AnalyticsUtil::TrackAttribution("WatchAD_PURCHASE", {{"af_content_id", afId},
                                                         {"af_content_type", "WatchAD"},
                                                         {"network_id", networkId},
                                                         {"ad_source", adSource},
                                                         {"type", std::to_string(type)},
                                                         {"PriceToString", revenue},
                                                         {"af_revenue", revenue},
                                                         {"af_currency", "USD"}});
}

void TarnAnalytics::OfferwallWorth(const std::string& task_id, const std::string& source, int32_t amount) {
    const std::string afId = ResolveAfId();
    const std::string url = DOMAIN() + "/api/tapjoy_worth";
    Log::D(kTag, "[Request] [OfferwallWorth] : url:{0}, tokens:{1}", url, amount);
    // Sends the token amount alone; its money value comes back in the answer and is read in
    // OnOfferwallWorth.
    Post(url,
         Form({{"af_id", afId},
               {"bundle_id", BundleId()},
               {"timestamp", Timestamp()},
               {"task_id", task_id},
               {"tokens", std::to_string(amount)},
               {"source", source}}),
         [afId](bool isSuccess, const std::string& text) { OnOfferwallWorth(afId, isSuccess, text); });
}

void TarnAnalytics::OnOfferwallWorth(const std::string& afId, bool isSuccess, const std::string& text) {
    if (!isSuccess) return;
    std::string revenue = "0";
    std::string taskId;
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    if (tree && tree->is_object()) {
        revenue = RevenueOf(DataText(*tree, "worth"));
        // The task id is taken from the answer, not from the request, and is empty when the answer
        // has none.
        taskId = DataText(*tree, "task_id").value_or("");
    } else {
        // Text that parses but is not an object may leave `error` empty, so a reason is filled in.
        // At most 50 characters of it are logged, and the event below is still sent with revenue
        // "0" and no task id.
        if (error.empty()) error = "the answer is not a JSON object";
        AnalyticsUtil::Log("tarn_offerwallworth", "error", error.substr(0, 50));
    }
    const std::string currency = "USD";
    AnalyticsUtil::TrackAttribution("offerwall_event", {{"af_content_id", afId},
                                                        {"af_content_type", "Offerwall"},
                                                        {"task_id", taskId},
                                                        {"PriceToString", revenue},
                                                        {"af_revenue", revenue},
                                                        {"af_currency", currency}});
    Log::D(kTag, "[Request] [OfferwallEvent] : task_id:{0}, revenue:{1}, currency:{2}", taskId, revenue, currency);
}

}  // namespace tumbla
