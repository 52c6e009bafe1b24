#pragma once
// Internal to engine/audio: the fixed table of voices the mixer plays.
// A voice is one clip playing on one mixer channel (voice i = SDL_mixer
// channel i). Sources refer to voices by generation-checked handle, so a
// voice that finished and was reused for another sound reads as gone.

#include <cstdint>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"

namespace tumbla {

struct VoiceHandle {
    int index = -1;
    std::uint32_t generation = 0;
};

struct VoiceStart {
    AudioClipPtr clip;
    AudioBus bus = AudioBus::Effects;
    float volume = 1.0f;
    bool loop = false;
};

class Voices {
public:
    static constexpr int kCount = 32;

    // Starts a voice; an invalid handle (index -1) when the mixer is silent
    // or every voice is busy (the sound is dropped with a warning).
    static VoiceHandle Start(const VoiceStart& start);
    static bool Alive(VoiceHandle handle);
    static void Stop(VoiceHandle handle);
    static void SetPaused(VoiceHandle handle, bool paused);
    static bool Paused(VoiceHandle handle);
    static void SetVolume(VoiceHandle handle, float volume);
};

}  // namespace tumbla
