#pragma once
// The account record's device source (IDeviceInfo) over the device bridge
// and the attribution id source of TarnAnalytics. There is no advertising
// id on a desktop: RequestAdvertisingId starts nothing.

#include "game/state/Account.h"

namespace tumbla {

class NativeDeviceInfo final : public IDeviceInfo {
public:
    std::string MacAddress() override;
    std::string Imei() override;
    std::string AndroidId() override;
    std::string Model() override;
    std::string AttributionId() override;
    bool RequestAdvertisingId(std::function<void(std::string)> done) override;
};

}  // namespace tumbla
