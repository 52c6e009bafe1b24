#include "game/presentation/SoundStartup.h"

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSound.h"
#include "game/board/BoardHooks.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/UtilSound.h"
#include "game/state/UserData.h"

namespace tumbla {

SoundManager* SoundStartup::Install(World& world) {
    SoundManager* manager = SoundManager::Instance();
    if (!manager) {
        GameObject& object = world.CreateObject(SoundManager::kObjectName);
        world.DontDestroyOnLoad(object);
        manager = &object.AddComponent<SoundManager>();
    }

    BoardHooks& board = BoardHooks::Current();
    board.playEffect = [](const std::string& path) {
        if (SoundManager* s = SoundManager::Instance()) s->PlaySingleEffect(path);
    };
    board.startBoardMusic = [] { Util::PlayCorrectSound(); };
    board.pauseSound = [](bool paused) {
        SoundManager* s = SoundManager::Instance();
        if (!s) return;
        if (paused) {
            s->PauseMainSenceSound();
        } else {
            s->ResumeOrRestartMainSenceSound(true);
        }
    };

    UiSound::SetPlayer([](const std::string& name) {
        if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(name);
    });

    UserDataHooks hooks = UserData::Hooks();
    hooks.playSound = [](const std::string& path) {
        if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(path);
    };
    UserData::SetHooks(std::move(hooks));

    AutomationDriver::AddDumpProvider("sound", [](World&) {
        SoundManager* s = SoundManager::Instance();
        return s ? s->Dump() : nlohmann::json::object();
    });
    return manager;
}

void SoundStartup::ResetForTests() {
    UiSound::SetPlayer({});
    AutomationDriver::RemoveDumpProvider("sound");
}

}  // namespace tumbla
