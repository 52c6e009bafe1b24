/*
 * Supplies six-digit codes, either the configured fixed one or a fresh random draw, which yields
 * nothing if the random source fails.
 */
#include "devserver/core/VerifyCodes.h"

#include <cstdio>

#include "engine/base/EngineLog.h"
#include "engine/crypto/Crypto.h"

namespace tumbla {

bool IsVerifyCodeShape(std::string_view code) {
    if (code.size() != 6) return false;
    for (char c : code)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> DrawVerifyCode(const DevServerConfig& config) {
    // Validate() has refused a fixed code of any other shape.
    if (!config.fixedVerifyCode.empty()) return config.fixedVerifyCode;
    const auto draw = Crypto::RandomBelow(1000000);
    if (!draw) {
        EngineLog::Write(LogSeverity::Error, "[DevServer] random source failed; no verification code sent");
        return std::nullopt;
    }
    char code[8];
    // Zero padding keeps small draws six digits long: 42 becomes "000042". The buffer holds six
    // digits and the terminator.
    std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(*draw));
    return std::string(code);
}

}  // namespace tumbla
