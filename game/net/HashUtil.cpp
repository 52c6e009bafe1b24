/*
 * Forwards to the engine's digest functions; callers needing lower-case hex convert the result
 * themselves.
 */
#include "game/net/HashUtil.h"

#include "engine/crypto/Crypto.h"

namespace tumbla {

std::string HashUtil::GetMD5Hash(std::string_view str) {
    return Crypto::Md5UpperHex(str);
}

std::string HashUtil::GetSHA1Hash(std::string_view str) {
    return Crypto::Sha1UpperHex(str);
}

}  // namespace tumbla
