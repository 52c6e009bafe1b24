#pragma once
// AES-128-CBC with PKCS7 padding and one fixed initialisation vector, the
// message encryption shared by the game and its backend. Text goes in as
// UTF-8 bytes and comes out as standard Base64.
//
// The key and vector are secrets from the settings: they are never logged,
// and they are wiped from memory when the object goes away. An object is
// immutable after Create, so one instance may be shared between threads.

#include <optional>
#include <string>
#include <string_view>

namespace tumbla {

class AesCbc {
public:
    // Both arguments must be exactly 16 bytes (16 ASCII characters);
    // nothing otherwise.
    static std::optional<AesCbc> Create(std::string_view key, std::string_view iv);

    AesCbc(const AesCbc& other) = default;
    AesCbc(AesCbc&& other) noexcept;
    AesCbc& operator=(const AesCbc& other);
    AesCbc& operator=(AesCbc&& other) noexcept;
    ~AesCbc();

    // plain bytes -> AES-CBC-PKCS7 -> Base64. "" only if the cipher fails.
    std::string EncryptToBase64(std::string_view plain) const;

    // Base64 -> AES-CBC-PKCS7 -> plain bytes. Nothing for text that is not
    // Base64, not whole blocks, or whose padding is wrong (wrong key).
    std::optional<std::string> DecryptFromBase64(std::string_view text) const;

    // Raw forms of the two above (bytes in, bytes out).
    std::optional<std::string> Encrypt(std::string_view plain) const;
    std::optional<std::string> Decrypt(std::string_view cipher) const;

private:
    AesCbc(std::string_view key, std::string_view iv);
    void Wipe();

    std::string key;
    std::string iv;
};

}  // namespace tumbla
