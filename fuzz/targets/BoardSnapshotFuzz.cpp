// The board snapshot record kept in the player's store. Whatever decodes
// must survive an encode/decode round unchanged.

#include <cstdio>
#include <cstdlib>

#include "game/board/SceneData.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(fuzz::AsView(data, size));
    SceneData scene;
    if (!SceneData::Decode(bytes, scene)) return 0;
    const std::string once = SceneData::Encode(scene);
    SceneData again;
    if (!SceneData::Decode(once, again) || SceneData::Encode(again) != once) {
        std::fprintf(stderr, "a board snapshot this build wrote does not read back the same\n");
        std::abort();
    }
    return 0;
}
