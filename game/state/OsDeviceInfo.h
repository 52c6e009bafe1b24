#pragma once
// The device identity Account::Refresh records, read from the operating
// system through the device-information service: a hash of the machine id
// for android_id, the first non-loopback interface's hardware address for
// mac, "" for imei (no phone), the product name for model, the attribution
// service's id for af_id. Account.os keeps "Android": the backends read it
// as the platform family, not as the OS release. The advertising id is read on a
// worker thread and handed back through `post` (the engine's main-thread
// queue), so its completion runs on the main thread in a later frame.

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/state/Account.h"
#include "services/sdk/MainThreadPost.h"

namespace tumbla {

class OsDeviceInfo final : public IDeviceInfo {
public:
    // `attributionId` answers the attribution service's device id ("" when
    // it has none); empty: always "".
    OsDeviceInfo(MainThreadPost post, std::function<std::string()> attributionId);
    // Joins the advertising-id workers still running.
    ~OsDeviceInfo() override;
    OsDeviceInfo(const OsDeviceInfo&) = delete;
    OsDeviceInfo& operator=(const OsDeviceInfo&) = delete;

    std::string MacAddress() override;
    std::string Imei() override;
    std::string AndroidId() override;
    // The machine's product name, else the machine type.
    std::string Model() override;
    std::string AttributionId() override;
    // False when there is no way back to the main thread.
    bool RequestAdvertisingId(std::function<void(std::string)> done) override;

private:
    MainThreadPost post;
    std::function<std::string()> attributionId;
    std::mutex mutex;
    std::vector<std::thread> workers;  // guarded by mutex
};

}  // namespace tumbla
