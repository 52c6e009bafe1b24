/*
 * Connects the local server's backend interfaces to the HTTP code. Cash-out calls are forwarded as
 * they are, with the completion moved along. Remote posts are wrapped so that a latency sample is
 * taken before the caller gets the answer.
 */
#include "game/net/BackendClients.h"

#include "game/net/CashServerHelper.h"
#include "game/net/TarnAnalytics.h"

namespace tumbla {
namespace {

// The envelope's code for the latency sample: -1 unless the text is an
// envelope with an integer code.
int32_t WorkCode(bool isSuccess, const std::string& text) {
    // The text of a failed transfer is an error message, so it is not searched for a code.
    if (!isSuccess) return -1;
    return CashServerHelper::EnvelopeCode(text).value_or(-1);
}

}  // namespace

void MakerBackendClient::SendVerify(const std::string& phone, const std::string& countryCode, BackendCompletion done) {
    TarnAnalytics::SendVerify(phone, countryCode, std::move(done));
}

void MakerBackendClient::CashApply(const std::string& paymentPhone, const std::string& verifyCode,
                                   const std::string& countryCode, const std::string& cashType,
                                   const std::string& paymentEmail, BackendCompletion done) {
    TarnAnalytics::CashApply(paymentPhone, verifyCode, countryCode, cashType, paymentEmail, std::move(done));
}

void MakerBackendClient::CashType(BackendCompletion done) {
    TarnAnalytics::CashType(std::move(done));
}

void MakerBackendClient::CashHistory(BackendCompletion done) {
    TarnAnalytics::CashHistory(std::move(done));
}

void RemoteBackendClient::Post(const std::string& path, const nlohmann::ordered_json& body, BackendCompletion done) {
    const std::string url = CashServerHelper::URL() + path;
    // The lambda owns copies of the address and the completion because it runs in a later frame,
    // after this call has returned.
    CashServerHelper::Post(
        url, body,
        [url, done = std::move(done)](bool isSuccess, int64_t respCode, int32_t costTime, const std::string& text) {
            CashServerHelper::SampleLatency(url, respCode, costTime, WorkCode(isSuccess, text));
            // The envelope's code affects only the sample; the success flag and the text are
            // passed on unchanged.
            if (done) done(isSuccess, text);
        });
}

void InstallBackendClients() {
    ServerBackends::SetMakerBackend(std::make_shared<MakerBackendClient>());
    ServerBackends::SetRemoteBackend(std::make_shared<RemoteBackendClient>());
}

}  // namespace tumbla
