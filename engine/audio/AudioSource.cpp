/*
 * Drives voices in the shared mixer through handles: one for the main clip and a list for the
 * one-shots. Handles whose sound has ended are harmless, because the Voices calls ignore them.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace tumbla {

AudioSource::AudioSource(AudioBus bus) : bus(bus) {}

AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::SetClip(AudioClipPtr newClip) {
    // Setting the same clip again leaves it playing; a different one stops the main voice but not
    // the one-shots.
    if (newClip == clip) return;
    Voices::Stop(main);
    main = {};
    paused = false;
    clip = std::move(newClip);
}

void AudioSource::SetLoop(bool value) {
    // Read when Play starts a voice, so a voice already playing keeps its old setting.
    loop = value;
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    Voices::SetVolume(main, volume);
    ForgetFinishedOneShots();
    for (VoiceHandle h : oneShots) Voices::SetVolume(h, volume);
}

void AudioSource::Play() {
    Voices::Stop(main);
    paused = false;
    main = Voices::Start({clip, bus, volume, loop});
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    ForgetFinishedOneShots();
    VoiceHandle h = Voices::Start({oneShot, bus, volume * std::clamp(volumeScale, 0.0f, 1.0f), false});
    if (h.index >= 0) oneShots.push_back(h);
}

void AudioSource::Stop() {
    Voices::Stop(main);
    main = {};
    paused = false;
    for (VoiceHandle h : oneShots) Voices::Stop(h);
    oneShots.clear();
}

void AudioSource::Pause() {
    // Set even when nothing plays, which is why IsPaused also asks whether the main voice is
    // alive.
    paused = true;
    Voices::SetPaused(main, true);
    ForgetFinishedOneShots();
    for (VoiceHandle h : oneShots) Voices::SetPaused(h, true);
}

void AudioSource::UnPause() {
    paused = false;
    Voices::SetPaused(main, false);
    for (VoiceHandle h : oneShots) Voices::SetPaused(h, false);
}

bool AudioSource::IsPlaying() const {
    return Voices::Alive(main) && !paused;
}

bool AudioSource::IsPaused() const {
    return Voices::Alive(main) && paused;
}

// Called before the list is used or extended, to keep ended handles from piling up.
void AudioSource::ForgetFinishedOneShots() {
    oneShots.erase(
        std::remove_if(oneShots.begin(), oneShots.end(), [](VoiceHandle h) { return !Voices::Alive(h); }),
        oneShots.end());
}

}  // namespace tumbla
