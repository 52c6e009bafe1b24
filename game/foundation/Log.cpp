/*
 * Routes game log lines to the engine log and to an optional file that is rotated by size.
 * Log::Write sends a line either straight to the engine log, whose sinks may copy it to the file,
 * or through Log2Android::Line, which writes to both itself. File text gets a time stamp in
 * AppendStamped, then is redacted and written in LogFile::Append under the file's mutex. The
 * atomic fileOpen lets callers skip that work without taking the lock.
 */
#include "game/foundation/Log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/DateTime.h"

namespace tumbla {
namespace {

LogSeverity SeverityOf(Log::LogLevel level) {
    switch (level) {
        case Log::LogLevel::Verbose:
            return LogSeverity::Verbose;
        case Log::LogLevel::Debug:
            return LogSeverity::Debug;
        case Log::LogLevel::Info:
            return LogSeverity::Info;
        case Log::LogLevel::Warn:
            return LogSeverity::Warning;
        case Log::LogLevel::Error:
            return LogSeverity::Error;
        case Log::LogLevel::Assert:
            return LogSeverity::Assert;
    }
    // Reached only by a value outside the enumerators.
    return LogSeverity::Info;
}

// The log file: opened by the game at start-up, rotated by size. Lines may
// come from the stand-in services' worker threads, so the file has its own
// lock.
struct LogFile {
    // Append takes this lock itself; Open, Close, Rotate and Redacted expect the caller to hold
    // it. The mutex is not recursive, so calling Append with it held would deadlock.
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    std::uint64_t size = 0;
    std::vector<std::string> secrets;

    void Close() {
        if (file) std::fclose(file);
        file = nullptr;
        path.clear();
        size = 0;
    }

    bool Open(const std::string& where) {
        namespace fs = std::filesystem;
        // The old file is closed before the new one is tried, so a failed open leaves no file and
        // an empty path.
        Close();
        std::error_code ec;
        const fs::path folder = fs::path(where).parent_path();
        if (!folder.empty()) fs::create_directories(folder, ec);
        file = std::fopen(where.c_str(), "ab");
        if (!file) {
            EngineLog::Write(LogSeverity::Warning, "[Log2Android] cannot open the log file " + where + ": " +
                                                       std::strerror(errno) + "; file logging off");
            return false;
        }
        path = where;
        // The file is opened for appending, so what it already holds must count towards the
        // rotation limit. On an error file_size returns the largest possible value, hence the
        // reset to 0.
        size = fs::file_size(path, ec);
        if (ec) size = 0;
        return true;
    }

    void Rotate() {
        std::fclose(file);
        file = nullptr;
        std::error_code ec;
        namespace fs = std::filesystem;
        // The oldest generation goes first and the renames run from old to new, so each target
        // name is free. If three were kept, ".3" is removed, ".2" becomes ".3", ".1" becomes ".2"
        // and the current file becomes ".1". Errors land in ec and are ignored, since a young log
        // does not have all its generations yet.
        fs::remove(path + "." + std::to_string(Log2Android::kKeptGenerations), ec);
        for (int i = Log2Android::kKeptGenerations - 1; i >= 1; --i) {
            fs::rename(path + "." + std::to_string(i), path + "." + std::to_string(i + 1), ec);
        }
        fs::rename(path, path + ".1", ec);
        file = std::fopen(path.c_str(), "ab");
        size = 0;
    }

    std::string Redacted(std::string_view line) const {
        std::string text(line);
        for (const std::string& secret : secrets) {
            // The search resumes 8 characters on, the length of "<hidden>", so a secret that
            // occurs inside the marker cannot match its own replacement for ever.
            for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 8))
                text.replace(at, secret.size(), "<hidden>");
        }
        return text;
    }

    void Append(std::string_view line) {
        std::lock_guard lock(mutex);
        if (!file) return;
        const std::string text = Redacted(line);
        // The extra 1 is the newline. An empty file is never rotated, so a single line longer than
        // the limit is still written, whole, to a fresh file.
        if (size + text.size() + 1 > Log2Android::kRotateBytes && size > 0) Rotate();
        // Rotate reopens the file and may fail, which leaves the pointer null.
        if (!file) return;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fputc('\n', file);
        // Flushing after each line hands it to the system at once, so it is not lost in the buffer
        // if the process crashes.
        std::fflush(file);
        size += text.size() + 1;
    }
};

LogFile& TheLogFile() {
    static LogFile f;
    return f;
}

// Read without the mutex as a quick test; Append checks the file pointer again under the lock.
std::atomic<bool> fileOpen{false};

// Set while Log2Android hands its own line to the engine log, so the
// engine-log sinks do not write it to the file a second time.
thread_local bool writingPlatformLine = false;

void AppendStamped(std::string_view line) {
    TheLogFile().Append(DateTime::Now().ToString("MM-dd HH:mm:ss.fff ") + std::string(line));
}

void FileFromEngine(LogSeverity severity, std::string_view line, bool verbose) {
    if (writingPlatformLine || !fileOpen) return;
    // Without verbose, severities below Info stay out of the file.
    if (!verbose && severity < LogSeverity::Info) return;
    std::string text;
    text.reserve(line.size() + 2);
    text.push_back(EngineLog::LevelLetter(severity));
    text.push_back(' ');
    text += line;
    AppendStamped(text);
}

}  // namespace

void Log::Write(LogLevel level, const std::string& tag, const std::string& message) {
    if (logVeskStack) {
        // The engine console's channels: ordinary, warning, error.
        const char* channel = level >= LogLevel::Error  ? "Error: "
                              : level == LogLevel::Warn ? "Warning: "
                                                        : "Log: ";
        // writingPlatformLine is not set on this route, so a file sink on the engine log can
        // record the line.
        EngineLog::Write(SeverityOf(level), channel + tag + " " + message);
        return;
    }
    switch (level) {
        case LogLevel::Verbose:
            Log2Android::V(tag, message);
            break;
        case LogLevel::Debug:
            Log2Android::D(tag, message);
            break;
        case LogLevel::Info:
            Log2Android::I(tag, message);
            break;
        case LogLevel::Warn:
            Log2Android::W(tag, message);
            break;
        case LogLevel::Error:
        case LogLevel::Assert:
            Log2Android::E(tag, message);
            break;
    }
}

void Log::ResetForTests() {
    logLevel = LogLevel::Verbose;
    logVeskStack = false;
    Log2Android::ResetForTests();
}

// Joins tag and message with nothing between them, so any separator must come from the caller. Tag
// "Net:" and message "up" give the level letter, a slash and "Net:up", and the result is 8, the
// length without stamp or newline.
int Log2Android::Line(LogSeverity severity, const std::string& tag, const std::string& message) {
    std::string line;
    line.reserve(tag.size() + message.size() + 2);
    line.push_back(EngineLog::LevelLetter(severity));
    line.push_back('/');
    line += tag;
    line += message;
    // The flag covers just this call and belongs to this thread, so lines that other threads log
    // meanwhile still reach the file through the sinks.
    writingPlatformLine = true;
    EngineLog::Write(severity, line);
    writingPlatformLine = false;
    if (fileOpen) AppendStamped(line);
    return static_cast<int>(line.size());
}

int Log2Android::V(const std::string& tag, const std::string& message) {
    return Line(LogSeverity::Verbose, tag, message);
}
int Log2Android::D(const std::string& tag, const std::string& message) {
    return Line(LogSeverity::Debug, tag, message);
}
int Log2Android::I(const std::string& tag, const std::string& message) {
    return Line(LogSeverity::Info, tag, message);
}
int Log2Android::W(const std::string& tag, const std::string& message) {
    return Line(LogSeverity::Warning, tag, message);
}
int Log2Android::E(const std::string& tag, const std::string& message) {
    return Line(LogSeverity::Error, tag, message);
}

std::string Log2Android::CurrentFile() {
    // The path is copied while the lock is held, as Open and Close change it; it is empty when no
    // file is open.
    std::lock_guard lock(TheLogFile().mutex);
    return TheLogFile().path;
}

void Log2Android::ResetForTests() {
    std::lock_guard lock(TheLogFile().mutex);
    TheLogFile().Close();
    TheLogFile().secrets.clear();
    fileOpen = false;
}

bool Log2Android::OpenFile(const std::string& path) {
    std::lock_guard lock(TheLogFile().mutex);
    fileOpen = TheLogFile().Open(path);
    return fileOpen;
}

bool Log2Android::FileOpen() {
    return fileOpen;
}

void Log2Android::SetRedactions(std::vector<std::string> secrets) {
    // An empty secret would match at every position, and the loop in Redacted would keep inserting
    // markers without end.
    std::erase_if(secrets, [](const std::string& s) { return s.empty(); });
    // Longest first, so a secret that contains another is hidden whole.
    std::sort(secrets.begin(), secrets.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // The new list replaces the old one. With "abcd" and "ab" sorted this way, "abcd" becomes
    // "<hidden>" and not "<hidden>cd".
    std::lock_guard lock(TheLogFile().mutex);
    TheLogFile().secrets = std::move(secrets);
}

// Builds the same line layout as Line but leaves out the engine log, so no sink sees it.
void Log2Android::FileOnly(Log::LogLevel level, const std::string& tag, const std::string& message) {
    if (!fileOpen) return;
    std::string line;
    line.reserve(tag.size() + message.size() + 2);
    line.push_back(EngineLog::LevelLetter(SeverityOf(level)));
    line.push_back('/');
    line += tag;
    line += message;
    AppendStamped(line);
}

EngineLog::Sink Log2Android::ConsoleAndFileSink(bool verbose) {
    // The flag is captured by value, so the sink can outlive this call. It filters only the file
    // copy; stderr gets each line the sink receives.
    return [verbose](LogSeverity severity, std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        FileFromEngine(severity, line, verbose);
    };
}

EngineLog::Sink Log2Android::FileOnlySink(bool verbose) {
    return [verbose](LogSeverity severity, std::string_view line) { FileFromEngine(severity, line, verbose); };
}

bool Log::FileWanted() {
    return fileOpen;
}

void Log::WriteFileOnly(LogLevel level, const std::string& tag, const std::string& message) {
    Log2Android::FileOnly(level, tag, message);
}

}  // namespace tumbla
