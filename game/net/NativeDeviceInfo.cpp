/*
 * Forwards each device question to its source at call time and caches nothing here.
 */
#include "game/net/NativeDeviceInfo.h"

#include "game/net/AndroidNative.h"
#include "game/net/TarnAnalytics.h"
#include "services/device/OsDevice.h"

namespace tumbla {

std::string NativeDeviceInfo::MacAddress() {
    return AndroidNative::GetMacAddress();
}

std::string NativeDeviceInfo::Imei() {
    return AndroidNative::GetIMEI();
}

std::string NativeDeviceInfo::AndroidId() {
    return AndroidNative::GetAndroidId();
}

std::string NativeDeviceInfo::Model() {
    return OsDevice::Model();
}

std::string NativeDeviceInfo::AttributionId() {
    return TarnAnalytics::AttributionIdFromService();
}

// The callback is dropped without being called, so callers must act on the false result instead of
// waiting.
bool NativeDeviceInfo::RequestAdvertisingId(std::function<void(std::string)>) {
    return false;
}

}  // namespace tumbla
