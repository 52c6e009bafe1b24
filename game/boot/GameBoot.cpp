/*
 * Builds the game's start-up steps, places them in GameSeams and creates the GameManager that
 * calls them. GameSeams holds the owning pointer, while a weak one here serves Startup(). The
 * order in Start matters, because the GameManager's creation step runs at once and needs the seams
 * filled.
 */
#include "game/boot/GameBoot.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/DataHub.h"
#include "game/core/GameManager.h"
#include "game/foundation/Log.h"
#include "game/net/CashServerHelper.h"
#include "game/remoteconfig/RemoteConfigStartup.h"
#include "game/state/UserData.h"

namespace tumbla {
namespace {

// Being weak, this pointer does not keep the steps alive once GameSeams lets go of them, and
// Startup() then returns nullptr.
std::weak_ptr<GameStartup>& Installed() {
    static std::weak_ptr<GameStartup> installed;
    return installed;
}

// The push binding goes to the game backend; its answer is ignored.
struct CashServerSeam final : ICashServerHelper {
    void BindOneSignal(const std::string& userId) override { CashServerHelper::BindOneSignal(userId, nullptr); }
};

}  // namespace

std::string GameBootDef::BuildVersionName() { return TUMBLA_VERSION_NAME; }
int32_t GameBootDef::BuildVersionCode() { return TUMBLA_VERSION_CODE; }

GameManager* GameBoot::Start(World& world, GameBootDef def) {
    // The registered GameManager marks a running game, so the check comes before any seam is
    // replaced.
    if (DataHub::Contains("GameManager")) {
        Log::E("GameBoot", "the game is already started in this process");
        return nullptr;
    }
    GameStartupDef startupDef;
    startupDef.versionName = std::move(def.versionName);
    startupDef.versionCode = def.versionCode;
    startupDef.silenceLogs = def.silenceLogs;
    startupDef.installCrashReporter = def.installCrashReporter;
    startupDef.setupScreen = std::move(def.setupScreen);
    auto startup = std::make_shared<GameStartup>(world, std::move(startupDef));
    Installed() = startup;
    // The weak pointer is set one line earlier, because this move leaves the local one empty.
    GameSeams::Current().startup = std::move(startup);
    GameSeams::Current().cashServer = std::make_shared<CashServerSeam>();
    RemoteConfigStartup::Install(world);

    GameObject& root = world.CreateObject("GameManager");
    return &root.AddComponent<GameManager>();
}

GameStartup* GameBoot::Startup() {
    return Installed().lock().get();
}

void GameBoot::ResetForTests() {
    GameManager::RestoreLoggingForTests();
    RemoteConfigStartup::ResetForTests();
    GameSeams::ResetForTests();
    Installed().reset();
    DataHub::ResetForTests();
    UserData::ResetForTests();
}

}  // namespace tumbla
