/*
 * Encrypts and decrypts backend text with one cipher kept in a function-local static. Both
 * directions fetch it through the same accessor, which keeps the outcome of the first build, good
 * or bad, until a reset.
 */
#include "game/net/AESUtil.h"

#include <memory>

#include "engine/crypto/AesCbc.h"
#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"

namespace tumbla {
namespace {

struct CipherState {
    bool built = false;
    std::optional<AesCbc> cipher;
};

CipherState& State() {
    static CipherState state;
    return state;
}

const AesCbc* Cipher() {
    CipherState& s = State();
    if (!s.built) {
        // Set before the attempt, so a rejected key or vector is logged once and not tried again
        // on each call.
        s.built = true;
        const Settings& settings = Settings::Global();
        s.cipher = AesCbc::Create(settings.GetString("crypto.aesKey"), settings.GetString("crypto.aesIv"));
        // The values are secrets: name the keys only.
        if (!s.cipher) Log::E("AESUtil", "crypto.aesKey and crypto.aesIv must be 16 ASCII characters each");
    }
    return s.cipher ? &*s.cipher : nullptr;
}

}  // namespace

std::string AESUtil::Encrypt(std::string_view text) {
    const AesCbc* cipher = Cipher();
    return cipher ? cipher->EncryptToBase64(text) : std::string();
}

std::optional<std::string> AESUtil::Decrypt(std::string_view text) {
    const AesCbc* cipher = Cipher();
    if (!cipher) return std::nullopt;
    return cipher->DecryptFromBase64(text);
}

void AESUtil::ResetForTests() {
    State() = CipherState{};
}

}  // namespace tumbla
