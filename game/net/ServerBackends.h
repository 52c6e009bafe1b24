#pragma once
// The two outside services the server facade talks to, behind interfaces
// so the HTTP clients can be plugged in without touching the routing:
//
// - IMakerBackend: the maker's backend (verification codes, cash-out
//   applications, cash rules, cash-out history). Each call hands the raw
//   answer text to its completion: (true, body) on success, (false,
//   transport error text) on failure.
// - IRemoteBackend: the signed, encrypted game backend. Post sends `body`
//   (a JSON object of the operation's fields, in order) to `path` under the
//   backend base URL and hands back (true, decrypted answer body) or (false,
//   error text); CashServerHelper turns the text into the envelope.
//
// Completions arrive on the main thread in a later frame. Until the real
// clients are installed, the defaults answer (false, "backend not
// available") on the next TimerManager tick.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace tumbla {

using BackendCompletion = std::function<void(bool isSuccess, const std::string& text)>;

class IMakerBackend {
public:
    virtual ~IMakerBackend() = default;
    virtual void SendVerify(const std::string& phone, const std::string& countryCode, BackendCompletion done) = 0;
    virtual void CashApply(const std::string& paymentPhone, const std::string& verifyCode,
                           const std::string& countryCode, const std::string& cashType,
                           const std::string& paymentEmail, BackendCompletion done) = 0;
    virtual void CashType(BackendCompletion done) = 0;
    virtual void CashHistory(BackendCompletion done) = 0;
};

class IRemoteBackend {
public:
    virtual ~IRemoteBackend() = default;
    // `body` keeps its members in the order they were added.
    virtual void Post(const std::string& path, const nlohmann::ordered_json& body, BackendCompletion done) = 0;
};

class ServerBackends {
public:
    static constexpr const char* UnavailableText = "backend not available";

    // Empty pointers restore the "not available" defaults.
    static void SetMakerBackend(std::shared_ptr<IMakerBackend> backend);
    static void SetRemoteBackend(std::shared_ptr<IRemoteBackend> backend);
    static IMakerBackend& Maker();
    static IRemoteBackend& Remote();

    // Runs `done(false, UnavailableText)` on the next TimerManager tick.
    static void AnswerUnavailable(BackendCompletion done);

    static void ResetForTests();
};

}  // namespace tumbla
