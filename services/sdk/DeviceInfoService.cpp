/*
 * Supplies device identifiers and descriptions, partly from OsDevice and partly from values
 * generated once and kept in a JSON state file. AndroidId and DeviceUniqueIdentifier both derive
 * from MachineSecret, so they stay stable as long as it does. Kept serialises access to the state
 * file.
 */
#include "services/sdk/DeviceInfoService.h"

#include <sys/utsname.h>

#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/crypto/Crypto.h"
#include "services/device/OsDevice.h"
#include "services/sdk/SdkFiles.h"

namespace tumbla {
namespace {

std::mutex& StateMutex() {
    static std::mutex m;
    return m;
}

// A value kept in device.json under `key`, made by `make` the first time.
std::string Kept(const char* key, std::string (*make)()) {
    // Held from read to write, so two first calls cannot make different values or lose each
    // other's key. The mutex is not recursive: make must not call Kept.
    std::lock_guard lock(StateMutex());
    const std::string path = sdkfiles::DataFile(DeviceInfoService::kStateFile);
    nlohmann::json state = sdkfiles::ReadJsonObject(path).value_or(nlohmann::json::object());
    if (state[key].is_string() && !state[key].get<std::string>().empty()) return state[key].get<std::string>();
    std::string value = make();
    state[key] = value;
    (void)sdkfiles::WriteJsonObject(path, state);
    return value;
}

std::string MakeUuid() {
    return sdkfiles::NewUuidV4();
}

// The machine id, or a generated stand-in kept in the data folder.
std::string MachineSecret() {
    std::string id = OsDevice::MachineId();
    if (!id.empty()) return id;
    return Kept("generatedMachineId", &MakeUuid);
}

std::string Lower(std::string s) {
    return Crypto::AsciiLower(s);
}

}  // namespace

void DeviceInfoService::SetMachineIdPathForTests(std::string path) {
    OsDevice::SetMachineIdPathForTests(std::move(path));
}

std::string DeviceInfoService::AndroidId() {
    return OsDevice::DeviceIdOf(MachineSecret());
}

std::string DeviceInfoService::DeviceUniqueIdentifier() {
    // The prefix makes this differ from a plain hash of the machine id; the upper-case hex is then
    // lowered.
    return Lower(Crypto::Sha1UpperHex("tumbla2/device/" + MachineSecret()));
}

std::string DeviceInfoService::MacAddress() {
    return OsDevice::MacAddress();
}

std::string DeviceInfoService::Model() {
    return OsDevice::Model();
}

std::string DeviceInfoService::OsName() {
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

std::string DeviceInfoService::AdvertisingId() {
    return Kept("advertisingId", &MakeUuid);
}

int DeviceInfoService::GetNetworkState() {
    // Collapses every state other than 1 to 0, so a 2 is reported as 0.
    return OsDevice::NetworkState() == 1 ? 1 : 0;
}

}  // namespace tumbla
