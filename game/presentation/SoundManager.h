#pragma once
// Every sound of the game, addressed by resource name ("sounds/getscore"):
// the looping background music, one-shot effects, rate-limited single
// effects for very frequent hits (pins, collectors), and named looping
// effects that stop by themselves after a duration. Keeps the two stored
// volumes (music, effects) and silences everything while the app is paused.
// Lives on an object that survives scene loads; one instance. Main thread.
//
// Volumes are applied per source (the mixer's bus volumes stay at 1):
//  - music: the music source plays at BGM_Vol;
//  - one-shots and single effects: at `vol`, or Effect_Vol for -1;
//  - looping effects: each dedicated source starts at 1 and follows
//    min(Effect_Vol, Env_Vol) once the effect volume is set.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace tumbla {

class SoundManager : public Component {
public:
    static constexpr const char* kObjectName = "SoundManager";
    // Game seconds that must pass between two single effects (all names).
    static constexpr double kSingleEffectGap = 0.06;
    // A looping effect with this duration never stops by itself.
    static constexpr float kForever = std::numeric_limits<float>::max();
    // The effects that still play while the app is paused.
    static constexpr const char* kPausedEffects[] = {"sounds/beat", "sounds/uiopen", "sounds/uiclose"};
    // Prefix of the stop timers of looping effects.
    static constexpr const char* kLoopTimerPrefix = "delayDestory";

    // The one instance (nullptr when none exists).
    static SoundManager* Instance();
    // Forgets the instance (tests: a World torn down runs no OnDestroy).
    static void ResetForTests();
    // Preference keys of the stored volumes.
    static std::string BackSoundKey();
    static std::string SoundEffectKey();

    // The clip for `name` from the cache or the resources (nothing when missing).
    AudioClipPtr LoadAudioClip(const std::string& name);

    // Plays `name` as the looping music from its beginning; loads it first
    // when the music source holds no clip or `name` does not contain the
    // current clip's name. `interrupt` is accepted and not used.
    void PlayBacksound(const std::string& name, bool interrupt = false);
    void StopNightBacksound();
    // A one-shot effect; vol -1 means the effect volume. nullptr name plays
    // the beat; "" plays nothing.
    void PlayEffect(const char* name, float vol = -1.0f, bool skipCheck = false);
    void PlayEffect(const std::string& name, float vol = -1.0f, bool skipCheck = false) {
        PlayEffect(name.c_str(), vol, skipCheck);
    }
    // Loops `name` on its own source; stops after `duration` game seconds
    // (kForever: never). A second call restarts the sound and the timer.
    void PlayLoopEffect(const std::string& name, float duration, float vol = -1.0f, bool skipCheck = false);
    // A one-shot effect at the effect volume, dropped within
    // kSingleEffectGap of the previous single effect of any name.
    void PlaySingleEffect(const char* name);
    void PlaySingleEffect(const std::string& name) { PlaySingleEffect(name.c_str()); }

    // Values outside 0-1 are ignored.
    void SetBGMVol(float v);
    void SetEffectVol(float v);
    float GetBGMSoundVol() const { return BGM_Vol; }
    float GetSoundEffectVol() const { return Effect_Vol; }

    // App to the background / back in the foreground.
    void PauseMainSenceSound();
    void ResumeOrRestartMainSenceSound(bool isResume = true);

    // ---- state for tests and the dump ----
    bool IsPaused() const { return playIsLimited; }
    bool MusicPlaying() const { return m_BackAudio.IsPlaying(); }
    std::string MusicName() const;
    // Looping effects whose sources are playing.
    std::vector<std::string> ActiveLoops() const;
    // The source of a looping effect (nullptr before its first use).
    const AudioSource* LoopSource(const std::string& name) const;
    const AudioSource& NightSource() const { return m_SceneBackAudio; }
    // Effects started since creation (one-shot and single).
    int EffectsStarted() const { return effectsStarted; }
    nlohmann::json Dump() const;

    void Awake() override;
    void OnDestroy() override;
    // A world torn down at exit runs no OnDestroy: the instance is let go here too.
    ~SoundManager() override;

private:
    void SaveVolumes() const;
    void PlayOnce(const AudioClipPtr& clip, float vol);

    MusicSource m_BackAudio;
    MusicSource m_SceneBackAudio;
    std::map<std::string, std::unique_ptr<AudioSource>> m_EnvAudio;
    // Positional sources: the one-shot emitter at the manager's position.
    std::vector<std::unique_ptr<AudioSource>> m_Sources;
    float BGM_Vol = 1.0f;
    float Effect_Vol = 0.6f;
    float ThreeD_Vol = 0.6f;
    float Env_Vol = 1.0f;
    std::map<std::string, AudioClipPtr> sounds;
    double time = -1.0;  // game time of the last single effect; < 0 before the first
    bool playIsLimited = false;
    int effectsStarted = 0;
};

}  // namespace tumbla
