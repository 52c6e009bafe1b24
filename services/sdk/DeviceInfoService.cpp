#include "services/sdk/DeviceInfoService.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/crypto/Crypto.h"
#include "services/sdk/SdkFiles.h"

namespace tumbla {
namespace {

std::mutex& StateMutex() {
    static std::mutex m;
    return m;
}

std::string& MachineIdPath() {
    static std::string path = "/etc/machine-id";
    return path;
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

// A value kept in device.json under `key`, made by `make` the first time.
std::string Kept(const char* key, std::string (*make)()) {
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
    std::string id = FirstLine(MachineIdPath());
    if (!id.empty()) return id;
    return Kept("generatedMachineId", &MakeUuid);
}

std::string Lower(std::string s) {
    return Crypto::AsciiLower(s);
}

}  // namespace

void DeviceInfoService::SetMachineIdPathForTests(std::string path) {
    MachineIdPath() = std::move(path);
}

std::string DeviceInfoService::AndroidId() {
    return Lower(Crypto::Sha1UpperHex("tumbla2/android_id/" + MachineSecret())).substr(0, 16);
}

std::string DeviceInfoService::DeviceUniqueIdentifier() {
    return Lower(Crypto::Sha1UpperHex("tumbla2/device/" + MachineSecret()));
}

std::string DeviceInfoService::MacAddress() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return "";
    std::string result;
    for (ifaddrs* it = list; it && result.empty(); it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_PACKET || (it->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(it->ifa_addr);
        if (ll->sll_halen != 6) continue;
        bool zero = true;
        for (int i = 0; i < 6; ++i) zero = zero && ll->sll_addr[i] == 0;
        if (zero) continue;
        char text[18];
        std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", ll->sll_addr[0], ll->sll_addr[1],
                      ll->sll_addr[2], ll->sll_addr[3], ll->sll_addr[4], ll->sll_addr[5]);
        result = text;
    }
    freeifaddrs(list);
    return result;
}

std::string DeviceInfoService::Model() {
    std::string product = FirstLine("/sys/class/dmi/id/product_name");
    if (!product.empty()) return product;
    utsname u{};
    if (uname(&u) != 0) return "Linux";
    return std::string("Linux ") + u.machine;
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
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int up = 0;
    for (ifaddrs* it = list; it && !up; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        up = 1;
    }
    freeifaddrs(list);
    return up;
}

}  // namespace tumbla
