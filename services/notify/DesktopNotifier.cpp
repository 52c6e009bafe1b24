/*
 * Shows notifications through sd-bus without making the caller wait for the desktop. Notify puts
 * an item in the queue under the mutex and wakes the worker, which runs Run: it takes one item,
 * hands it to Send with the mutex released, then counts the outcome. Flush waits on the second
 * condition until the queue is empty and no item is in the worker's hands. The connection is not
 * guarded by the mutex, because the worker uses it alone until the destructor has joined it.
 */
#include "services/notify/DesktopNotifier.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

// sd-bus takes this in microseconds, so the value is 2 s.
constexpr uint64_t kCallTimeoutUs = 2'000'000;

void Note(LogSeverity severity, const std::string& text) {
    EngineLog::Write(severity, "[DesktopNotify] " + text);
}

// Prefers the name and message carried by the bus error. Without one, r is a negative errno, so it
// is negated for strerror: -111 is looked up as 111, "Connection refused" on Linux.
std::string ErrorText(int r, const sd_bus_error& error) {
    if (sd_bus_error_is_set(&error))
        return std::string(error.name) + (error.message ? std::string(": ") + error.message : "");
    return std::strerror(-r);
}

}  // namespace

DesktopNotifier::DesktopNotifier(std::string busAddress, std::string name)
    : address(std::move(busAddress)), appName(std::move(name)) {
    // Started in the body, when the members are built, because Run locks the mutex and reads the
    // queue at once.
    worker = std::thread([this] { Run(); });
}

DesktopNotifier::~DesktopNotifier() {
    {
        // Set under the mutex so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (worker.joinable()) worker.join();
    // The worker has ended by now, so this thread may use the connection.
    if (bus) sd_bus_flush_close_unref(static_cast<sd_bus*>(bus));
}

std::string DesktopNotifier::SessionBusAddress() {
    const char* value = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return value ? std::string(value) : std::string();
}

void DesktopNotifier::Notify(const std::string& title, const std::string& body) {
    {
        std::lock_guard lock(mutex);
        queue.push_back({title, body});
    }
    wake.notify_all();
}

void DesktopNotifier::Flush() {
    std::unique_lock lock(mutex);
    // An empty queue is not enough: the last item leaves the queue before it is sent, and busy
    // covers that time.
    idle.wait(lock, [this] { return queue.empty() && !busy; });
}

int DesktopNotifier::Delivered() const {
    std::lock_guard lock(mutex);
    return delivered;
}
int DesktopNotifier::Failed() const {
    std::lock_guard lock(mutex);
    return failed;
}
int DesktopNotifier::Logged() const {
    std::lock_guard lock(mutex);
    return logged;
}

void DesktopNotifier::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        // stopping alone does not end the loop; items still queued at destruction are sent first.
        if (queue.empty()) break;  // stopping, with everything sent
        Item item = std::move(queue.front());
        queue.pop_front();
        // Set under the same lock as the pop, so Flush cannot see an empty queue and an idle
        // worker while this item is unsent.
        busy = true;
        // Released for the call, which may last seconds; Notify and the counters would block
        // otherwise.
        lock.unlock();
        std::string error;
        enum { Logged, Delivered, Failed } outcome = Logged;
        if (address.empty()) {
            Note(LogSeverity::Info, "no session bus; notification: " + item.title + ": " + item.body);
        } else if (Send(item, error)) {
            outcome = Delivered;
        } else {
            outcome = Failed;
            Note(LogSeverity::Warning, "could not show \"" + item.title + "\" on the desktop: " + error);
        }
        lock.lock();
        busy = false;
        if (outcome == Delivered) ++delivered;
        if (outcome == Failed) ++failed;
        if (outcome == Logged) ++logged;
        if (queue.empty()) idle.notify_all();
    }
    busy = false;
    idle.notify_all();
}

bool DesktopNotifier::Send(const Item& item, std::string& error) {
    sd_bus* b = static_cast<sd_bus*>(bus);
    // The connection is opened by the first item that needs it and kept for later ones.
    if (!b) {
        int r = sd_bus_new(&b);
        // Each step runs if the ones before it succeeded, so r keeps the first failure.
        if (r >= 0) r = sd_bus_set_address(b, address.c_str());
        if (r >= 0) r = sd_bus_set_bus_client(b, 1);
        if (r >= 0) r = sd_bus_set_method_call_timeout(b, kCallTimeoutUs);
        if (r >= 0) r = sd_bus_start(b);
        if (r < 0) {
            error = std::string("cannot connect to the bus: ") + std::strerror(-r);
            // bus is still null here, so the next item tries to connect again.
            sd_bus_unref(b);
            return false;
        }
        bus = b;
    }
    sd_bus_error callError = SD_BUS_ERROR_NULL;
    // In the call below, replaces_id 0 asks for a new notification, the two zeros after the body
    // are the lengths of the empty actions and hints, and -1 leaves the expiry to the server.
    sd_bus_message* reply = nullptr;
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    const int r = sd_bus_call_method(b, kService, kPath, kService, "Notify", &callError, &reply,
                                     "susssasa{sv}i", appName.c_str(), static_cast<uint32_t>(0), "",
                                     item.title.c_str(), item.body.c_str(), 0, 0, static_cast<int32_t>(-1));
    if (r < 0) {
        error = ErrorText(r, callError);
        sd_bus_error_free(&callError);
        // A broken connection is opened afresh for the next notification.
        if (!sd_bus_is_open(b)) {
            sd_bus_flush_close_unref(b);
            bus = nullptr;
        }
        return false;
    }
    // Used for the log line alone; it stays 0 if the reply holds no such number.
    uint32_t id = 0;
    sd_bus_message_read(reply, "u", &id);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&callError);
    Note(LogSeverity::Info, "shown \"" + item.title + "\" (notification " + std::to_string(id) + ")");
    return true;
}

}  // namespace tumbla
