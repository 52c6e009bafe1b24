#pragma once
// A decoded sound: 16-bit stereo PCM at the mixer's rate, shared by every
// source that plays it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tumbla {

struct AudioClip {
    static constexpr int kRate = 44100;  // frames per second
    static constexpr int kChannels = 2;  // interleaved left, right

    std::string name;               // resource name, "sounds/getscore"
    std::vector<std::int16_t> pcm;  // Frames() * kChannels samples

    std::size_t Frames() const { return pcm.size() / kChannels; }
    double Length() const { return static_cast<double>(Frames()) / kRate; }

    // Decodes a WAV file (any PCM layout SDL reads) into the mixer format.
    // Nothing, with `error` set, when the file is missing or not a WAV.
    static std::shared_ptr<const AudioClip> LoadWav(const std::string& path, std::string name,
                                                    std::string* error = nullptr);
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace tumbla
