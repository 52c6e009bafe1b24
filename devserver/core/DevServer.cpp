#include "devserver/core/DevServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>
#include <filesystem>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "devserver/core/DevServerContext.h"
#include "devserver/core/RouteSupport.h"
#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"

namespace tumbla {

namespace {

// Enough workers that 20 keep-alive clients never wait for a free thread.
constexpr std::size_t kWorkerThreads = 32;
// An idle keep-alive connection is closed after this (below the watch's
// limit, so the watch never cuts a connection that is merely idle).
constexpr time_t kKeepAliveSeconds = 2;

std::int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The sockets of this process accepted on `port`, with their peer ports.
// Client sockets of the same process have another local port and are left out.
std::vector<std::pair<int, int>> AcceptedSockets(int port) {
    std::vector<std::pair<int, int>> found;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return found;
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        struct stat st{};
        if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISSOCK(st.st_mode)) continue;
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &length) != 0) continue;
        if (local.ss_family != AF_INET) continue;
        if (ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port) != port) continue;
        sockaddr_storage peer{};
        length = sizeof peer;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        found.emplace_back(static_cast<int>(fd), ntohs(reinterpret_cast<const sockaddr_in&>(peer).sin_port));
    }
    closedir(dir);
    return found;
}

// Shuts down (without closing: the worker that owns it does that) every
// connection accepted on `port`.
void ShutDownAcceptedSockets(int port) {
    for (const auto& [fd, peerPort] : AcceptedSockets(port)) shutdown(fd, SHUT_RDWR);
}

using SteadyTime = std::chrono::steady_clock::time_point;

// Cuts connections that take longer than routes::kRequestReadSeconds to
// send a request's header: the library's read time-out starts again with
// every byte, so a client sending one byte a second would hold a worker for
// good. The body has its own bound (routes::Post); an idle keep-alive
// connection is closed by the library first (kKeepAliveSeconds).
class SlowClientWatch {
public:
    // A request's header was read on the connection from `peerPort`.
    void HeaderRead(int peerPort) { Mark(headerRead, peerPort); }
    // An answer went out on it.
    void Answered(int peerPort) { Mark(answered, peerPort); }

    void Start(int port) {
        running = true;
        thread = std::thread([this, port] {
            while (running) {
                Sweep(port);
                std::unique_lock<std::mutex> hold(lock);
                wake.wait_for(hold, std::chrono::milliseconds(200), [this] { return !running; });
            }
        });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> hold(lock);
            running = false;
        }
        wake.notify_all();
        if (thread.joinable()) thread.join();
    }

private:
    void Mark(std::map<int, SteadyTime>& at, int peerPort) {
        std::lock_guard<std::mutex> hold(lock);
        at[peerPort] = std::chrono::steady_clock::now();
    }
    void Sweep(int port) {
        const SteadyTime now = std::chrono::steady_clock::now();
        const auto limit = std::chrono::seconds(routes::kRequestReadSeconds);
        std::map<std::pair<int, int>, SteadyTime> still;
        std::vector<int> cut;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (const auto& key : AcceptedSockets(port)) {
                auto seen = firstSeen.find(key);
                const SteadyTime since = seen == firstSeen.end() ? now : seen->second;
                still.emplace(key, since);
                SteadyTime waiting = since;
                if (auto a = answered.find(key.second); a != answered.end()) waiting = std::max(waiting, a->second);
                auto h = headerRead.find(key.second);
                if (h != headerRead.end() && h->second >= waiting) continue;  // being answered
                if (now - waiting > limit) cut.push_back(key.first);
            }
            firstSeen = std::move(still);
            // Ports of connections that are gone may come back with a new one.
            for (auto* at : {&answered, &headerRead}) {
                for (auto it = at->begin(); it != at->end();) {
                    const bool live = std::any_of(firstSeen.begin(), firstSeen.end(),
                                                  [&](const auto& e) { return e.first.second == it->first; });
                    it = live ? std::next(it) : at->erase(it);
                }
            }
        }
        for (int fd : cut) shutdown(fd, SHUT_RDWR);
    }

    std::mutex lock;
    std::condition_variable wake;
    bool running = false;
    std::thread thread;
    std::map<std::pair<int, int>, SteadyTime> firstSeen;  // (socket, peer port) -> first seen
    std::map<int, SteadyTime> headerRead, answered;       // by peer port
};

}  // namespace

struct DevServer::Impl {
    DevServerContext context;
    httplib::Server server;
    SlowClientWatch watch;
    std::atomic<bool> listenerDone{false};
};

DevServer::DevServer(DevServerConfig cfg) : config(std::move(cfg)), clock(SystemSeconds) {}

DevServer::~DevServer() { Stop(); }

void DevServer::SetClock(std::function<std::int64_t()> unixSeconds) {
    clock = unixSeconds ? std::move(unixSeconds) : std::function<std::int64_t()>(SystemSeconds);
}

std::string DevServer::BaseUrl() const {
    return IsRunning() ? "http://127.0.0.1:" + std::to_string(port) : std::string();
}

int DevServer::Start(int requestedPort) {
    if (IsRunning()) return port;
    const std::string problem = config.Validate();
    if (!problem.empty()) {
        EngineLog::Write(LogSeverity::Error, "[DevServer] cannot start: " + problem);
        return 0;
    }
    auto next = std::make_unique<Impl>();
    DevServerContext& ctx = next->context;
    ctx.config = config;
    ctx.clock = clock;
    if (ctx.config.configDir.empty()) ctx.config.configDir = Paths::AssetPath() + "devserver/config/";
    if (ctx.config.dataDir.empty()) ctx.config.dataDir = Paths::DataPath() + "devserver/";
    std::error_code ec;
    std::filesystem::create_directories(ctx.config.dataDir, ec);
    std::string error;
    ctx.db = DevDatabase::Open(ctx.config.dataDir + "devserver.sqlite", &error);
    if (!ctx.db) {
        EngineLog::Write(LogSeverity::Error, "[DevServer] cannot start: " + error);
        return 0;
    }
    ctx.aes = AesCbc::Create(ctx.config.aesKey, ctx.config.aesIv);

    httplib::Server& server = next->server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    server.set_payload_max_length(routes::kMaxBodyBytes);
    // Bodies the library refuses before a route sees them (over the limit)
    // are answered in the backend's own envelope, not as a bare status.
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (res.status == 413) routes::SendTooLarge(req, res);
    });
    // Headers and body go out in separate writes: without this every
    // answer waits for the peer's delayed ACK (~40 ms).
    server.set_tcp_nodelay(true);
    // The library closes a keep-alive connection after 5 requests by
    // default; with many clients the reconnects then queue on the accept
    // backlog (see below).
    server.set_keep_alive_max_count(1000);
    // Our own options hook, so we learn the listening socket: the library
    // listens with a backlog of 5, which drops connection attempts from a
    // burst of clients (each retried a second later). Listening again on
    // the bound socket raises it. The hook replaces the default options, so
    // SO_REUSEADDR is set here.
    int listenSocket = -1;
    server.set_socket_options([&listenSocket](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket = sock;
    });
    // A peer that stops sending is dropped after this; one that trickles is
    // cut by the watch.
    server.set_read_timeout(routes::kRequestReadSeconds, 0);
    server.set_write_timeout(10, 0);
    server.set_keep_alive_timeout(kKeepAliveSeconds);
    SlowClientWatch& watch = next->watch;
    server.set_pre_routing_handler([&watch](const httplib::Request& req, httplib::Response&) {
        watch.HeaderRead(req.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([&watch](const httplib::Request& req, const httplib::Response&) {
        watch.Answered(req.remote_port);
    });
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown exception";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        EngineLog::Write(LogSeverity::Error, "[DevServer] handler for " + req.path + " failed: " + what);
        res.status = 500;
        res.set_content("internal error", "text/plain");
    });
    RegisterMakerRoutes(server, ctx);
    RegisterMakerCashRoutes(server, ctx);
    RegisterRemoteRoutes(server, ctx);
    RegisterStaticPages(server, ctx);
    RegisterOperatorPage(server, ctx);

    int bound = 0;
    if (requestedPort == 0) {
        bound = server.bind_to_any_port("127.0.0.1");
    } else if (server.bind_to_port("127.0.0.1", requestedPort)) {
        bound = requestedPort;
    }
    if (bound <= 0) {
        EngineLog::Write(LogSeverity::Error,
                         "[DevServer] cannot bind 127.0.0.1:" + std::to_string(requestedPort));
        return 0;
    }
    if (listenSocket >= 0 && ::listen(listenSocket, SOMAXCONN) != 0) {
        EngineLog::Write(LogSeverity::Warning, "[DevServer] cannot raise the accept backlog");
    }
    impl = std::move(next);
    port = bound;
    impl->watch.Start(port);
    listener = std::thread([state = impl.get()] {
        state->server.listen_after_bind();
        state->listenerDone = true;
    });
    // stop() only takes effect once the accept loop runs; wait for it so a
    // Stop right after Start cannot be lost.
    for (int i = 0; i < 2000 && !impl->server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EngineLog::Write(LogSeverity::Info, "[DevServer] serving on " + BaseUrl());
    return port;
}

void DevServer::Stop() {
    if (!listener.joinable()) return;
    // stop() is ignored until the accept loop runs, so repeat it until the
    // loop has returned; join then waits for the worker threads. A worker
    // waiting on an idle keep-alive connection would hold the stop for the
    // whole keep-alive time (seconds): its connection is shut down, so it
    // sees the end of the stream at once.
    while (!impl->listenerDone) {
        impl->server.stop();
        ShutDownAcceptedSockets(port);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    listener.join();
    impl->watch.Stop();
    EngineLog::Write(LogSeverity::Info, "[DevServer] stopped");
    impl.reset();
    port = 0;
}

}  // namespace tumbla
