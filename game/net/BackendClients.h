#pragma once
// Plugs the HTTP clients into the local server's backend seams
// (game/net/ServerBackends.h):
// - MakerBackendClient: the cash-out family through TarnAnalytics;
// - RemoteBackendClient: the signed, encrypted posts through
//   CashServerHelper, with its latency sample.
// Start-up calls InstallBackendClients() once, after the settings are read
// and before the first server request.

#include "game/net/ServerBackends.h"

namespace tumbla {

class MakerBackendClient final : public IMakerBackend {
public:
    void SendVerify(const std::string& phone, const std::string& countryCode, BackendCompletion done) override;
    void CashApply(const std::string& paymentPhone, const std::string& verifyCode, const std::string& countryCode,
                   const std::string& cashType, const std::string& paymentEmail, BackendCompletion done) override;
    void CashType(BackendCompletion done) override;
    void CashHistory(BackendCompletion done) override;
};

class RemoteBackendClient final : public IRemoteBackend {
public:
    // Posts to CashServerHelper::URL() + `path`; hands back (true, answer
    // body) or (false, error text).
    void Post(const std::string& path, const nlohmann::ordered_json& body, BackendCompletion done) override;
};

void InstallBackendClients();

}  // namespace tumbla
