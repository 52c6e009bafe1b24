/*
 * Wraps a payload in a fixed header with a checksum, and checks and strips that header again.
 * Frame and Unframe must agree on offsets, byte order and the range the checksum covers. Both run
 * Crc32 twice, over the header fields and then the payload, so the two parts need not be copied
 * together.
 */
#include "game/state/SaveEnvelope.h"

#include <array>
#include <cstring>

namespace tumbla {
namespace {

constexpr char kMagic[4] = {'T', 'M', 'B', 'S'};

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Eight shift steps per entry, lowest bit first, let Crc32 handle a whole byte with one
        // lookup.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrcTable = MakeCrcTable();

void PutLe(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint64_t GetLe(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

}  // namespace

uint32_t SaveEnvelope::Crc32(std::string_view bytes, uint32_t crc) {
    // Inverting on entry and again on exit makes calls chain: passing the result for A as `crc`
    // with B gives the checksum of A followed by B.
    crc = ~crc;
    for (unsigned char b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::string SaveEnvelope::Frame(std::string_view payload) {
    std::string out;
    out.reserve(HeaderSize + payload.size());
    out.append(kMagic, 4);
    PutLe(out, FormatVersion, 4);
    PutLe(out, payload.size(), 8);
    // Taken while `out` holds just the first 16 bytes; magic and checksum field stay outside the
    // sum.
    uint32_t crc = Crc32(std::string_view(out).substr(4, 12));
    crc = Crc32(payload, crc);
    PutLe(out, crc, 4);
    out.append(payload);
    return out;
}

FrameCheck SaveEnvelope::Unframe(std::string_view file, std::string_view& payload) {
    if (file.size() < HeaderSize) return FrameCheck::TooShort;
    if (std::memcmp(file.data(), kMagic, 4) != 0) return FrameCheck::BadMagic;
    const uint64_t length = GetLe(file, 8, 8);
    // Subtracting from the size, which is at least HeaderSize here, avoids the overflow that
    // adding a huge stored length could cause. A 25-byte file may claim 5 payload bytes, but 6 is
    // Truncated.
    if (length > file.size() - HeaderSize) return FrameCheck::Truncated;
    const std::string_view body = file.substr(HeaderSize, static_cast<size_t>(length));
    uint32_t crc = Crc32(file.substr(4, 12));
    crc = Crc32(body, crc);
    if (crc != static_cast<uint32_t>(GetLe(file, 16, 4))) return FrameCheck::BadChecksum;
    // Checked after the checksum so a flipped version bit reads as damage,
    // not as a file from a newer game.
    if (GetLe(file, 4, 4) != FormatVersion) return FrameCheck::UnknownVersion;
    // Set only on success; on other results the caller's view is left as it was.
    payload = body;
    return FrameCheck::Ok;
}

const char* SaveEnvelope::Describe(FrameCheck check) {
    switch (check) {
        case FrameCheck::Ok:
            return "ok";
        case FrameCheck::TooShort:
            return "shorter than its header";
        case FrameCheck::BadMagic:
            return "not a save file (bad magic)";
        case FrameCheck::UnknownVersion:
            return "unknown format version";
        case FrameCheck::Truncated:
            return "payload cut short";
        case FrameCheck::BadChecksum:
            return "checksum mismatch";
    }
    return "?";
}

}  // namespace tumbla
