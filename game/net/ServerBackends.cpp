/*
 * Keeps the two replaceable backends that server operations go through. Until a real one is set,
 * fallback classes answer each request with a failure, delivered through TimerManager rather than
 * from inside the call.
 */
#include "game/net/ServerBackends.h"

#include <cstdint>

#include "game/core/TimerManager.h"

namespace tumbla {
namespace {

class UnavailableMakerBackend : public IMakerBackend {
public:
    void SendVerify(const std::string&, const std::string&, BackendCompletion done) override {
        ServerBackends::AnswerUnavailable(std::move(done));
    }
    void CashApply(const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&, BackendCompletion done) override {
        ServerBackends::AnswerUnavailable(std::move(done));
    }
    void CashType(BackendCompletion done) override { ServerBackends::AnswerUnavailable(std::move(done)); }
    void CashHistory(BackendCompletion done) override { ServerBackends::AnswerUnavailable(std::move(done)); }
};

class UnavailableRemoteBackend : public IRemoteBackend {
public:
    void Post(const std::string&, const nlohmann::ordered_json&, BackendCompletion done) override {
        ServerBackends::AnswerUnavailable(std::move(done));
    }
};

struct State {
    std::shared_ptr<IMakerBackend> maker = std::make_shared<UnavailableMakerBackend>();
    std::shared_ptr<IRemoteBackend> remote = std::make_shared<UnavailableRemoteBackend>();
    uint64_t nextAnswer = 0;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void ServerBackends::SetMakerBackend(std::shared_ptr<IMakerBackend> backend) {
    // Null restores the fallback, so the pointer is never empty and Maker() can dereference it
    // unchecked.
    S().maker = backend ? std::move(backend) : std::make_shared<UnavailableMakerBackend>();
}

void ServerBackends::SetRemoteBackend(std::shared_ptr<IRemoteBackend> backend) {
    S().remote = backend ? std::move(backend) : std::make_shared<UnavailableRemoteBackend>();
}

// The reference doesn't share ownership; fetch it anew for each use, since setting another backend
// may destroy this one.
IMakerBackend& ServerBackends::Maker() {
    return *S().maker;
}

IRemoteBackend& ServerBackends::Remote() {
    return *S().remote;
}

void ServerBackends::AnswerUnavailable(BackendCompletion done) {
    // Calling an empty std::function would throw, so no timer is started for one.
    if (!done) return;
    // The counter gives each pending answer its own key: "ServerBackends#0", then
    // "ServerBackends#1".
    const std::string key = "ServerBackends#" + std::to_string(S().nextAnswer++);
    TimerManager::Start(key, [done = std::move(done)] { done(false, UnavailableText); }, 0.0f, 0.0f, 1);
}

// Restores both fallbacks and restarts the key numbering at 0.
void ServerBackends::ResetForTests() {
    S() = State{};
}

}  // namespace tumbla
