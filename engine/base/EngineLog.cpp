/*
 * Sends log lines to one process-wide sink, or to stderr when none is set. One mutex guards both
 * writing and swapping, so lines from different threads do not mix. The sink runs with that mutex
 * held and must not call Write or SetSink itself, or it would deadlock.
 */
#include "engine/base/EngineLog.h"

#include <cstdio>
#include <mutex>

namespace tumbla {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

EngineLog::Sink& CurrentSink() {
    static EngineLog::Sink sink;
    return sink;
}

}  // namespace

void EngineLog::Write(LogSeverity severity, std::string_view line) {
    std::lock_guard lock(SinkMutex());
    if (CurrentSink()) {
        CurrentSink()(severity, line);
        return;
    }
    // The view need not end in a zero byte, so it is written by length.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// Hands back the old sink so the caller can restore it; an empty one brings stderr back.
EngineLog::Sink EngineLog::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    Sink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

char EngineLog::LevelLetter(LogSeverity severity) {
    switch (severity) {
        case LogSeverity::Verbose: return 'V';
        case LogSeverity::Debug: return 'D';
        case LogSeverity::Info: return 'I';
        case LogSeverity::Warning: return 'W';
        case LogSeverity::Error: return 'E';
        case LogSeverity::Assert: return 'A';
    }
    return '?';
}

}  // namespace tumbla
