/*
 * Fills in the device identity of an Account. Both public Refresh forms go through RefreshWith,
 * which asks the IDeviceInfo for the fields still empty and leaves the advertising id to the end,
 * since its answer may come later. The two forms differ in what the id callback holds: a shared
 * pointer to the record, or a bare `this`.
 */
#include "game/state/Account.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>


#include "game/foundation/Log.h"
#include "services/sdk/SdkFiles.h"

namespace tumbla {
namespace {

// A file that cannot be opened leaves the string empty, so a missing interface and an all-zero
// address both give "" and the search goes on.
std::string ReadAddress(const std::filesystem::path& iface) {
    std::ifstream in(iface / "address");
    std::string addr;
    std::getline(in, addr);
    if (addr.empty() || addr == "00:00:00:00:00:00") return "";
    return addr;
}

}  // namespace

std::string Account::NewUuid() {
    return sdkfiles::NewUuidV4();
}

std::string Account::GetMacAddress() {
    namespace fs = std::filesystem;
    std::string result;
    std::error_code ec;
    const fs::path root = "/sys/class/net";
    if (fs::exists(root / "en0", ec)) result = ReadAddress(root / "en0");
    if (result.empty()) {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(root, ec)) names.push_back(entry.path());
        // Directory order is unspecified; sorting makes the choice repeatable, with eth0 tried
        // before wlan0.
        std::sort(names.begin(), names.end());
        for (const auto& p : names) {
            result = ReadAddress(p);
            if (!result.empty()) break;
        }
    }
    Log::I("DeviceInfo", "mac address: {0}", result);
    return result;
}

void Account::Refresh(const std::shared_ptr<Account>& self, IDeviceInfo& device,
                      std::function<void()> onFinish) {
    self->RefreshWith(
        device, [self](std::string id) { self->idfa = std::move(id); }, std::move(onFinish));
}

void Account::Refresh(IDeviceInfo& device, std::function<void()> onFinish) {
    RefreshWith(
        device, [this](std::string id) { idfa = std::move(id); }, std::move(onFinish));
}

void Account::RefreshWith(IDeviceInfo& device, std::function<void(std::string)> storeIdfa,
                          std::function<void()> onFinish) {
    if (udid.empty()) udid = NewUuid();
    if (mac.empty()) {
        mac = device.MacAddress();
        Log::I("DeviceInfo", "android mac = {0}", mac);
        if (mac.empty()) mac = GetMacAddress();
    }
    // An empty answer leaves its field empty, so the next Refresh asks again.
    if (imei.empty()) imei = device.Imei();
    if (android_id.empty()) android_id = device.AndroidId();
    if (model.empty()) model = device.Model();
    if (af_id.empty()) af_id = device.AttributionId();

    if (!idfa.empty()) {
        if (onFinish) onFinish();
        return;
    }
    // The completion may come in a later frame.
    auto finish = std::make_shared<std::function<void()>>(std::move(onFinish));
    const bool started =
        device.RequestAdvertisingId([storeIdfa = std::move(storeIdfa), finish](std::string id) {
            storeIdfa(std::move(id));
            if (*finish) (*finish)();
        });
    // A request that did not start never calls back, so the completion runs here instead; the two
    // paths exclude each other.
    if (!started && *finish) (*finish)();
}

}  // namespace tumbla
