#pragma once
// State shared by the route handlers of one DevServer: configuration,
// database, cipher, clock and the signatures seen lately. Owned by
// DevServer; handlers run on the HTTP worker threads and only read it,
// except the signature list, which takes its own lock (the database locks
// itself).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "devserver/core/DevDatabase.h"
#include "devserver/core/DevServerConfig.h"
#include "engine/crypto/AesCbc.h"

namespace httplib {
class Server;
}

namespace tumbla {

struct DevServerContext {
    DevServerConfig config;
    std::unique_ptr<DevDatabase> db;
    std::optional<AesCbc> aes;
    std::function<std::int64_t()> clock;  // Unix seconds

    std::int64_t Now() const { return clock(); }

    // Records `signature` as used until `expires` (Unix seconds). False when
    // it was already used and has not expired: the same signed form posted
    // again inside the timestamp window is a replay.
    bool UseSignatureOnce(const std::string& signature, std::int64_t expires);

private:
    std::mutex signaturesLock;
    std::map<std::string, std::int64_t> usedSignatures;  // signature -> expiry
};

// Each registers its routes on the server; `context` must outlive it.
void RegisterMakerRoutes(httplib::Server& server, DevServerContext& context);
void RegisterMakerCashRoutes(httplib::Server& server, DevServerContext& context);
void RegisterRemoteRoutes(httplib::Server& server, DevServerContext& context);
void RegisterStaticPages(httplib::Server& server, DevServerContext& context);
void RegisterOperatorPage(httplib::Server& server, DevServerContext& context);

}  // namespace tumbla
