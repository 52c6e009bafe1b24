#pragma once
// Digests of text as the backends expect them. Thread-safe (the engine's
// crypto functions keep no state).

#include <string>
#include <string_view>

namespace tumbla {

class HashUtil {
public:
    // MD5 of the UTF-8 bytes as 32 upper-case hex digits; "" when hashing fails.
    static std::string GetMD5Hash(std::string_view str);
    // SHA-1 of the UTF-8 bytes as 40 upper-case hex digits; "" when hashing fails.
    static std::string GetSHA1Hash(std::string_view str);
};

}  // namespace tumbla
