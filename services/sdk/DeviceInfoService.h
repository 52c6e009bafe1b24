#pragma once
// Device facts in the form the phone SDKs give them, over the OS readings of
// services/device/OsDevice.h (the one implementation of each fact), plus the
// ids kept in the data folder. Every call reads the system afresh except
// those ids. Main thread or any thread.
//
// - AndroidId: the device's one id (OsDevice::DeviceIdOf) of the machine id;
//   without a machine id, of a random secret kept in <data>/device.json, so
//   the id stays the same across restarts either way.
// - DeviceUniqueIdentifier: 40 hex digits from the same secret, under
//   another salt (the device code).
// - MacAddress, Model: OsDevice's.
// - Imei: always "" (no phone).
// - OsName: from uname.
// - AdvertisingId: a random UUID kept in <data>/device.json.
// - GetNetworkState: OsDevice's, 0 when the interfaces cannot be read.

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

    // Where the machine id is read from (tests; OsDevice's path).
    static void SetMachineIdPathForTests(std::string path);
};

}  // namespace tumbla
