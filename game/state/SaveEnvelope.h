#pragma once
// The frame around a save-file payload:
//
//   offset 0  4 bytes  magic "TMBS"
//          4  4 bytes  format version, little-endian (currently 1)
//          8  8 bytes  payload length in bytes, little-endian
//         16  4 bytes  CRC-32 (IEEE) of bytes 4..15 followed by the payload
//         20  payload
//
// Bytes after the payload are ignored, so a reader stops at the end of the
// frame. The checksum covers the version and length too, so a flipped header
// bit is caught as well as a flipped payload bit.

#include <cstdint>
#include <string>
#include <string_view>

namespace tumbla {

enum class FrameCheck { Ok, TooShort, BadMagic, UnknownVersion, Truncated, BadChecksum };

struct SaveEnvelope {
    static constexpr uint32_t FormatVersion = 1;
    static constexpr size_t HeaderSize = 20;

    static std::string Frame(std::string_view payload);
    // On Ok, `payload` views the payload inside `file`.
    static FrameCheck Unframe(std::string_view file, std::string_view& payload);
    static const char* Describe(FrameCheck check);

    static uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);
};

}  // namespace tumbla
