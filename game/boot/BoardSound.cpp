#include "game/boot/BoardSound.h"

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"

namespace tumbla {
namespace {
BoardSound* instance = nullptr;
}  // namespace

BoardSound* BoardSound::Instance() { return instance; }

void BoardSound::Awake() { instance = this; }

void BoardSound::OnDestroy() {
    effects.Stop();
    music.Stop();
    if (instance == this) instance = nullptr;
}

void BoardSound::PlaySingleEffect(const std::string& name) {
    if (paused || name.empty()) return;
    const double now = Time::GameTime();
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
