/*
 * Decodes a WAV file and converts it with SDL to the one sample format the mixer uses, so playback
 * needs no conversion per clip. The result is handed out as const because several voices may read
 * it at once.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>

#include <SDL.h>

namespace tumbla {

AudioClipPtr AudioClip::LoadWav(const std::string& path, std::string name, std::string* error) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kRate) < 0) {
        if (error) *error = SDL_GetError();
        SDL_FreeWAV(data);
        return nullptr;
    }
    // SDL converts in place, so the buffer is sized for the largest intermediate step, not just
    // the source data.
    std::vector<Uint8> buffer(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    std::size_t bytes = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;
    // Division drops a trailing partial frame: 10 bytes at 4 per frame give 2 frames, or 4
    // samples.
    std::size_t frames = bytes / (sizeof(std::int16_t) * kChannels);
    clip->pcm.resize(frames * kChannels);
    std::memcpy(clip->pcm.data(), buffer.data(), clip->pcm.size() * sizeof(std::int16_t));
    return clip;
}

}  // namespace tumbla
