#pragma once
// A sound emitter: one clip that it plays, loops, pauses and stops, plus any
// number of fire-and-forget one-shots. Owned by whoever makes it (a
// component); destroying it stops everything it started.

#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/Voices.h"

namespace tumbla {

class AudioSource {
public:
    explicit AudioSource(AudioBus bus = AudioBus::Effects);
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return clip; }
    void SetLoop(bool loop);
    bool Loop() const { return loop; }
    // 0-1 (clamped); applies to the playing clip and the one-shots.
    void SetVolume(float volume);
    float Volume() const { return volume; }
    AudioBus Bus() const { return bus; }

    // Starts the clip from its beginning (restarting it if playing).
    void Play();
    // Plays `clip` once on top of anything else, at Volume() * volumeScale.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1.0f);
    // Stops the clip and every one-shot of this source.
    void Stop();
    void Pause();
    void UnPause();
    // The clip is playing (not paused, not finished).
    bool IsPlaying() const;
    bool IsPaused() const;

private:
    void ForgetFinishedOneShots();

    AudioBus bus;
    AudioClipPtr clip;
    bool loop = false;
    bool paused = false;
    float volume = 1.0f;
    VoiceHandle main;
    std::vector<VoiceHandle> oneShots;
};

// The background music: an audio source on the music bus that loops.
class MusicSource : public AudioSource {
public:
    MusicSource() : AudioSource(AudioBus::Music) { SetLoop(true); }
};

}  // namespace tumbla
