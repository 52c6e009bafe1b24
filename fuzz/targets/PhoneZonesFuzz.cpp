// The phone-zone list (the configuration host's "phonezone.json", or the
// copy kept in the preferences), as the account screens read it.

#include "game/account/PhoneZoneConfig.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto list = PhoneZoneConfig::Parse(std::string(fuzz::AsView(data, size)), &error);
    if (!list) return 0;
    for (const PhoneZoneItem& item : list->zones) (void)list->GetZoneOfCountry(item.region_code);
    (void)list->GetZoneOfCountry("");
    (void)list->GetZoneOfCountry("JP");
    return 0;
}
