/*
 * Encrypts and decrypts byte strings with AES-128-CBC through OpenSSL's EVP interface. Both
 * directions go through Run, and the Base64 forms wrap the raw ones. Create checks the key and
 * vector sizes, and Wipe clears both together, so the key-size test before each Run also turns
 * away a moved-from object.
 */
#include "engine/crypto/AesCbc.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <limits>
#include <memory>

#include "engine/crypto/Crypto.h"

namespace tumbla {

namespace {

constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kBlockBytes = 16;

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// One pass of the cipher; nothing on any failure (bad padding included).
std::optional<std::string> Run(bool encrypt, const std::string& key, const std::string& iv, std::string_view input) {
    // EVP lengths are int; leaving one block spare keeps written + tail within range too.
    if (input.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) - kBlockBytes) return std::nullopt;
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) return std::nullopt;
    // Padding adds 1 to 16 bytes: 5 bytes of input become 16, and 16 become 32. The spare block
    // covers this.
    std::string out(input.size() + kBlockBytes, '\0');
    int written = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1) {
        return std::nullopt;
    }
    if (EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1) {
        // The buffer may already hold decrypted text when the padding check fails, so it is
        // cleared before being freed.
        OPENSSL_cleanse(out.data(), out.size());
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

}  // namespace

std::optional<AesCbc> AesCbc::Create(std::string_view key, std::string_view iv) {
    if (key.size() != kKeyBytes || iv.size() != kBlockBytes) return std::nullopt;
    return AesCbc(key, iv);
}

AesCbc::AesCbc(std::string_view keyBytes, std::string_view ivBytes) : key(keyBytes), iv(ivBytes) {}

// Copies and then wipes the source, because moving a std::string may leave its characters behind
// in the source's inline buffer.
AesCbc::AesCbc(AesCbc&& other) noexcept : key(other.key), iv(other.iv) { other.Wipe(); }

AesCbc& AesCbc::operator=(const AesCbc& other) {
    // Without this test, self-assignment would wipe the key before copying it. The old bytes are
    // wiped first because assignment may free or only partly overwrite their buffer.
    if (this != &other) {
        Wipe();
        key = other.key;
        iv = other.iv;
    }
    return *this;
}

AesCbc& AesCbc::operator=(AesCbc&& other) noexcept {
    if (this != &other) {
        Wipe();
        key = other.key;
        iv = other.iv;
        other.Wipe();
    }
    return *this;
}

AesCbc::~AesCbc() { Wipe(); }

void AesCbc::Wipe() {
    // Must come before clear(), which resets the length without erasing the bytes. OPENSSL_cleanse
    // is used because a plain memset could be optimised away.
    if (!key.empty()) OPENSSL_cleanse(key.data(), key.size());
    if (!iv.empty()) OPENSSL_cleanse(iv.data(), iv.size());
    key.clear();
    iv.clear();
}

std::optional<std::string> AesCbc::Encrypt(std::string_view plain) const {
    if (key.size() != kKeyBytes) return std::nullopt;
    return Run(true, key, iv, plain);
}

std::optional<std::string> AesCbc::Decrypt(std::string_view cipher) const {
    if (key.size() != kKeyBytes || cipher.empty() || cipher.size() % kBlockBytes != 0) return std::nullopt;
    return Run(false, key, iv, cipher);
}

// Even empty input encrypts to one padding block, 24 Base64 characters, so an empty result can
// only mean failure.
std::string AesCbc::EncryptToBase64(std::string_view plain) const {
    auto cipher = Encrypt(plain);
    return cipher ? Crypto::Base64Encode(*cipher) : std::string();
}

std::optional<std::string> AesCbc::DecryptFromBase64(std::string_view text) const {
    auto cipher = Crypto::Base64Decode(text);
    if (!cipher) return std::nullopt;
    return Decrypt(*cipher);
}

}  // namespace tumbla
