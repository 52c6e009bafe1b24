// The remote game backend stand-in: a signed request's form, timestamp,
// authorization, signature, decryption and JSON payload, then the route's
// own handling (see support/DevServerHarness.h for the input's layout).

#include "support/DevServerHarness.h"

using namespace tumbla;

namespace {
fuzz::StandInBackends* backends = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    backends = new fuzz::StandInBackends();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static unsigned runs = 0;
    // The handlers store what they are sent: start over now and then so the
    // database stays small.
    if (++runs % 4096 == 0) backends->NewDatabase();
    const std::string raw = fuzz::RemoteRequest(backends->Context(), fuzz::AsView(data, size));
    if (!raw.empty()) (void)backends->Feed(raw);
    return 0;
}
