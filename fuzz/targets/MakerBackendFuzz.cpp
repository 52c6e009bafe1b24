// The maker backend stand-in: its form routes (login, worth reports, tags,
// feedback, verification codes and cash applications), fed form text
// (see support/DevServerHarness.h for the input's layout).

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
    const std::string raw = fuzz::MakerRequest(fuzz::AsView(data, size));
    if (!raw.empty()) (void)backends->Feed(raw);
    return 0;
}
