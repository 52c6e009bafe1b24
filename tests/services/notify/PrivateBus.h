#pragma once
// A message bus of a test's own: a dbus-daemon on a socket in a temporary
// folder (never the user's session bus), and a stand-in desktop
// notification server on it that records every Notify call it answers.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace tumbla::test {

struct NotifyCall {
    std::string appName;
    std::string summary;
    std::string body;
};

class PrivateBus {
public:
    // Starts the daemon in `folder`; Address() is empty when it could not start
    // (no dbus-daemon on the machine).
    explicit PrivateBus(const std::filesystem::path& folder);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& Address() const { return address; }
    // Takes the notification service's name on the bus and answers Notify
    // calls from a thread; false when the bus is not up.
    bool StartNotificationServer();
    std::vector<NotifyCall> Calls() const;
    // Waits up to `seconds` for at least `count` calls.
    bool WaitForCalls(size_t count, double seconds) const;

private:
    void Serve();

    std::string address;
    pid_t daemon = -1;
    void* bus = nullptr;
    std::thread server;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<NotifyCall> calls;
};

}  // namespace tumbla::test
