#pragma once
// The maker backend's client. Every operation posts a plain form (no
// encryption, no signature, no authorization header) to DOMAIN() + a path
// under /api/ and hands the answer text to its optional completion:
// (true, body) for HTTP 200 with a body, else (false, transport error or
// status text). Transport failures are not retried here; the callers turn
// them into failed answers.
//
// The attribution id ("af_id"): the account's when it has one; else the
// attribution service is asked (SetAttributionIdSource) and its answer ("" when
// none) is stored in the account. UserLogin and GetCountry do not post
// without one: they log and try again every 5 seconds, without limit.
//
// Main thread only. Completions arrive from WebRequestHost::Poll(), one
// frame after the transfer ended.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/http/HttpTypes.h"

namespace tumbla {

class TarnAnalytics {
public:
    using Action = std::function<void(bool isSuccess, const std::string& text)>;

    // Seconds between the attempts of the attribution-id wait.
    static constexpr float kAfIdRetrySeconds = 5.0f;

    // The maker backend base URL (setting "backend.makerBaseUrl"); read once.
    static const std::string& DOMAIN();
    // The app's package identifier (setting "app.bundleId").
    static const std::string& BundleId();

    // `af_id` is not sent: the resolved attribution id is.
    static void UserLogin(const std::string& af_id, const std::string& idfa, const std::string& user_id,
                          int32_t version, Action action = {});
    static void GetCountry(Action action);
    static void SendVerify(const std::string& phone, const std::string& country_code, Action action);
    static void CashApply(const std::string& payment_phone, const std::string& verify_code,
                          const std::string& country_code, const std::string& cash_type,
                          const std::string& payment_email, Action action);
    static void CashType(Action action);
    static void CashHistory(Action action);
    // Reports one rewarded ad; on success the worth goes on to the
    // attribution service as "WatchAD_PURCHASE". `af_id` is not sent.
    static void ADWorth(const std::string& af_id, const std::string& network_id, const std::string& ad_source,
                        int32_t type, std::optional<double> revenue);
    // Reports one offerwall credit; on success the worth goes on to the
    // attribution service as "offerwall_event".
    static void OfferwallWorth(const std::string& task_id, const std::string& source, int32_t amount);
    // `af_id` is not sent.
    static void PurchaseWorth(const std::string& af_id, const std::string& purchase_id,
                              const std::string& purchase_name, int32_t type, double revenue);
    static void ABTestTag(int32_t test_no, const std::string& test_name, const std::string& test_group,
                          const std::string& test_group_name);

    // The maker backend's price text: floor(d x 1,000,000) as a 32-bit
    // integer, written with six decimals (0.0123 -> "0.012300"). "0", with
    // an error line, when the value does not fit (about 2147.48 and up) or
    // the text is not a number.
    static std::string PriceToWorth(double d);
    static std::string PriceToWorth(const std::string& s);

    // The plain form POST behind every operation.
    static void Post(const std::string& url, const HttpFields& form, Action action);

    // The attribution id as described above (may be "").
    static std::string ResolveAfId();
    // The attribution service's id now ("" when it has none), not stored.
    static std::string AttributionIdFromService();
    // Where a missing attribution id is asked for; the attribution service's
    // stand-in installs itself here. Empty = none available.
    static void SetAttributionIdSource(std::function<std::string()> source);

    // Drops the source and reads the settings again on next use.
    static void ResetForTests();

private:
    static HttpFields Form(std::initializer_list<std::pair<const char*, std::string>> fields);
    static std::string Timestamp();
    static void RetryLater(const char* what, std::function<void()> again);
    static void OnADWorth(const std::string& afId, const std::string& networkId, const std::string& adSource,
                          int32_t type, bool isSuccess, const std::string& text);
    static void OnOfferwallWorth(const std::string& afId, bool isSuccess, const std::string& text);
};

}  // namespace tumbla
