/*
 * Holds the process-wide mixer state and the fixed table of voices that play clips. A voice's
 * index is also its SDL_mixer channel in Device mode, where SDL pulls the audio and PostMix limits
 * it on SDL's thread. In Offline mode Update advances the voices and mixes them here. Callers hold
 * handles made of an index and a generation, and Voices::Alive checks them before a voice is
 * touched. Open must come before Voices::Start, which gives nothing while the mixer is closed or
 * Silent.
 */
#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "engine/assets/AssetLookup.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/Voices.h"
#include "engine/base/EngineLog.h"

namespace tumbla {
namespace {

// One slot of the voice table. The generation outlives each use of the slot, so a handle from an
// earlier sound no longer matches once the slot is taken again.
struct Voice {
    std::uint32_t generation = 1;
    bool active = false;
    bool paused = false;
    bool loop = false;
    float volume = 1.0f;
    AudioBus bus = AudioBus::Effects;
    AudioClipPtr clip;
    std::size_t frame = 0;  // Offline only: next frame to mix
};

// Device: SDL_mixer sums the channels in 16 bits and clips the sum. Every
// channel plays at a quarter of its volume, so the sum has 12 dB of room
// before that clip; the post-mix hook scales it back and limits it.
constexpr int kDeviceHeadroom = 4;

// Mixer state, touched from the main thread except for the limiter, scratch and capture fields,
// which PostMix also uses in Device mode.
struct State {
    AudioMode mode = AudioMode::Silent;
    bool open = false;
    bool sdlAudioInit = false;
    std::array<Voice, Voices::kCount> voices;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::set<std::string, std::less<>> missing;     // names already reported
    std::map<const AudioClip*, Mix_Chunk*> chunks;  // Device: SDL_mixer views of our PCM
    float busVolume[2] = {1.0f, 1.0f};
    bool muted = false;
    double pendingFrames = 0;  // Offline: fraction of a frame carried to the next Update

    Limiter limiter;                 // on SDL's audio thread (Device) or the main thread (Offline)
    std::vector<std::int32_t> wide;  // Device: the post-mix hook's scratch, kept between calls

    std::mutex captureMutex;  // Device capture is filled on SDL's audio thread
    bool capturing = false;
    std::vector<std::int16_t> capture;
};

State& S() {
    static State state;
    return state;
}

// Voice volume times bus volume, or 0 when muted. Muting leaves the stored volumes alone, so
// unmuting brings them back, and muted voices still advance.
float Gain(const Voice& v) {
    const State& s = S();
    if (s.muted) return 0.0f;
    return std::clamp(v.volume * s.busVolume[static_cast<int>(v.bus)], 0.0f, 1.0f);
}

// Turns the gain into SDL_mixer's 0-128 scale with the headroom taken off: gain 1 gives 32, and a
// voice at 0.5 on a bus at 0.5 gives 8. PostMix multiplies by the same factor, so the two must
// stay in step.
void ApplyDeviceVolume(int index) {
    if (S().mode != AudioMode::Device) return;
    const float gain = Gain(S().voices[index]) * MIX_MAX_VOLUME / kDeviceHeadroom;
    Mix_Volume(index, static_cast<int>(std::lround(gain)));
}

// Frees the slot and drops its hold on the clip. Raising the generation is what makes outstanding
// handles stale. It does not stop the SDL channel, so callers halt one that is still playing
// first.
void Release(Voice& v) {
    v.active = false;
    v.paused = false;
    v.clip.reset();
    ++v.generation;
}

// Creates the chunk on first use and returns the same one for later plays of that clip, keyed by
// the clip's address.
Mix_Chunk* ChunkFor(const AudioClipPtr& clip) {
    auto& chunks = S().chunks;
    auto it = chunks.find(clip.get());
    if (it != chunks.end()) return it->second;
    // QuickLoad keeps pointing at the clip's PCM; the clip stays alive in the
    // clip cache or in a voice for as long as the chunk exists (until Close).
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(clip->pcm.data()));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(clip->pcm.size() * sizeof(std::int16_t)));
    chunks.emplace(clip.get(), chunk);
    return chunk;
}

// Runs on SDL's audio thread after the channels are summed. It undoes the headroom, limits the
// result into the same stream, then captures what was limited. For example, a summed sample of
// 8000 becomes 32000 and, with the limiter at rest, comes out at 29204. The lock covers only the
// capture fields shared with the main thread.
void PostMix(void*, Uint8* stream, int len) {
    State& s = S();
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const auto count = static_cast<std::size_t>(len) / sizeof(std::int16_t);
    if (s.wide.size() < count) s.wide.resize(count);  // once: the device's buffer size does not change
    for (std::size_t i = 0; i < count; ++i) s.wide[i] = std::int32_t{samples[i]} * kDeviceHeadroom;
    s.limiter.Process(s.wide.data(), samples, count / AudioClip::kChannels);
    std::lock_guard lock(s.captureMutex);
    if (!s.capturing) return;
    s.capture.insert(s.capture.end(), samples, samples + count);
}

// Offline: mixes `frames` frames of every playing voice.
void MixOffline(std::size_t frames) {
    State& s = S();
    // Without a capture the buffer stays empty: voices still advance and finish on time, but no
    // samples are computed.
    std::vector<std::int32_t> mix(s.capturing ? frames * AudioClip::kChannels : 0, 0);
    for (Voice& v : s.voices) {
        if (!v.active || v.paused) continue;
        const std::size_t length = v.clip->Frames();
        if (length == 0) {
            Release(v);
            continue;
        }
        const float gain = Gain(v);
        for (std::size_t f = 0; f < frames; ++f) {
            // The wrap is tested before a frame is read, so a looping voice may rest at its end
            // between calls and restart on the next frame.
            if (v.frame >= length) {
                if (!v.loop) break;
                v.frame = 0;
            }
            if (!mix.empty()) {
                mix[f * 2] += static_cast<std::int32_t>(std::lround(v.clip->pcm[v.frame * 2] * gain));
                mix[f * 2 + 1] += static_cast<std::int32_t>(std::lround(v.clip->pcm[v.frame * 2 + 1] * gain));
            }
            ++v.frame;
        }
        // Releases at once a one-shot that ended exactly on the last frame, instead of leaving it
        // active until the next call.
        if (!v.loop && v.frame >= length) Release(v);
    }
    if (!mix.empty()) {
        // Grows the recording first, so the limiter can write its 16-bit output straight onto the
        // end.
        const std::size_t at = s.capture.size();
        s.capture.resize(at + mix.size());
        s.limiter.Process(mix.data(), s.capture.data() + at, frames);
    }
}

// The match is exact and case-sensitive; an unknown value leaves the requested mode in place.
AudioMode ModeFromEnvironment(AudioMode asked) {
    const char* env = std::getenv("TUMBLA_AUDIO");
    if (!env) return asked;
    std::string_view v(env);
    if (v == "device") return AudioMode::Device;
    if (v == "offline") return AudioMode::Offline;
    if (v == "silent") return AudioMode::Silent;
    return asked;
}

}  // namespace

AudioMode Audio::Open(const AudioOptions& options) {
    Close();
    State& s = S();
    s.mode = ModeFromEnvironment(options.mode);
    s.open = true;
    // Done before the device opens, while no audio thread can be using the limiter.
    s.limiter.Reset();
    if (s.mode != AudioMode::Device) return s.mode;

    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        EngineLog::Write(LogSeverity::Warning,
                         std::string("[Audio] no audio device, running silent: ") + SDL_GetError());
        s.mode = AudioMode::Silent;
        return s.mode;
    }
    s.sdlAudioInit = true;
    // No allowed changes: SDL converts to the device, and our clips (44.1 kHz
    // 16-bit stereo) can be handed to SDL_mixer as they are.
    if (Mix_OpenAudioDevice(AudioClip::kRate, AUDIO_S16SYS, AudioClip::kChannels, options.bufferFrames,
                            nullptr, 0) != 0) {
        EngineLog::Write(LogSeverity::Warning,
                         std::string("[Audio] no audio device, running silent: ") + Mix_GetError());
        // Undoes the init here and clears the flag, so Close does not quit the subsystem a second
        // time.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.sdlAudioInit = false;
        s.mode = AudioMode::Silent;
        return s.mode;
    }
    // One channel per voice, which is what lets a voice index serve as a channel number.
    Mix_AllocateChannels(Voices::kCount);
    Mix_SetPostMix(PostMix, nullptr);
    return s.mode;
}

// Order matters in Device mode: the hook is removed and the channels halted before the chunks go,
// and the chunks go before the clips whose PCM they point at. After a fallback to Silent the mixer
// calls are skipped.
void Audio::Close() {
    State& s = S();
    if (s.mode == AudioMode::Device && s.open) {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (auto& [clip, chunk] : s.chunks) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    s.chunks.clear();
    if (s.sdlAudioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.sdlAudioInit = false;
    for (Voice& v : s.voices)
        if (v.active) Release(v);
    s.clips.clear();
    s.missing.clear();
    s.busVolume[0] = s.busVolume[1] = 1.0f;
    s.muted = false;
    s.pendingFrames = 0;
    {
        std::lock_guard lock(s.captureMutex);
        s.capturing = false;
        s.capture.clear();
    }
    s.mode = AudioMode::Silent;
    s.open = false;
}

AudioMode Audio::Mode() {
    return S().mode;
}
bool Audio::IsOpen() {
    return S().open;
}

// Only successes are cached. A failed name is looked up again on each call, and the set of missing
// names merely keeps the warning from repeating.
AudioClipPtr Audio::LoadClip(std::string_view resourceName) {
    State& s = S();
    if (auto it = s.clips.find(resourceName); it != s.clips.end()) return it->second;
    static constexpr std::array<std::string_view, 1> kExtensions{".wav"};
    std::optional<std::string> path = AssetLookup::Resolve(resourceName, kExtensions);
    std::string error = "no such asset";
    AudioClipPtr clip = path ? AudioClip::LoadWav(*path, std::string(resourceName), &error) : nullptr;
    if (!clip) {
        if (s.missing.emplace(resourceName).second)
            EngineLog::Write(LogSeverity::Warning,
                             "[Audio] cannot load clip " + std::string(resourceName) + ": " + error);
        return nullptr;
    }
    s.clips.emplace(std::string(resourceName), clip);
    return clip;
}

void Audio::Update(double seconds) {
    State& s = S();
    if (s.mode == AudioMode::Offline) {
        // Whole frames are mixed and the fraction is carried, so rounding does not drift. A step
        // of 0.016 s is 705.6 frames: 705 are mixed and 0.6 kept, and the next such step reaches
        // 706.2 and mixes 706. Negative time counts as zero.
        s.pendingFrames += std::max(0.0, seconds) * AudioClip::kRate;
        auto frames = static_cast<std::size_t>(s.pendingFrames);
        s.pendingFrames -= static_cast<double>(frames);
        if (frames > 0) MixOffline(frames);
    } else if (s.mode == AudioMode::Device) {
        // SDL_mixer reports a paused channel as playing, so paused voices are not released here.
        for (int i = 0; i < Voices::kCount; ++i)
            if (s.voices[i].active && !Mix_Playing(i)) Release(s.voices[i]);
    }
}

void Audio::SetBusVolume(AudioBus bus, float volume) {
    // Offline needs nothing more, since MixOffline reads the gain afresh on each call.
    S().busVolume[static_cast<int>(bus)] = std::clamp(volume, 0.0f, 1.0f);
    for (int i = 0; i < Voices::kCount; ++i)
        if (S().voices[i].active) ApplyDeviceVolume(i);
}

float Audio::BusVolume(AudioBus bus) {
    return S().busVolume[static_cast<int>(bus)];
}

void Audio::SetMuted(bool muted) {
    S().muted = muted;
    for (int i = 0; i < Voices::kCount; ++i)
        if (S().voices[i].active) ApplyDeviceVolume(i);
}

bool Audio::Muted() {
    return S().muted;
}

int Audio::ActiveVoices() {
    // Zero seconds adds no audio offline; on a device it releases finished voices before the
    // count.
    Update(0);
    return static_cast<int>(
        std::count_if(S().voices.begin(), S().voices.end(), [](const Voice& v) { return v.active; }));
}

void Audio::BeginCapture() {
    State& s = S();
    std::lock_guard lock(s.captureMutex);
    s.capture.clear();
    s.capturing = s.mode != AudioMode::Silent;
    // Offline nothing is mixed between recordings: a new one starts with the
    // limiter at rest, as after a pause.
    if (s.mode == AudioMode::Offline) s.limiter.Reset();
}

std::vector<std::int16_t> Audio::EndCapture() {
    State& s = S();
    std::lock_guard lock(s.captureMutex);
    s.capturing = false;
    // Hands the buffer over without copying and leaves an empty one for the next capture.
    return std::exchange(s.capture, {});
}

// Builds the 44-byte header and the samples in memory, byte by byte in little-endian order
// whatever the host, then writes them in one go.
IoResult Audio::WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
    std::string bytes;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xff));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, hence 36 rather than 44. One second of
    // stereo has 88200 samples, so 176400 data bytes and a size of 176436.
    u32(36 + dataBytes);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(AudioClip::kChannels);
    u32(AudioClip::kRate);
    u32(AudioClip::kRate * AudioClip::kChannels * 2);
    u16(AudioClip::kChannels * 2);
    u16(16);
    bytes += "data";
    u32(dataBytes);
    for (std::int16_t v : samples) u16(static_cast<std::uint16_t>(v));
    return AtomicFile::Write(path, bytes);
}

// ---- Voices ---------------------------------------------------------------

VoiceHandle Voices::Start(const VoiceStart& start) {
    State& s = S();
    if (!s.open || s.mode == AudioMode::Silent || !start.clip) return {};
    Audio::Update(0);  // reap finished device voices so their slots can be reused
    for (int i = 0; i < kCount; ++i) {
        Voice& v = s.voices[i];
        if (v.active) continue;
        v.active = true;
        v.paused = false;
        v.loop = start.loop;
        v.volume = std::clamp(start.volume, 0.0f, 1.0f);
        v.bus = start.bus;
        v.clip = start.clip;
        v.frame = 0;
        if (s.mode == AudioMode::Device) {
            // Set before playback starts, so the channel does not begin at the volume its previous
            // sound left behind.
            ApplyDeviceVolume(i);
            if (Mix_PlayChannel(i, ChunkFor(start.clip), start.loop ? -1 : 0) < 0) {
                EngineLog::Write(LogSeverity::Warning, std::string("[Audio] cannot play ") +
                                                           start.clip->name + ": " + Mix_GetError());
                Release(v);
                return {};
            }
        }
        return {i, v.generation};
    }
    EngineLog::Write(LogSeverity::Warning, "[Audio] all voices busy, dropped " + start.clip->name);
    return {};
}

// True while the handle still names the sound it was given for. On a device it also releases a
// voice found finished, so callers need not wait for the next Update.
bool Voices::Alive(VoiceHandle h) {
    if (h.index < 0 || h.index >= kCount) return false;
    const Voice& v = S().voices[h.index];
    if (!v.active || v.generation != h.generation) return false;
    if (S().mode == AudioMode::Device && !Mix_Playing(h.index)) {
        Release(S().voices[h.index]);
        return false;
    }
    return true;
}

void Voices::Stop(VoiceHandle h) {
    if (!Alive(h)) return;
    // Halted before the release, while the voice still holds the clip the channel is reading.
    if (S().mode == AudioMode::Device) Mix_HaltChannel(h.index);
    Release(S().voices[h.index]);
}

void Voices::SetPaused(VoiceHandle h, bool paused) {
    if (!Alive(h)) return;
    S().voices[h.index].paused = paused;
    if (S().mode == AudioMode::Device) {
        if (paused)
            Mix_Pause(h.index);
        else
            Mix_Resume(h.index);
    }
}

bool Voices::Paused(VoiceHandle h) {
    return Alive(h) && S().voices[h.index].paused;
}

void Voices::SetVolume(VoiceHandle h, float volume) {
    if (!Alive(h)) return;
    S().voices[h.index].volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyDeviceVolume(h.index);
}

}  // namespace tumbla
