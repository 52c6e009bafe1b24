#include "services/sdk/SocialLogin.h"

#include "services/sdk/SdkFiles.h"

namespace tumbla {

void SocialStandIn::Init(std::function<void()> onInitComplete) {
    if (!initialized) {
        initialized = true;
        (void)sdkfiles::AppendJsonLine(sdkfiles::DataFile(kEventsFile),
                                       {{"time", sdkfiles::UnixMillis()}, {"event", "init"}});
    }
    if (onInitComplete) onInitComplete();
}

void SocialStandIn::ActivateApp() {
    ++activations;
    (void)sdkfiles::AppendJsonLine(sdkfiles::DataFile(kEventsFile),
                                   {{"time", sdkfiles::UnixMillis()}, {"event", "activate_app"}});
}

}  // namespace tumbla
