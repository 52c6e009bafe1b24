#pragma once
// Device facts from the operating system, in the form the phone helpers
// give them. Every call reads the system afresh except the ids kept in the
// data folder. Main thread or any thread.
//
// - AndroidId: 16 hex digits, a hash of /etc/machine-id (the raw machine id
//   never leaves this file); without one, a random id kept in
//   <data>/device.json.
// - DeviceUniqueIdentifier: 40 hex digits from the same source, under
//   another salt.
// - MacAddress: the hardware address of the first interface that is not a
//   loopback and has a non-zero address ("aa:bb:cc:dd:ee:ff"), "" when none.
// - Imei: always "" (no phone).
// - Model, OsName: from uname (and the DMI product name when readable).
// - AdvertisingId: a random UUID kept in <data>/device.json.
// - GetNetworkState: 1 when a non-loopback interface is up and running, else 0.

#include <string>

namespace tumbla {

class DeviceInfoService {
public:
    static constexpr const char* kStateFile = "device.json";

    static std::string AndroidId();
    static std::string DeviceUniqueIdentifier();
    static std::string MacAddress();
    static std::string Imei() { return ""; }
    static std::string Model();
    static std::string OsName();
    static std::string AdvertisingId();
    static int GetNetworkState();

    // Where the machine id is read from (tests).
    static void SetMachineIdPathForTests(std::string path);
};

}  // namespace tumbla
