// A save file's bytes, framed or not: the frame check and the attribute
// payload decoder. Whatever decodes must encode again to bytes that decode
// to the same store.

#include <cstdlib>

#include "game/state/AttributeCodec.h"
#include "game/state/AttributeFile.h"
#include "game/state/SaveEnvelope.h"
#include "support/FuzzSupport.h"

#include <google/protobuf/stubs/logging.h>

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    google::protobuf::SetLogHandler(nullptr);  // its complaints about bad input are expected
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::AsView(data, size);
    std::string why;
    auto dic = AttributeFile::DecodeFile(bytes, &why);
    if (!dic) {
        // The bare payload too, so the decoder is reached without a checksum to forge.
        dic = AttributeCodec::Decode(bytes);
        if (!dic) return 0;
    }
    const std::string once = AttributeFile::EncodeFile(*dic);
    auto again = AttributeFile::DecodeFile(once, &why);
    if (!again) {
        std::fprintf(stderr, "a store this build wrote does not load: %s\n", why.c_str());
        std::abort();
    }
    // Bytes, not values: a stored NaN is never equal to itself.
    if (AttributeFile::EncodeFile(*again) != once) {
        std::fprintf(stderr, "a store changed on its way through a save file\n");
        std::abort();
    }
    return 0;
}
