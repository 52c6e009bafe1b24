#pragma once
// Interim log helper for the core and state modules. Lines go straight to
// the engine console; it gives way to the game's Log facade once that exists.

#include <string_view>

#include "engine/base/EngineLog.h"

namespace tumbla::corelog {

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);

}  // namespace tumbla::corelog
