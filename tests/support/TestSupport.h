#pragma once
// Small helpers shared by all tests: a scratch folder per test, and a log
// capture that fails the test on unexpected error lines.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/EngineLog.h"

namespace tumbla::test {

// A fresh folder named after the running test, removed when it goes out of
// scope. Points TUMBLA_DATA_DIR at itself while alive.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // The path with a trailing '/', as the game's data-path helper returns it.
    std::string DataPath() const { return path.string() + "/"; }

private:
    std::filesystem::path path;
    std::string previousDataDir;
    bool hadDataDir = false;
};

// Captures every engine log line while alive. Lines at Error or above that
// were not declared with Expect() fail the test when the capture ends.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Declares that error lines containing `fragment` are expected.
    void Expect(std::string fragment);
    bool Contains(const std::string& fragment) const;
    std::vector<std::string> Lines() const;

private:
    struct Entry {
        LogSeverity severity;
        std::string line;
    };
    std::vector<Entry> entries;
    std::vector<std::string> expected;
    EngineLog::Sink previous;
};

}  // namespace tumbla::test
