/*
 * Appends product events to a JSON-lines file, opening and closing it on each call, so no
 * descriptor or lock is shared between threads.
 */
#include "services/analytics/EventLogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"

namespace tumbla {

std::string EventLogFile::FilePath() const {
    return Paths::DataPath() + fileName;
}

// Fields are copied after "time" and "event", so a field with one of those names replaces the
// value but keeps its place. Anything but an object adds nothing. Append("win", {"level":3}) ends
// in "event":"win","level":3}. Line breaks inside strings are escaped, which keeps an event on one
// line.
bool EventLogFile::Append(const std::string& event, const nlohmann::ordered_json& fields) const {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    line["event"] = event;
    if (fields.is_object()) {
        for (const auto& [key, value] : fields.items()) line[key] = value;
    }
    // Invalid UTF-8 in a name or value is replaced, never thrown on.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::string path = FilePath();
    // The mode applies only when the file is created: its owner alone may read and write it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        EngineLog::Write(LogSeverity::Error, "[EventLogFile] cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    // O_APPEND makes one write one line, whole, even with other writers.
    const ssize_t written = ::write(fd, text.data(), text.size());
    // A partial write counts as a failure too.
    const bool ok = written == static_cast<ssize_t>(text.size());
    if (!ok) EngineLog::Write(LogSeverity::Error, "[EventLogFile] cannot write " + path + ": " + std::strerror(errno));
    ::close(fd);
    return ok;
}

}  // namespace tumbla
