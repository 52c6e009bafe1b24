// The offerwall configuration ("offerwall.json" from the configuration host,
// or the copy kept in the preferences), also in its stored form.

#include "game/ads/OfferwallManager.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsView(data, size));
    std::string error;
    (void)OfferwallManager::Parse(text, &error);
    (void)OfferwallManager::Parse(OfferwallManager::StoredForm(text), &error);
    return 0;
}
