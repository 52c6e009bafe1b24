// The remote game configuration ("gameconfig.json" from the configuration
// host, or the copy kept in the preferences) with its A/B groups.

#include "game/remoteconfig/OnlineGameConfig.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsView(data, size));
    std::string error;
    (void)OnlineGameConfig::Parse(text, &error);
    (void)OnlineGameConfig::Parse(OnlineGameConfig::StoredForm(text), &error);
    return 0;
}
