#pragma once
// The app-services dependency check. The stand-in always answers Available,
// at once, on the calling thread.

#include <functional>
#include <string_view>

namespace tumbla {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavilableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

std::string_view DependencyStatusName(DependencyStatus status);

class IAppServices {
public:
    virtual ~IAppServices() = default;
    // `done` may run on another thread with a real SDK.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
};

class AppServicesStandIn final : public IAppServices {
public:
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override {
        if (done) done(DependencyStatus::Available);
    }
};

}  // namespace tumbla
