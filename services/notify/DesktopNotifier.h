#pragma once
// Desktop notifications: a title and a body shown by the desktop's
// notification server, reached over the session message bus
// (org.freedesktop.Notifications, method Notify). This is the only module
// that talks to the bus.
//
// The bus is the one named by an address (normally the session's,
// DBUS_SESSION_BUS_ADDRESS); with none, or when the call fails, the
// notification is a log line and nothing else (the game's own banner still
// shows it). Calls go out on a worker thread of this object, one at a time
// with a 2 s bound each, so a slow or missing server never holds up a
// frame. Notify and the counters may be called from any thread; the worker
// is joined by the destructor after it has sent what is queued.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace tumbla {

class DesktopNotifier {
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    // `busAddress` empty: no bus (log lines only).
    explicit DesktopNotifier(std::string busAddress, std::string appName = "Tumbla");
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // The session bus's address from the environment; empty when unset.
    static std::string SessionBusAddress();

    bool HasBus() const { return !address.empty(); }
    // Queues one notification.
    void Notify(const std::string& title, const std::string& body);
    // Waits until everything queued so far has been sent or has failed.
    void Flush();

    int Delivered() const;  // calls the server answered
    int Failed() const;     // calls that failed (no server, no bus, a time-out)
    int Logged() const;     // notifications that went to the log only (no bus)

private:
    struct Item {
        std::string title;
        std::string body;
    };
    void Run();
    bool Send(const Item& item, std::string& error);

    std::string address;
    std::string appName;
    void* bus = nullptr;  // the open connection (sd_bus*), worker thread only

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Item> queue;
    bool busy = false;
    bool stopping = false;
    int delivered = 0;
    int failed = 0;
    int logged = 0;
    std::thread worker;
};

}  // namespace tumbla
