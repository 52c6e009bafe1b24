/*
 * Forwards each line unchanged to EngineLog::Write; the function called decides only the severity
 * attached to it.
 */
#include "game/core/CoreLog.h"

namespace tumbla::corelog {

void Info(std::string_view line) {
    EngineLog::Write(LogSeverity::Info, line);
}
void Warning(std::string_view line) {
    EngineLog::Write(LogSeverity::Warning, line);
}
void Error(std::string_view line) {
    EngineLog::Write(LogSeverity::Error, line);
}

}  // namespace tumbla::corelog
