#pragma once
// The stand-in backends in one HTTP server on the loopback interface: the
// maker backend (/api/...), the remote game backend (/v1/... and
// /api/v1/...), the configuration host (/config/<file>), the network-time
// page (/time), profile pictures (/avatar/<id>.png), the terms page and the
// operator page (/operator).
//
// Used by the tumbla-devserver executable and in-process by the game and
// tests: Start on port 0 picks a free port. Requests are served on worker
// threads owned by the server; Stop (or destruction) waits for handlers in
// flight.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "devserver/core/DevServerConfig.h"

namespace tumbla {

struct DevServerContext;

class DevServer {
public:
    // The port the default settings name for the stand-ins, where
    // tumbla-devserver listens unless told otherwise.
    static constexpr int kStandingPort = 48620;

    explicit DevServer(DevServerConfig config);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Replaces the clock (Unix seconds) used for code expiry, timestamp
    // windows and record times. Call before Start.
    void SetClock(std::function<std::int64_t()> unixSeconds);

    // Opens the database in the config's data folder, binds 127.0.0.1:port
    // (0 = a free port) and starts serving. Returns the bound port, or 0 when
    // the configuration is invalid, the database cannot be opened or the
    // port cannot be bound (logged). Calling it while running returns the
    // current port.
    int Start(int port);

    // Stops serving and waits for the handlers in flight. Safe to call when
    // not running and more than once.
    void Stop();

    bool IsRunning() const { return listener.joinable(); }
    int Port() const { return port; }
    // "http://127.0.0.1:<port>", empty when not running.
    std::string BaseUrl() const;

private:
    struct Impl;
    DevServerConfig config;
    std::function<std::int64_t()> clock;
    std::unique_ptr<Impl> impl;
    std::thread listener;
    int port = 0;
};

}  // namespace tumbla
