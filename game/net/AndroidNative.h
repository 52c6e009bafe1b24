#pragma once
// The device facts the phone's native helpers would give, answered from the
// operating system (services/device/OsDevice.h). Names follow the helpers'
// calls so the callers read the same on every platform.
//
// Main thread only (the answers themselves are thread-safe).

#include <cstdint>
#include <string>

namespace tumbla {

class AndroidNative {
public:
    // The build's version code.
    static int32_t GetVersionCode();
    // The network hardware address, "" when none.
    static std::string GetMacAddress();
    // Always "" (a desktop has no IMEI).
    static std::string GetIMEI();
    // The device's one id (DeviceInfoService::AndroidId): 16 hex digits.
    static std::string GetAndroidId();
    // A random UUID, new on each call.
    static std::string GetUUID();
    // "<model>, <os>" for support mails and logs.
    static std::string GetDeviceInfo();
    // Nothing to ask on a desktop.
    static void RequestPermission() {}
};

// Same calls; nothing added.
class NativeUtil : public AndroidNative {};

class AndroidHelper {
public:
    // 1 when a network connection exists (an interface other than a loopback
    // is up with an address), else 0. A failing lookup logs and answers 1.
    static int32_t getNetworkState();
};

}  // namespace tumbla
