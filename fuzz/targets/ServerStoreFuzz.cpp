// The local server's save file ("serverConfig") as the local server opens
// it, every property read, the balance it reports built, then saved and
// loaded again. Unframed input is framed first (see PlayerStoreFuzz.cpp).

#include <cstdio>
#include <cstdlib>

#include "engine/base/Paths.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/ConfigSystem.h"
#include "game/state/SaveEnvelope.h"
#include "support/FuzzSupport.h"

#include <google/protobuf/stubs/logging.h>

using namespace tumbla;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    google::protobuf::SetLogHandler(nullptr);  // its complaints about bad input are expected
    return 0;
}

namespace {

void ReadEverything() {
    using S = ShadowServerData;
    (void)S::Token();
    (void)S::Coin();
    (void)S::AmazonCard();
    (void)S::Fruit();
    (void)S::Physical();
    (void)S::CoinPhysical();
    (void)S::PhysicalTime();
    (void)S::GetTokenByVideoCount();
    (void)S::GetTokenNoVideoCount();
    (void)S::LoginDay();
    (void)S::LatestTime();
    (void)S::RouletteTime();
    (void)S::LoginTime();
    (void)S::AmazonCardInScene();
    (void)S::SlotsTime();
    (void)S::EnterNightTime();
    (void)S::RouletteRecordTime();
    (void)S::CoinCap();
    (void)S::AmazonCardCap();
    (void)S::balance();
    // Writes go through the caps, on whatever was loaded.
    S::SetCoin(S::Coin() + 1);
    S::SetAmazonCard(S::AmazonCard() + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::AsView(data, size);
    const std::string file = bytes.substr(0, 4) == "TMBS" ? std::string(bytes) : SaveEnvelope::Frame(bytes);
    // Not ShadowServerData::path(): that opens the store.
    const std::string path = Paths::DataPath() + ShadowServerData::FileName;
    fuzz::ClearDataDir();
    ShadowServerData::ResetForTests();
    fuzz::WriteFile(path, file);
    ConfigSystem::ResetForTests();
    ReadEverything();
    ShadowServerData::SaveNow();
    ConfigSystem::ResetForTests();
    if (!ConfigSystem::DeserializeObject(path) || ConfigSystem::LastLoadStatus(path) != StoreLoadStatus::Loaded) {
        std::fprintf(stderr, "the server store did not load back after a save\n");
        std::abort();
    }
    ShadowServerData::ResetForTests();
    return 0;
}
