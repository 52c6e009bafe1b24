/*
 * Wraps OpenSSL's digests, random source and constant-time comparison, and adds Base64 and hex
 * conversion. Each function works only on its arguments and local buffers. Failure is reported as
 * an empty string by the digests and as nullopt by the decoder and the random functions, so
 * callers must check before using a result.
 */
#include "engine/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace tumbla {

namespace {

// Writes each byte as two digits, high half first, so 0x3F becomes "3F". The length comes from the
// digest itself: 16 bytes give 32 digits for MD5, 20 give 40 for SHA-1.
std::string DigestUpperHex(const EVP_MD* md, std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (md == nullptr || EVP_Digest(bytes.data(), bytes.size(), digest, &length, md, nullptr) != 1) {
        return {};
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kDigits[digest[i] >> 4]);
        out.push_back(kDigits[digest[i] & 0x0F]);
    }
    return out;
}

// Maps a character of the standard alphabet to its 6-bit value, or -1 for anything else. '=' also
// gives -1, so the decoder has to handle padding before calling this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string Crypto::Md5UpperHex(std::string_view bytes) { return DigestUpperHex(EVP_md5(), bytes); }

std::string Crypto::Sha1UpperHex(std::string_view bytes) { return DigestUpperHex(EVP_sha1(), bytes); }

// Explicit ranges keep the result independent of the locale and leave the bytes of multi-byte
// UTF-8 characters alone.
std::string Crypto::AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string Crypto::Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    // Four characters for every started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
    // EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return out;
}

std::optional<std::string> Crypto::Base64Decode(std::string_view text) {
    // Hand-written so that stray characters and bad padding are refused
    // instead of silently skipped.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // Padding counts only in the last two places of the final group; anywhere else '='
            // falls through and is refused.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) return std::nullopt;  // data after '='
            v[k] = Base64Value(c);
            if (v[k] < 0) return std::nullopt;
        }
        // Four 6-bit values form 24 bits. "TWE=" gives 19, 22, 4, 0, which is 0x4D6100; with one
        // padding character only the first two bytes are kept, "Ma".
        const std::uint32_t triple = (static_cast<std::uint32_t>(v[0]) << 18) |
                                     (static_cast<std::uint32_t>(v[1]) << 12) |
                                     (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
        out.push_back(static_cast<char>((triple >> 16) & 0xFF));
        if (padding < 2) out.push_back(static_cast<char>((triple >> 8) & 0xFF));
        if (padding < 1) out.push_back(static_cast<char>(triple & 0xFF));
    }
    return out;
}

std::optional<std::string> Crypto::RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        return std::nullopt;
    }
    return out;
}

// Draws until a value falls at or below limit, then reduces it. Gives up with nullopt after 64
// rejected draws, so the loop is bounded.
std::optional<std::uint32_t> Crypto::RandomBelow(std::uint32_t bound) {
    if (bound == 0) return std::nullopt;
    // Reject the top partial range so every value is equally likely.
    const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() -
                                (std::numeric_limits<std::uint32_t>::max() % bound + 1) % bound;
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint32_t value = 0;
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) return std::nullopt;
        if (value <= limit) return value % bound;
    }
    return std::nullopt;
}

std::optional<std::string> Crypto::RandomHex(std::size_t byteCount) {
    auto bytes = RandomBytes(byteCount);
    if (!bytes) return std::nullopt;
    std::string hex = ToHex(*bytes);
    // The raw bytes are wiped because the hex string is the only copy meant to remain.
    OPENSSL_cleanse(bytes->data(), bytes->size());
    return hex;
}

bool Crypto::ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Returns early on a length mismatch, so the lengths themselves are not hidden.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Crypto::ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Iterating as unsigned char keeps c >> 4 within 0 to 15; a negative char would index outside
    // the table.
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 0x0F]);
    }
    return out;
}

}  // namespace tumbla
