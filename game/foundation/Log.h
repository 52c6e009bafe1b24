#pragma once
// The game's levelled, tagged logger.
//
//   Log::D(this, "loaded {0} items in {1:F2} s", count, seconds);
//   Log::W("Pool", "empty");              // string source: tag [Vesk-Pool]
//   Log::E(TypeOf<CsvUtil>(), "bad row"); // type source
//
// A call below `logLevel` returns before any text is built, with one
// exception: warnings and errors still reach the log file (when one is open)
// whatever the level, so a failure is never silent. Lines go to the platform
// log (Log2Android: "D/[Vesk-Tag] message" on standard error and in the log
// file) or, with `logVeskStack`, to the engine console. Start-up sets the
// level to Assert, which silences every entry on the console.
// Message formats use the safe StringExtension::Format: a format that does
// not fit its arguments is written unchanged.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/CompositeFormat.h"
#include "engine/base/EngineLog.h"
#include "game/foundation/LogTag.h"

namespace tumbla {

class Log {
public:
    enum class LogLevel : std::int32_t { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6, Assert = 7 };

    // Atomic only because the stand-in services log from worker threads.
    static inline std::atomic<LogLevel> logLevel{LogLevel::Verbose};
    static inline std::atomic<bool> logVeskStack{false};
    static constexpr std::string_view TAG_FORMAT = "[Vesk-{0}]";

    template <class Source, class Msg, class... Args>
    static void V(const Source& obj, const Msg& msg, const Args&... args) {
        if (logLevel > LogLevel::Verbose) return;
        Emit(LogLevel::Verbose, obj, msg, args...);
    }
    template <class Source, class Msg, class... Args>
    static void D(const Source& obj, const Msg& msg, const Args&... args) {
        if (logLevel > LogLevel::Debug) return;
        Emit(LogLevel::Debug, obj, msg, args...);
    }
    template <class Source, class Msg, class... Args>
    static void I(const Source& obj, const Msg& msg, const Args&... args) {
        if (logLevel > LogLevel::Info) return;
        Emit(LogLevel::Info, obj, msg, args...);
    }
    template <class Source, class Msg, class... Args>
    static void W(const Source& obj, const Msg& msg, const Args&... args) {
        if (logLevel > LogLevel::Warn) {
            if (FileWanted())
                WriteFileOnly(LogLevel::Warn, MakeTag(obj), StringExtension::Format(MessageText(msg), args...));
            return;
        }
        Emit(LogLevel::Warn, obj, msg, args...);
    }
    template <class Source, class Msg, class... Args>
    static void E(const Source& obj, const Msg& msg, const Args&... args) {
        if (logLevel > LogLevel::Error) {
            if (FileWanted())
                WriteFileOnly(LogLevel::Error, MakeTag(obj), StringExtension::Format(MessageText(msg), args...));
            return;
        }
        Emit(LogLevel::Error, obj, msg, args...);
    }

    // "[Vesk-" + name + "] " (note the trailing space).
    template <class Source>
    static std::string MakeTag(const Source& obj) {
        return "[Vesk-" + LogTag::Name(obj) + "] ";
    }

    // Writes a finished entry (tag from MakeTag, message already formatted).
    static void Write(LogLevel level, const std::string& tag, const std::string& message);

    // Level back to Verbose, console switch off, platform log file closed.
    static void ResetForTests();

private:
    // The log file's part of the gate (see Log2Android).
    static bool FileWanted();
    static void WriteFileOnly(LogLevel level, const std::string& tag, const std::string& message);

    template <class Source, class Msg, class... Args>
    static void Emit(LogLevel level, const Source& obj, const Msg& msg, const Args&... args) {
        Write(level, MakeTag(obj), StringExtension::Format(MessageText(msg), args...));
    }

    // The message format: strings as they are, values by their text (a
    // DateTime as its date), other objects by their type's name.
    template <class Msg>
    static std::string MessageText(const Msg& msg) {
        using M = std::remove_cvref_t<Msg>;
        if constexpr (std::is_convertible_v<const M&, std::string_view> || std::is_null_pointer_v<M> ||
                      std::is_pointer_v<M>) {
            return LogTag::Name(msg);
        } else if constexpr (FormatArgConvertible<M>) {
            return StringExtension::ToText(msg);
        } else {
            return LogTag::Name(msg);
        }
    }
};

// Stand-in for the phone's system log: one line per entry, "L/tag message"
// (L = V, D, I, W, E), written to the engine log and, once OpenFile named
// one, appended to the log file (the game opens Paths::StatePath() +
// "tumbla.log"). At 1 MiB the file is rotated (tumbla.log.1 .. tumbla.log.3
// kept). Text equal to a value given to SetRedactions (the settings'
// secrets) never reaches the file: it is written as "<hidden>".
class Log2Android {
public:
    static constexpr std::string_view ANDROID_LOG_CLASS = "android.util.Log";
    static constexpr std::uint64_t kRotateBytes = 1u << 20;
    static constexpr int kKeptGenerations = 3;

    // Opens (creating its folder) and keeps open the log file; false, with a
    // line on the console, when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static bool FileOpen();
    // Values that must never appear in the file (empty ones are ignored).
    static void SetRedactions(std::vector<std::string> secrets);
    // An entry the console's level gate dropped: to the file only.
    static void FileOnly(Log::LogLevel level, const std::string& tag, const std::string& message);

    // Engine-log sinks for the game's process. Both put engine lines of
    // Info and above (everything when `verbose`) into the file; the first
    // also writes every line to standard error, the second is silent on the
    // console (start-up's silenced logs).
    static EngineLog::Sink ConsoleAndFileSink(bool verbose);
    static EngineLog::Sink FileOnlySink(bool verbose);

    static int V(const std::string& tag, const std::string& message);
    static int D(const std::string& tag, const std::string& message);
    static int I(const std::string& tag, const std::string& message);
    static int W(const std::string& tag, const std::string& message);
    static int E(const std::string& tag, const std::string& message);

    // Path of the current log file ("" before the first line).
    static std::string CurrentFile();
    // Closes the file and forgets the redactions.
    static void ResetForTests();

private:
    static int Line(LogSeverity severity, const std::string& tag, const std::string& message);
};

}  // namespace tumbla
