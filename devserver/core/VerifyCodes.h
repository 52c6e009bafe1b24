#pragma once
// Where the stand-in's verification codes come from: a random six-digit
// code, or the configured fixed one (devserver.fixedVerifyCode) so that a
// script can type the code it knows. The fixed code is off unless set.

#include <optional>
#include <string>
#include <string_view>

#include "devserver/core/DevServerConfig.h"

namespace tumbla {

// True for exactly six ASCII digits.
bool IsVerifyCodeShape(std::string_view code);

// The next code to send; nothing (and an error line) when the random
// source fails.
std::optional<std::string> DrawVerifyCode(const DevServerConfig& config);

}  // namespace tumbla
