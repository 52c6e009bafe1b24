/*
 * Reads facts about the Linux machine from system files, uname and the interface list. Nothing
 * read is cached, so a later call sees changes such as a lost network. Failures come back as an
 * empty string, nullopt or -1 for the caller to handle. The only shared state is the pair of paths
 * that tests can redirect, guarded by one mutex.
 */
#include "services/device/OsDevice.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/crypto/Crypto.h"

#ifndef TUMBLA_VERSION_CODE
#define TUMBLA_VERSION_CODE 0
#endif

namespace tumbla {
namespace {

// Both paths are read and written under the mutex. Readers copy the path they need and release the
// lock before touching the file system.
struct PathState {
    std::mutex mutex;
    std::string machineId = "/etc/machine-id";
    std::string netClass = "/sys/class/net";
};

PathState& Paths() {
    static PathState state;
    return state;
}

// A missing, unreadable or empty file gives an empty string, which callers treat as "no value".
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\n')) line.pop_back();
    return line;
}

}  // namespace

int32_t OsDevice::VersionCode() {
    return TUMBLA_VERSION_CODE;
}

std::string OsDevice::MacAddress() {
    std::string netClass;
    {
        std::lock_guard lock(Paths().mutex);
        netClass = Paths().netClass;
    }
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(netClass, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes the same set of interfaces give the same
    // address on each call.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name == "lo") continue;
        const std::string address = FirstLine(netClass + "/" + name + "/address");
        // Six two-digit pairs and five colons make 17 characters; an address of another length, or
        // an unreadable one, is passed over.
        if (address.size() != 17) continue;
        if (address == "00:00:00:00:00:00") continue;
        return address;
    }
    return {};
}

std::string OsDevice::MachineId() {
    std::string path;
    {
        std::lock_guard lock(Paths().mutex);
        path = Paths().machineId;
    }
    return FirstLine(path);
}

std::string OsDevice::DeviceIdOf(const std::string& machineSecret) {
    // Salted so the value cannot be matched against other programs' use of
    // the machine id. Saved accounts and the backends' device records hold
    // this value: the salt and the length must not change.
    return Crypto::AsciiLower(Crypto::Sha1UpperHex("tumbla2/android_id/" + machineSecret)).substr(0, 16);
}

// Falls back to the processor architecture, such as x86_64, where the product name is absent or
// blank.
std::string OsDevice::Model() {
    const std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    if (!product.empty()) return product;
    utsname names{};
    if (uname(&names) == 0) return names.machine;
    return {};
}

std::string OsDevice::OperatingSystem() {
    utsname names{};
    if (uname(&names) != 0) return {};
    return std::string(names.sysname) + " " + names.release + " / " + names.machine;
}

// getifaddrs gives a separate entry for each address, so entries are merged by name: eth0 with an
// IPv4 and an IPv6 address becomes one Interface. The map also returns them sorted by name.
std::optional<std::vector<OsDevice::Interface>> OsDevice::Interfaces() {
    std::map<std::string, Interface> byName;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        Interface& i = byName[a->ifa_name];
        i.name = a->ifa_name;
        i.up = i.up || (a->ifa_flags & IFF_UP) != 0;
        i.running = i.running || (a->ifa_flags & IFF_RUNNING) != 0;
        i.loopback = i.loopback || (a->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr may be null, and entries of other families do not count as having an address.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) {
            i.hasAddress = true;
        }
    }
    freeifaddrs(list);
    std::vector<Interface> out;
    out.reserve(byName.size());
    for (auto& [name, i] : byName) out.push_back(std::move(i));
    return out;
}

// One interface must meet all four conditions by itself; an address on one and a running link on
// another give 0.
int32_t OsDevice::NetworkStateOf(const std::vector<Interface>& interfaces) {
    for (const auto& i : interfaces) {
        if (!i.loopback && i.up && i.running && i.hasAddress) return 1;
    }
    return 0;
}

// -1 means the list could not be read, which is different from 0, no usable interface.
int32_t OsDevice::NetworkState() {
    const auto interfaces = Interfaces();
    return interfaces ? NetworkStateOf(*interfaces) : -1;
}

void OsDevice::SetPathsForTests(std::string machineIdPath, std::string netClassPath) {
    std::lock_guard lock(Paths().mutex);
    Paths().machineId = std::move(machineIdPath);
    Paths().netClass = std::move(netClassPath);
}

void OsDevice::SetMachineIdPathForTests(std::string machineIdPath) {
    std::lock_guard lock(Paths().mutex);
    Paths().machineId = std::move(machineIdPath);
}

// Must repeat the defaults in PathState, or later tests would read other files than the game does.
void OsDevice::ResetForTests() {
    std::lock_guard lock(Paths().mutex);
    Paths().machineId = "/etc/machine-id";
    Paths().netClass = "/sys/class/net";
}

}  // namespace tumbla
