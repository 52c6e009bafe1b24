// The "Date" header of the network-time pages (and any other date text the
// game reads), as DateTime reads it. A date that reads must write in the
// invariant form and read back to the same second.

#include <cstdio>
#include <cstdlib>

#include "engine/base/DateTime.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed = DateTime::TryParse(fuzz::AsView(data, size));
    if (!parsed) return 0;
    std::string text;
    if (!parsed->TryToString("yyyy-MM-dd HH:mm:ss", text)) return 0;
    const auto again = DateTime::TryParse(text);
    if (!again || again->Ticks() / TimeSpan::TicksPerSecond != parsed->Ticks() / TimeSpan::TicksPerSecond) {
        std::fprintf(stderr, "a date did not read back from its own text: %s\n", text.c_str());
        std::abort();
    }
    return 0;
}
