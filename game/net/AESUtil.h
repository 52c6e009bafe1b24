#pragma once
// The message encryption of the remote game backend: AES-128-CBC, PKCS7,
// one fixed initialisation vector, Base64 text. Key and vector are the
// settings "crypto.aesKey" and "crypto.aesIv" (16 ASCII characters each,
// the same values the backend reads); they are never logged.
//
// The cipher is built once, on first use, from Settings::Global(). With a
// key or vector of the wrong length there is no cipher: one error line,
// Encrypt answers "" and Decrypt nothing. Main thread (first use) or any
// thread afterwards.

#include <optional>
#include <string>
#include <string_view>

namespace tumbla {

class AESUtil {
public:
    // UTF-8 text -> AES-CBC-PKCS7 -> standard Base64; "" without a cipher.
    static std::string Encrypt(std::string_view text);
    // Base64 -> AES-CBC-PKCS7 -> UTF-8 text; nothing for text that does not
    // decrypt (not Base64, wrong length, wrong key).
    static std::optional<std::string> Decrypt(std::string_view text);

    // Drops the cipher; the next call builds it again from the settings.
    static void ResetForTests();
};

}  // namespace tumbla
