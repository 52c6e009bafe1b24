/*
 * Scope guards for tests: one owns a scratch folder, the other captures the engine log. Each
 * replaces a process-wide setting, the TUMBLA_DATA_DIR variable or the log sink, and puts the old
 * one back in its destructor, so nested guards must end in reverse order of creation. Captured
 * error lines are judged when the capture ends.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace tumbla::test {

TempDir::TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "tumbla-test";
    // A slash, as in the names of parameterised tests, would otherwise split the name into nested
    // folders.
    for (char& c : name) {
        if (c == '/' || c == ' ') c = '_';
    }
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("tumbla-" + name + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path);
    if (const char* old = std::getenv("TUMBLA_DATA_DIR")) {
        hadDataDir = true;
        previousDataDir = old;
    }
    setenv("TUMBLA_DATA_DIR", DataPath().c_str(), 1);
}

TempDir::~TempDir() {
    if (hadDataDir) {
        setenv("TUMBLA_DATA_DIR", previousDataDir.c_str(), 1);
    } else {
        unsetenv("TUMBLA_DATA_DIR");
    }
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

LogCapture::LogCapture() {
    previous = EngineLog::SetSink([this](LogSeverity severity, std::string_view line) {
        entries.push_back({severity, std::string(line)});
    });
}

LogCapture::~LogCapture() {
    // The sink holds a pointer to this object, so it has to be detached before the members go
    // away.
    EngineLog::SetSink(std::move(previous));
    for (const auto& e : entries) {
        if (e.severity < LogSeverity::Error) continue;
        bool ok = false;
        for (const auto& frag : expected) {
            if (e.line.find(frag) != std::string::npos) ok = true;
        }
        EXPECT_TRUE(ok) << "unexpected error log line: " << e.line;
    }
}

// Fragments are matched at destruction, so this may follow the line it excuses; one that never
// turns up is no failure.
void LogCapture::Expect(std::string fragment) { expected.push_back(std::move(fragment)); }

bool LogCapture::Contains(const std::string& fragment) const {
    for (const auto& e : entries) {
        if (e.line.find(fragment) != std::string::npos) return true;
    }
    return false;
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.line);
    return out;
}

}  // namespace tumbla::test
