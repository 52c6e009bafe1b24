/*
 * Turns sound names into clips and plays them through three kinds of source: two music sources,
 * one shared emitter for one-shots and a dedicated source per looping name. Awake has to run
 * before any one-shot, since it creates the emitter that PlayOnce takes from the front of
 * m_Sources. Effect requests pass volume, pause and name checks and then fetch their clip through
 * LoadAudioClip's cache; a request that fails a check is dropped, not queued. playIsLimited is the
 * shared pause switch, set by the pause and resume methods and read by the play methods.
 */
#include "game/presentation/SoundManager.h"

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/core/AppConst.h"
#include "game/core/DataHub.h"
#include "game/core/GameSound.h"
#include "game/core/TimerManager.h"

namespace tumbla {
namespace {

SoundManager* instance = nullptr;

constexpr const char* kBacksoundTimer = "PlayBacksound";

// NaN fails both comparisons, so it counts as out of range like any other bad value.
bool InRange(float v) { return v >= 0.0f && v <= 1.0f; }

// Compares the text and not the pointers, because a caller's string can hold the same name at
// another address. The match is exact and case-sensitive.
bool PlaysWhilePaused(const char* name) {
    return std::any_of(std::begin(SoundManager::kPausedEffects), std::end(SoundManager::kPausedEffects),
                       [name](const char* allowed) { return std::strcmp(allowed, name) == 0; });
}

}  // namespace

SoundManager* SoundManager::Instance() { return instance; }
void SoundManager::ResetForTests() { instance = nullptr; }

std::string SoundManager::BackSoundKey() { return std::string(AppConst::AppName) + "BackSound"; }
std::string SoundManager::SoundEffectKey() { return std::string(AppConst::AppName) + "SoundEffect"; }

void SoundManager::Awake() {
    instance = this;
    DataHub::Register<SoundManager>(this);
    m_Sources.push_back(std::make_unique<AudioSource>(AudioBus::Effects));
    BGM_Vol = PlayerPrefs::GetFloat(BackSoundKey(), 1.0f);
    Effect_Vol = PlayerPrefs::GetFloat(SoundEffectKey(), 1.0f);
    // A bad stored value falls back to full volume instead of the nearest limit: 1.7 and -0.2 both
    // become 1.
    if (!InRange(BGM_Vol)) BGM_Vol = 1.0f;
    if (!InRange(Effect_Vol)) Effect_Vol = 1.0f;
    m_BackAudio.SetVolume(BGM_Vol);
    m_SceneBackAudio.SetVolume(BGM_Vol);
}

void SoundManager::OnDestroy() {
    SaveVolumes();
    for (auto& [name, source] : m_EnvAudio) {
        // The timer's callback holds a raw pointer to this source, so it has to be cancelled
        // before the source goes away.
        TimerManager::Stop(kLoopTimerPrefix + name);
        source->Stop();
    }
    for (auto& source : m_Sources) source->Stop();
    m_BackAudio.Stop();
    m_SceneBackAudio.Stop();
    // A newer manager may have registered itself since; only the registered one may clear the
    // pointer.
    if (instance == this) instance = nullptr;
}

SoundManager::~SoundManager() {
    if (instance == this) instance = nullptr;
}

void SoundManager::SaveVolumes() const {
    PlayerPrefs::SetFloat(BackSoundKey(), BGM_Vol);
    PlayerPrefs::SetFloat(SoundEffectKey(), Effect_Vol);
}

AudioClipPtr SoundManager::LoadAudioClip(const std::string& name) {
    // Only successful loads are cached, so a missing name goes back to Audio::LoadClip on every
    // request.
    if (auto it = sounds.find(name); it != sounds.end()) return it->second;
    AudioClipPtr clip = Audio::LoadClip(name);
    if (clip) sounds[name] = clip;
    return clip;
}

void SoundManager::PlayBacksound(const std::string& name, bool /*interrupt*/) {
    const AudioClipPtr& current = m_BackAudio.Clip();
    // Containment instead of equality means a clip named "main" already satisfies the request
    // "sounds/main": the clip stays and is only restarted.
    if (!current || name.find(current->name) == std::string::npos) {
        m_BackAudio.SetVolume(BGM_Vol);
        AudioClipPtr clip = LoadAudioClip(name);
        // A failed load returns before the clip is touched, so music that was already playing
        // carries on.
        if (!clip) return;
        m_BackAudio.SetLoop(true);
        m_BackAudio.SetClip(std::move(clip));
    }
    m_BackAudio.Play();
    // Resumed with the app; while paused it stays silent.
    if (playIsLimited) m_BackAudio.Pause();
}

void SoundManager::StopNightBacksound() { m_SceneBackAudio.Stop(); }

void SoundManager::PlayOnce(const AudioClipPtr& clip, float vol) {
    m_Sources.front()->PlayOneShot(clip, vol);
    ++effectsStarted;
}

void SoundManager::PlayEffect(const char* name, float vol, bool skipCheck) {
    // A muted effect volume wins over an explicit vol, which is why this check comes first.
    if (Effect_Vol == 0.0f) return;
    if (!name) name = GameSound::BEAT;
    if (*name == '\0') return;
    if (playIsLimited && !skipCheck && !PlaysWhilePaused(name)) return;
    AudioClipPtr clip = LoadAudioClip(name);
    if (!clip) return;
    // Only exactly -1 selects the stored volume. An explicit vol is clamped but not scaled by
    // Effect_Vol: 0.8 plays at 0.8 even when Effect_Vol is 0.3, and 1.4 plays at 1.
    PlayOnce(clip, vol == -1.0f ? Effect_Vol : std::clamp(vol, 0.0f, 1.0f));
}

void SoundManager::PlaySingleEffect(const char* name) {
    if (playIsLimited || Effect_Vol == 0.0f) return;
    if (!name) name = GameSound::BEAT;
    if (*name == '\0') return;
    const double now = Time::GameTime();
    // With the last effect at 10.00, a request at 10.05 is dropped and leaves the time alone, so
    // one at 10.07 plays.
    if (time >= 0.0 && now - time < kSingleEffectGap) return;
    // Taken before the clip is loaded, so a name without a clip uses up the gap too.
    time = now;
    if (AudioClipPtr clip = LoadAudioClip(name)) PlayOnce(clip, Effect_Vol);
}

void SoundManager::PlayLoopEffect(const std::string& name, float duration, float /*vol*/, bool skipCheck) {
    if (Effect_Vol == 0.0f || name.empty()) return;
    // A loop started while the app is in the background would play there.
    if (playIsLimited && !skipCheck) return;
    // Entries are not erased while the manager lives; later calls reuse the source, and the
    // pointer captured by the timer below stays valid.
    std::unique_ptr<AudioSource>& source = m_EnvAudio[name];
    if (!source) source = std::make_unique<AudioSource>(AudioBus::Effects);
    AudioClipPtr clip = LoadAudioClip(name);
    if (!clip) return;
    source->SetClip(std::move(clip));
    source->SetLoop(true);
    source->Play();
    const std::string timer = kLoopTimerPrefix + name;
    if (duration == kForever) {
        // An earlier timed call for this name may have left a timer running, which would cut off
        // the endless loop.
        TimerManager::Stop(timer);
        return;
    }
    AudioSource* playing = source.get();
    TimerManager::Start(timer, [playing] { playing->Stop(); }, 0.0f, duration, 1);
}

void SoundManager::SetBGMVol(float v) {
    if (!InRange(v)) return;
    BGM_Vol = v;
    m_BackAudio.SetVolume(v);
    m_SceneBackAudio.SetVolume(v);
    SaveVolumes();
}

void SoundManager::SetEffectVol(float v) {
    if (!InRange(v)) return;
    Effect_Vol = v;
    SaveVolumes();
    for (auto& [name, source] : m_EnvAudio) source->SetVolume(std::min(v, Env_Vol));
    // At zero, one-shots in flight are cut. Loops only drop to volume 0 and keep running, so
    // raising the volume makes them audible again.
    if (v == 0.0f)
        for (auto& source : m_Sources) source->Stop();
}

void SoundManager::PauseMainSenceSound() {
    playIsLimited = true;
    for (auto& [name, source] : m_EnvAudio) source->Pause();
    m_BackAudio.Pause();
    TimerManager::PauseOrResume(kBacksoundTimer, true);
    // One-shots are stopped outright, unlike loops and music, and do not come back on resume.
    for (auto& source : m_Sources) {
        source->Stop();
        source->SetLoop(false);
    }
}

void SoundManager::ResumeOrRestartMainSenceSound(bool /*isResume*/) {
    // The game only resumes; restarting is not offered.
    m_SceneBackAudio.Pause();
    playIsLimited = false;
    for (auto& [name, source] : m_EnvAudio) source->UnPause();
    m_BackAudio.UnPause();
    TimerManager::PauseOrResume(kBacksoundTimer, false);
}

std::string SoundManager::MusicName() const {
    return m_BackAudio.Clip() ? m_BackAudio.Clip()->name : std::string();
}

std::vector<std::string> SoundManager::ActiveLoops() const {
    std::vector<std::string> names;
    // Finished loops keep their map entry, so the source itself has to be asked. Names come out in
    // the map's sorted order.
    for (const auto& [name, source] : m_EnvAudio)
        if (source->IsPlaying()) names.push_back(name);
    return names;
}

const AudioSource* SoundManager::LoopSource(const std::string& name) const {
    auto it = m_EnvAudio.find(name);
    return it == m_EnvAudio.end() ? nullptr : it->second.get();
}

nlohmann::json SoundManager::Dump() const {
    return {
        {"musicPlaying", MusicPlaying()},
        {"music", MusicName()},
        {"nightPlaying", m_SceneBackAudio.IsPlaying()},
        {"bgmVol", BGM_Vol},
        {"effectVol", Effect_Vol},
        {"threeDVol", ThreeD_Vol},
        {"paused", playIsLimited},
        {"loops", ActiveLoops()},
        {"effectsStarted", effectsStarted},
    };
}

}  // namespace tumbla
