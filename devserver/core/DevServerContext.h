#pragma once
// State shared by the route handlers of one DevServer: configuration,
// database, cipher and clock. Owned by DevServer; handlers run on the HTTP
// worker threads and only read it (the database locks itself).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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
};

// Each registers its routes on the server; `context` must outlive it.
void RegisterMakerRoutes(httplib::Server& server, DevServerContext& context);
void RegisterMakerCashRoutes(httplib::Server& server, DevServerContext& context);
void RegisterRemoteRoutes(httplib::Server& server, DevServerContext& context);
void RegisterStaticPages(httplib::Server& server, DevServerContext& context);
void RegisterOperatorPage(httplib::Server& server, DevServerContext& context);

}  // namespace tumbla
