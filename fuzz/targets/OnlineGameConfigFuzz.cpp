// The online game configuration's scripted bonus-game results, as the local
// server reads them.

#include "game/localserver/OnlineGameConfigSource.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsView(data, size));
    (void)ShadowServer::BuiltInOnlineGameConfig::Parse(text);
    ShadowServer::OnlineGameConfigSource::SetSource(std::make_shared<ShadowServer::BuiltInOnlineGameConfig>(text));
    // The indices are fixed and not taken from the input: 3 lists by 5 positions, so 15 lookups
    // per run, however few results the text holds.
    for (size_t list = 0; list < 3; ++list) {
        for (size_t index = 0; index < 5; ++index) (void)ShadowServer::OnlineGameConfigSource::ScriptedResult(list, index);
    }
    // The source is static state and would otherwise carry over into the next input.
    ShadowServer::OnlineGameConfigSource::ResetForTests();
    return 0;
}
