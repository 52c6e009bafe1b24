// Push reminder texts (a country's "push.json" from the configuration host,
// or the copy kept in the preferences). A text that reads is kept in its
// stored form and must read again from it.

#include <cstdio>
#include <cstdlib>

#include "game/remoteconfig/LocalPushController.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsView(data, size));
    const auto items = LocalPushController::Parse(text);
    if (!items) return 0;
    if (!items->IsEmpty()) {
        (void)items->GetRandomTokenPush();
        (void)items->GetRandomRewardPush();
    }
    const std::string stored = LocalPushController::StoredForm(text);
    if (!LocalPushController::Parse(stored)) {
        std::fprintf(stderr, "push texts did not read back from their stored form\n");
        std::abort();
    }
    return 0;
}
