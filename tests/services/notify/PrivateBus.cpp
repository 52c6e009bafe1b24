/*
 * Runs a dbus-daemon as a child process and, on request, a small notification service on it. The
 * constructor starts the daemon and waits for its socket; the server start connects to that
 * address, publishes the Notify method and hands the connection to a thread. Incoming calls are
 * recorded by that thread and read by the test's thread, so the list is shared under one mutex.
 * The destructor undoes this in reverse: thread, connection, daemon.
 */
#include "PrivateBus.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace tumbla::test {
namespace {

int OnNotify(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<std::pair<std::mutex*, std::vector<NotifyCall>*>*>(userdata);
    const char* app = nullptr;
    uint32_t replaces = 0;
    const char* icon = nullptr;
    const char* summary = nullptr;
    const char* body = nullptr;
    // Reads only the first five of the eight arguments; actions, hints and timeout stay unread.
    // The strings belong to the message, so they are copied into the record before the handler
    // returns.
    int r = sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
    if (r < 0) return r;
    uint32_t id = 0;
    {
        std::lock_guard lock(*self->first);
        self->second->push_back({app, summary, body});
        // The size after the append serves as the id: the first call gets 1, and 0 is never handed
        // out.
        id = static_cast<uint32_t>(self->second->size());
    }
    return sd_bus_reply_method_return(m, "u", id);
}

const sd_bus_vtable kVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

PrivateBus::PrivateBus(const std::filesystem::path& folder) {
    const std::string socket = (folder / "bus").string();
    const std::string listen = "--address=unix:path=" + socket;
    // Without forking, the daemon stays the direct child, so the stored process id is the one to
    // signal and wait for.
    std::vector<std::string> args = {"dbus-daemon", "--session", "--nofork", "--nopidfile", listen};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change until the spawn; the list
    // has to end with a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&daemon, "dbus-daemon", nullptr, nullptr, argv.data(), environ) != 0) {
        daemon = -1;
        return;
    }
    // Waits up to 200 x 20 ms = 4 s for the socket to appear. If it never does, the address stays
    // empty, but the destructor still stops the child.
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (std::filesystem::exists(socket)) address = "unix:path=" + socket;
}

PrivateBus::~PrivateBus() {
    stopping = true;
    // The thread uses the connection, so it must have ended before the connection is closed.
    if (server.joinable()) server.join();
    if (bus) sd_bus_flush_close_unref(static_cast<sd_bus*>(bus));
    if (daemon > 0) {
        kill(daemon, SIGTERM);
        waitpid(daemon, nullptr, 0);
    }
}

bool PrivateBus::StartNotificationServer() {
    if (address.empty()) return false;
    sd_bus* b = nullptr;
    // Each step runs only if the one before succeeded, so a single check further down handles
    // every failure.
    int r = sd_bus_new(&b);
    if (r >= 0) r = sd_bus_set_address(b, address.c_str());
    if (r >= 0) r = sd_bus_set_bus_client(b, 1);
    if (r >= 0) r = sd_bus_start(b);
    // The bus keeps just the raw pointer, so the pair must live as long as the handler can be
    // called: the thread frees it after Serve, the failure path frees it here.
    auto* userdata = new std::pair<std::mutex*, std::vector<NotifyCall>*>(&mutex, &calls);
    if (r >= 0)
        r = sd_bus_add_object_vtable(b, nullptr, "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", kVtable, userdata);
    // The name is taken after the method is in place, so a client that finds the service can
    // already call it.
    if (r >= 0) r = sd_bus_request_name(b, "org.freedesktop.Notifications", 0);
    if (r < 0) {
        sd_bus_unref(b);
        delete userdata;
        return false;
    }
    // Set before the thread starts, because Serve reads it.
    bus = b;
    server = std::thread([this, userdata] {
        Serve();
        delete userdata;
    });
    return true;
}

void PrivateBus::Serve() {
    sd_bus* b = static_cast<sd_bus*>(bus);
    while (!stopping) {
        int r = sd_bus_process(b, nullptr);
        if (r < 0) break;
        // A positive result means that something was handled and more may be queued, so it tries
        // again at once. Only an idle bus waits, for at most 50'000 microseconds, which also
        // bounds how long a stop goes unnoticed.
        if (r > 0) continue;
        sd_bus_wait(b, 50'000);
    }
}

std::vector<NotifyCall> PrivateBus::Calls() const {
    std::lock_guard lock(mutex);
    return calls;
}

bool PrivateBus::WaitForCalls(size_t count, double seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (Calls().size() >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look catches a call that arrived during the final sleep.
    return Calls().size() >= count;
}

}  // namespace tumbla::test
