/*
 * Answers device questions by forwarding them to the device and account services, keeping no state
 * of its own. The device text and the network state add a fallback for a failed system lookup.
 */
#include "game/net/AndroidNative.h"

#include <sys/utsname.h>

#include "engine/base/EngineLog.h"
#include "game/state/Account.h"
#include "services/device/OsDevice.h"
#include "services/sdk/DeviceInfoService.h"

namespace tumbla {

int32_t AndroidNative::GetVersionCode() {
    return OsDevice::VersionCode();
}

std::string AndroidNative::GetMacAddress() {
    return OsDevice::MacAddress();
}

std::string AndroidNative::GetIMEI() {
    return {};
}

std::string AndroidNative::GetAndroidId() {
    return DeviceInfoService::AndroidId();
}

std::string AndroidNative::GetUUID() {
    return Account::NewUuid();
}

std::string AndroidNative::GetDeviceInfo() {
    utsname names{};
    // Gives the system name and release, such as "Linux 6.1.0"; if uname fails, the name stands
    // alone.
    const std::string os = uname(&names) == 0 ? std::string(names.sysname) + " " + names.release : "Linux";
    return OsDevice::Model() + ", " + os;
}

int32_t AndroidHelper::getNetworkState() {
    const int32_t state = OsDevice::NetworkState();
    // A negative state marks a failed lookup and is replaced here, so callers never see a negative
    // number.
    if (state < 0) {
        EngineLog::Write(LogSeverity::Error, "[AndroidHelper] getNetworkState: the network interfaces cannot be read");
        return 1;
    }
    return state;
}

}  // namespace tumbla
