/*
 * Plays the board's effects and music through one BoardSound component at a time. Awake makes the
 * component the current instance and installs a door that forwards the board's calls to it;
 * OnDestroy takes both back. Effects share one time gap, and the paused flag governs effects and
 * music alike.
 */
#include "game/boot/BoardSound.h"

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "game/board/BoardDoors.h"
#include "game/core/GameSound.h"
#include "game/core/GlobalData.h"

namespace tumbla {
namespace {
BoardSound* instance = nullptr;

// The board's sound door while this interim player is the game's sound.
class BoardSoundOwnDoor : public BoardSoundDoor {
public:
    void PlayEffect(const std::string& path) override {
        if (instance) instance->PlaySingleEffect(path);
    }
    void StartBoardMusic() override {
        if (!instance) return;
        // The balloon flag wins over the night flag: with both set, the balloon music plays.
        instance->PlayMusic(GlobalData::balloonFlag ? GameSound::BALLOON
                            : GlobalData::nightFlag ? GameSound::ENTERNIGHT
                                                    : GameSound::BGM);
    }
    void PauseSound(bool paused) override {
        if (instance) instance->SetPaused(paused);
    }
};
}  // namespace

BoardSound* BoardSound::Instance() { return instance; }

void BoardSound::Awake() {
    instance = this;
    BoardSoundDoor::Install(std::make_unique<BoardSoundOwnDoor>());
}

void BoardSound::OnDestroy() {
    effects.Stop();
    music.Stop();
    // A newer instance may have taken over in Awake; its pointer and door must then stay.
    if (instance != this) return;
    instance = nullptr;
    // Only our own door: a sound manager installed since then keeps its.
    if (dynamic_cast<BoardSoundOwnDoor*>(BoardSoundDoor::Installed())) BoardSoundDoor::Reset();
}

void BoardSound::PlaySingleEffect(const std::string& name) {
    if (paused || name.empty()) return;
    const double now = Time::GameTime();
    // After an effect at 10.00, one at 10.05 is dropped and one at 10.07 plays. The negative start
    // value lets the first effect through.
    if (lastSingle >= 0.0 && now - lastSingle < kSingleEffectGap) return;
    lastSingle = now;
    if (AudioClipPtr clip = Audio::LoadClip(name)) {
        effects.PlayOneShot(clip);
        ++effectsStarted;
    }
}

void BoardSound::PlayMusic(const std::string& name) {
    AudioClipPtr clip = Audio::LoadClip(name);
    if (!clip) return;
    music.SetClip(std::move(clip));
    music.Play();
    // Started and then paused, so that UnPause can resume the new music.
    if (paused) music.Pause();
}

void BoardSound::SetPaused(bool isPaused) {
    paused = isPaused;
    if (paused) {
        music.Pause();
        effects.Stop();
    } else {
        music.UnPause();
    }
}

}  // namespace tumbla
