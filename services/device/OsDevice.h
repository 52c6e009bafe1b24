#pragma once
// Device facts from the operating system, standing in for the phone's
// native helpers. Every call reads the system afresh; nothing is cached.
//
// - VersionCode: the build's version code (major * 10000 + minor * 100 + patch).
// - MacAddress: the hardware address ("aa:bb:cc:dd:ee:ff") of the first
//   interface, in name order, that is not a loopback and has a non-zero
//   address; "" when none.
// - DeviceIdOf: the device id, 16 lower-case hex digits, a salted hash of a
//   machine secret. The one place the id is computed; the secret is the
//   machine id (MachineId) or, without one, a value the caller keeps (see
//   DeviceInfoService::AndroidId, which every caller uses).
// - MachineId: the first line of /etc/machine-id, "" when unreadable. Only
//   hashed ids derived from it may leave the process.
// - Model: the DMI product name when readable, else the machine type.
// - OperatingSystem: the system description "<system> <release> / <machine>"
//   (for example "Linux 6.1.0-18-amd64 / x86_64"); "" when unreadable.
// - NetworkState: 1 when an interface other than a loopback is up and
//   running with an address, 0 when none is, -1 when the interfaces cannot
//   be read.
//
// Any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tumbla {

class OsDevice {
public:
    // One network interface as the OS reports it.
    struct Interface {
        std::string name;
        bool up = false;
        bool running = false;
        bool loopback = false;
        bool hasAddress = false;  // an IPv4 or IPv6 address is assigned
    };

    static int32_t VersionCode();
    static std::string MacAddress();
    static std::string DeviceIdOf(const std::string& machineSecret);
    static std::string MachineId();
    static std::string Model();
    static std::string OperatingSystem();
    static int32_t NetworkState();

    // The interfaces from getifaddrs, one entry per name; nothing when
    // getifaddrs fails.
    static std::optional<std::vector<Interface>> Interfaces();
    // The rule NetworkState applies, over a given list (tests).
    static int32_t NetworkStateOf(const std::vector<Interface>& interfaces);

    // Where the machine id and the interface folder are read from (tests).
    static void SetPathsForTests(std::string machineIdPath, std::string netClassPath);
    static void SetMachineIdPathForTests(std::string machineIdPath);
    static void ResetForTests();
};

}  // namespace tumbla
