// The player's save file as the game opens it: loaded from disk (with its
// recovery rules), handed to UserData, and every property and record read
// the way the game reads them, the board snapshot included; then saved and
// loaded again.
//
// Input that does not start with the frame's magic is framed here first, so
// the fuzzer reaches the payload without forging a checksum (the frame
// itself is the save_envelope target's).

#include <cstdio>
#include <cstdlib>

#include "game/board/SceneData.h"
#include "game/state/ConfigSystem.h"
#include "game/state/SaveEnvelope.h"
#include "game/state/UserData.h"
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
    (void)UserData::Token();
    (void)UserData::Coin();
    (void)UserData::AmazonCard();
    (void)UserData::Fruit();
    (void)UserData::FruitCollectTypeCount();
    (void)UserData::Physical();
    (void)UserData::PhysicalCount();
    (void)UserData::PhysicalTime();
    (void)UserData::PhysicalCountTime();
    (void)UserData::CoinPhysical();
    (void)UserData::TokenMulQueue();
    (void)UserData::CoinMulQueue();
    (void)UserData::GetNextTokenMul();
    (void)UserData::GetNextCoinMul();
    (void)UserData::SlotsNum();
    (void)UserData::RouletteNum();
    (void)UserData::SavedCoinNum();
    (void)UserData::WallFreeCount();
    (void)UserData::WallFreeCheckTime();
    (void)UserData::ShakeFreeCount();
    (void)UserData::NoBaffleFreeCount();
    (void)UserData::GetTokenByVideoCount();
    (void)UserData::GetTokenByVideoTime();
    (void)UserData::GetTokenNoVideoCount();
    (void)UserData::GetTokenNoVideoTime();
    (void)UserData::VibrateFlag();
    (void)UserData::CurGuideID();
    (void)UserData::BuyPhysical();
    (void)UserData::TokenID();
    (void)UserData::TokenBuy();
    (void)UserData::TriggerId();
    (void)UserData::TriggerDetailId();
    (void)UserData::AccountInfo();
    (void)UserData::CounterInfo();
    (void)UserData::TimeInfo();
    (void)UserData::VersionInfo();
    (void)UserData::LuckyEnergyData();
    (void)UserData::CashRules();
    (void)SceneData::Load();
    // The writes the board makes on every pass, on whatever was loaded.
    UserData::AddFruit(0);
    UserData::AddCoin(0.01f);
    UserData::AddToken(1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes = fuzz::AsView(data, size);
    const std::string file = bytes.substr(0, 4) == "TMBS" ? std::string(bytes) : SaveEnvelope::Frame(bytes);
    fuzz::ClearDataDir();
    fuzz::WriteFile(ConfigSystem::url(), file);
    ConfigSystem::ResetForTests();
    UserData::ResetForTests();
    UserData::SetConfig(ConfigSystem::DeserializeObject());
    ReadEverything();
    if (const IoResult saved = UserData::SaveNow(); !saved) {
        std::fprintf(stderr, "the player's store did not save\n");
        std::abort();
    }
    ConfigSystem::ResetForTests();
    if (!ConfigSystem::DeserializeObject() || ConfigSystem::LastLoadStatus(ConfigSystem::url()) != StoreLoadStatus::Loaded) {
        std::fprintf(stderr, "the player's store did not load back after a save\n");
        std::abort();
    }
    return 0;
}
