/*
 * Forwards identity queries to DeviceInfoService and to an attribution callback that may be empty.
 * The advertising id takes a longer path: a worker thread reads it and posts the completion, and
 * the destructor waits for those workers.
 */
#include "game/state/OsDeviceInfo.h"

#include <utility>

#include "services/sdk/DeviceInfoService.h"

namespace tumbla {

OsDeviceInfo::OsDeviceInfo(MainThreadPost post, std::function<std::string()> attributionId)
    : post(std::move(post)), attributionId(std::move(attributionId)) {}

OsDeviceInfo::~OsDeviceInfo() {
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex);
        // The handles move out under the lock and are joined after its release, so the mutex is
        // not held during a slow lookup.
        running.swap(workers);
    }
    for (std::thread& t : running) t.join();
}

std::string OsDeviceInfo::MacAddress() { return DeviceInfoService::MacAddress(); }
std::string OsDeviceInfo::Imei() { return DeviceInfoService::Imei(); }
std::string OsDeviceInfo::AndroidId() { return DeviceInfoService::AndroidId(); }

std::string OsDeviceInfo::Model() { return DeviceInfoService::Model(); }
std::string OsDeviceInfo::AttributionId() { return attributionId ? attributionId() : std::string(); }

bool OsDeviceInfo::RequestAdvertisingId(std::function<void(std::string)> done) {
    if (!post || !done) return false;
    std::lock_guard lock(mutex);
    // The post outlives nothing here: `post` and `done` are copied into the worker.
    workers.emplace_back([post = post, done = std::move(done)]() mutable {
        std::string id = DeviceInfoService::AdvertisingId();
        post([done = std::move(done), id = std::move(id)]() mutable { done(std::move(id)); });
    });
    return true;
}

}  // namespace tumbla
