#include "game/foundation/Log.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/base/DateTime.h"
#include "engine/base/Paths.h"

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
    return LogSeverity::Info;
}

// The platform log file: opened lazily, rotated by size. Lines may come from
// the stand-in services' worker threads, so the file has its own lock.
struct LogFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    std::uint64_t size = 0;
    bool failed = false;  // stop retrying after the folder could not be made

    void Close() {
        if (file) std::fclose(file);
        file = nullptr;
        path.clear();
        size = 0;
        failed = false;
    }

    bool Open() {
        namespace fs = std::filesystem;
        const std::string folder = Paths::DataPath() + "logs/";
        std::error_code ec;
        fs::create_directories(folder, ec);
        path = folder + "tumbla.log";
        file = std::fopen(path.c_str(), "ab");
        if (!file) {
            EngineLog::Write(LogSeverity::Warning,
                             "[Log2Android] cannot open " + path + "; file logging off");
            failed = true;
            path.clear();
            return false;
        }
        size = fs::file_size(path, ec);
        if (ec) size = 0;
        return true;
    }

    void Rotate() {
        std::fclose(file);
        file = nullptr;
        std::error_code ec;
        namespace fs = std::filesystem;
        fs::remove(path + "." + std::to_string(Log2Android::kKeptGenerations), ec);
        for (int i = Log2Android::kKeptGenerations - 1; i >= 1; --i) {
            fs::rename(path + "." + std::to_string(i), path + "." + std::to_string(i + 1), ec);
        }
        fs::rename(path, path + ".1", ec);
        file = std::fopen(path.c_str(), "ab");
        size = 0;
        if (!file) failed = true;
    }

    void Append(std::string_view line) {
        std::lock_guard lock(mutex);
        if (failed) return;
        if (!file && !Open()) return;
        if (size + line.size() + 1 > Log2Android::kRotateBytes && size > 0) Rotate();
        if (!file) return;
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fflush(file);
        size += line.size() + 1;
    }
};

LogFile& TheLogFile() {
    static LogFile f;
    return f;
}

}  // namespace

void Log::Write(LogLevel level, const std::string& tag, const std::string& message) {
    if (logVeskStack) {
        // The engine console's channels: ordinary, warning, error.
        const char* channel = level >= LogLevel::Error  ? "Error: "
                              : level == LogLevel::Warn ? "Warning: "
                                                        : "Log: ";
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

int Log2Android::Line(LogSeverity severity, const std::string& tag, const std::string& message) {
    std::string line;
    line.reserve(tag.size() + message.size() + 2);
    line.push_back(EngineLog::LevelLetter(severity));
    line.push_back('/');
    line += tag;
    line += message;
    EngineLog::Write(severity, line);
    TheLogFile().Append(DateTime::Now().ToString("MM-dd HH:mm:ss.fff ") + line);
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
    std::lock_guard lock(TheLogFile().mutex);
    return TheLogFile().path;
}

void Log2Android::ResetForTests() {
    std::lock_guard lock(TheLogFile().mutex);
    TheLogFile().Close();
}

}  // namespace tumbla
