#pragma once
// The engine's console: the one place log lines leave the process.
//
// Everything that logs (engine modules, the game's Log facade, the stand-in
// services) ends up in EngineLog::Write. By default a line goes to standard
// error; tests install a sink to capture or silence lines. Thread-safe.

#include <functional>
#include <string>
#include <string_view>

namespace tumbla {

enum class LogSeverity { Verbose = 2, Debug = 3, Info = 4, Warning = 5, Error = 6, Assert = 7 };

class EngineLog {
public:
    using Sink = std::function<void(LogSeverity, std::string_view line)>;

    // Writes one finished line (no trailing newline needed).
    static void Write(LogSeverity severity, std::string_view line);

    // Replaces the sink; returns the previous one. An empty sink restores
    // the default (standard error).
    static Sink SetSink(Sink sink);

    // The one-letter Android-style level ("V", "D", "I", "W", "E", "A").
    static char LevelLetter(LogSeverity severity);
};

}  // namespace tumbla
