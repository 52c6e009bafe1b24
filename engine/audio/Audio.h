#pragma once
// The sound system: one mixer for the whole process, on SDL2_mixer.
//
// Modes:
//  - Device: plays through the audio device (SDL picks the driver; with
//    SDL_AUDIODRIVER=dummy it "plays" in real time into nothing).
//  - Offline: no device. The engine mixes the playing voices itself, exactly
//    as much audio as the game clock advanced in Update(dt). Deterministic,
//    so tests and headless runs can record what the game played.
//  - Silent: nothing plays. Used when the device cannot be opened: the game
//    must never fail to start for lack of sound.
// $TUMBLA_AUDIO=device|offline|silent overrides the mode asked for.
//
// Headroom: in both mixing modes the voices are summed wide and a peak
// limiter (Limiter.h) keeps the sum under about -1 dBFS: many effects at
// once get quieter together instead of clipping; a sum under that level
// (one effect, or a few quiet ones) is not changed.
//
// Capture: between BeginCapture() and EndCapture() everything mixed is kept
// (Offline: exactly; Device: through SDL_mixer's post-mix hook, in real time)
// and can be written as a WAV file for inspection.
//
// Main thread only. Close() returns everything to the state before Open().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/base/AtomicFile.h"

namespace tumbla {

enum class AudioMode { Silent, Device, Offline };

// Which volume knob scales a source besides its own volume.
enum class AudioBus { Effects, Music };

struct AudioOptions {
    AudioMode mode = AudioMode::Device;
    int bufferFrames = 1024;  // device buffer; ~23 ms at 44.1 kHz
};

class Audio {
public:
    // Opens the mixer (closing it first if open). Returns the mode reached:
    // a device that fails to open gives Silent with one warning line.
    static AudioMode Open(const AudioOptions& options = {});
    static void Close();
    static AudioMode Mode();
    static bool IsOpen();

    // The clip for resource name "sounds/getscore" (file <assets>/sounds/
    // getscore.wav), decoded once and cached until Close(). Nothing when the
    // asset does not exist (logged once per name).
    static AudioClipPtr LoadClip(std::string_view resourceName);

    // Called once per frame with the frame's real time in seconds. Offline:
    // mixes that much audio. Device: notices voices that finished.
    static void Update(double seconds);

    // Volume of a bus, 0-1 (values outside are clamped); applies at once to
    // playing voices.
    static void SetBusVolume(AudioBus bus, float volume);
    static float BusVolume(AudioBus bus);
    // Global mute, independent of the volumes.
    static void SetMuted(bool muted);
    static bool Muted();

    // Number of voices playing (paused ones included).
    static int ActiveVoices();

    static void BeginCapture();
    // Stops capturing and returns the interleaved stereo samples mixed since
    // BeginCapture() (empty in Silent mode).
    static std::vector<std::int16_t> EndCapture();
    // Writes interleaved stereo 16-bit samples as a WAV file at the mixer rate.
    [[nodiscard]] static IoResult WriteWav(const std::string& path, const std::vector<std::int16_t>& samples);
};

}  // namespace tumbla
