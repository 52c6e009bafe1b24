#pragma once
// Hashes, Base64, a cryptographic random source and constant-time
// comparison. The only module besides AesCbc that touches libcrypto.
// Every function is thread-safe and keeps no state between calls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tumbla {

class Crypto {
public:
    // MD5 of the bytes as 32 upper-case hex digits; "" when hashing fails.
    static std::string Md5UpperHex(std::string_view bytes);

    // SHA-1 of the bytes as 40 upper-case hex digits; "" when hashing fails.
    static std::string Sha1UpperHex(std::string_view bytes);

    // Lower-cases ASCII letters only (hex digests, tokens).
    static std::string AsciiLower(std::string_view text);

    // Standard Base64 with padding, no line breaks.
    static std::string Base64Encode(std::string_view bytes);

    // Strict standard Base64 (padding required, no whitespace); nothing for
    // text that is not Base64.
    static std::optional<std::string> Base64Decode(std::string_view text);

    // `count` bytes from the operating system's CSPRNG; nothing when the
    // source fails (never falls back to a weaker generator).
    static std::optional<std::string> RandomBytes(std::size_t count);

    // A uniform integer in [0, bound) from the CSPRNG, without modulo bias.
    // Nothing when bound is 0 or the source fails.
    static std::optional<std::uint32_t> RandomBelow(std::uint32_t bound);

    // `byteCount` random bytes as lower-case hex (tokens, ids).
    static std::optional<std::string> RandomHex(std::size_t byteCount);

    // Compares secrets in time that depends only on the lengths.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);

    // Bytes as lower-case hex digits.
    static std::string ToHex(std::string_view bytes);
};

}  // namespace tumbla
