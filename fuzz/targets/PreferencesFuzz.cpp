// The preferences database file as the game reads it back at start-up: the
// store opened over whatever bytes the file holds (a damaged one is moved
// aside), the keys the game reads fetched as every kind, then a write that
// must be readable at once.

#include <cstdio>
#include <cstdlib>

#include "engine/prefs/Preferences.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::DataDir() + "prefs.sqlite3";
    fuzz::ClearDataDir();
    fuzz::WriteFile(path, fuzz::AsView(data, size));
    auto prefs = Preferences::Open(path);
    // The keys the game reads, and one the seeds store as each kind.
    for (const char* key : {"isFirstSetup", "CashServerURL", "EquipmentCode", "int", "float", "string", ""}) {
        (void)prefs->HasKey(key);
        (void)prefs->GetInt(key, 7);
        (void)prefs->GetFloat(key, 7.0f);
        (void)prefs->GetString(key, "seven");
    }
    if (prefs->SetString("EquipmentCode", "fuzz-device") && prefs->GetString("EquipmentCode") != "fuzz-device") {
        std::fprintf(stderr, "a stored preference did not read back\n");
        std::abort();
    }
    (void)prefs->DeleteKey("isFirstSetup");
    return 0;
}
