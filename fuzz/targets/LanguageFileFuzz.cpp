// A language table as the game loads it from its packaged file. Every key
// of a table that reads is fetched (escapes expanded); a failed read must
// leave the table empty.

#include <cstdio>
#include <cstdlib>

#include "game/presentation/LocalizationManager.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LocalizationManager& lang = LocalizationManager::Instance();
    std::string error;
    const bool ok = lang.Read(fuzz::AsView(data, size), &error);
    if (!ok && !lang.StringDict().empty()) {
        std::fprintf(stderr, "a table that failed to read kept %zu texts\n", lang.StringDict().size());
        std::abort();
    }
    size_t expanded = 0;
    for (const auto& [key, raw] : lang.StringDict()) expanded += lang.Get(key).size();
    (void)expanded;
    (void)lang.Get(-1);
    LocalizationManager::ResetForTests();
    return 0;
}
