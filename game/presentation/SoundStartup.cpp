/*
 * Connects the game's sound hooks to SoundManager through three small adapters, one each for the
 * board, the widgets and the player state. The adapters hold no pointer: they look the instance up
 * on each call, and a sound request that finds no manager is dropped. SoundStartup::Install
 * creates the manager if needed and then puts the adapters and the dump provider in place, which
 * ResetForTests takes out again.
 */
#include "game/presentation/SoundStartup.h"

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiSound.h"
#include "game/board/BoardDoors.h"
#include "game/foundation/UtilApp.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/UtilSound.h"
#include "game/state/ServerSeams.h"

namespace tumbla {

namespace {

// The board's pins, drops, music and pause go through the manager.
class ManagerBoardSound : public BoardSoundDoor {
public:
    // Board hits take the rate-limited route, so they share one gap across all names and are
    // silent while paused.
    void PlayEffect(const std::string& path) override {
        if (SoundManager* s = SoundManager::Instance()) s->PlaySingleEffect(path);
    }
    void StartBoardMusic() override { Util::PlayCorrectSound(); }
    void PauseSound(bool paused) override {
        SoundManager* s = SoundManager::Instance();
        if (!s) return;
        if (paused) {
            s->PauseMainSenceSound();
        } else {
            s->ResumeOrRestartMainSenceSound(true);
        }
    }
    void Vibrate() override { Util::Vibrate(); }
};

// Clicks and long presses of every widget.
class ManagerUiSound : public UiSound {
public:
    // Not rate-limited, and the names in kPausedEffects still sound while the app is paused.
    void PlayEffect(const std::string& name) override {
        if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(name);
    }
};

// The player state's sounds (the saved-token jar's gain).
class ManagerStateSound : public UserDataSoundDoor {
public:
    void PlaySound(const std::string& path) override {
        if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(path);
    }
};

}  // namespace

SoundManager* SoundStartup::Install(World& world) {
    // A repeated call reuses the existing manager but still installs fresh adapters.
    SoundManager* manager = SoundManager::Instance();
    if (!manager) {
        GameObject& object = world.CreateObject(SoundManager::kObjectName);
        world.DontDestroyOnLoad(object);
        manager = &object.AddComponent<SoundManager>();
    }

    BoardSoundDoor::Install(std::make_unique<ManagerBoardSound>());
    UiSound::Install(std::make_unique<ManagerUiSound>());
    UserDataSoundDoor::Install(std::make_unique<ManagerStateSound>());

    AutomationDriver::AddDumpProvider("sound", [](World&) {
        // Looked up when the dump is taken; without a manager the section is an empty object.
        SoundManager* s = SoundManager::Instance();
        return s ? s->Dump() : nlohmann::json::object();
    });
    return manager;
}

void SoundStartup::ResetForTests() {
    BoardSoundDoor::Reset();
    UiSound::Reset();
    UserDataSoundDoor::Reset();
    AutomationDriver::RemoveDumpProvider("sound");
    // Without this, the next Install would find the old pointer and skip creating a manager in its
    // own world.
    SoundManager::ResetForTests();
}

}  // namespace tumbla
