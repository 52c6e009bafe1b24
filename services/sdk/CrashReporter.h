#pragma once
// The crash reporter stand-in: a report file in <data>/crash/ for every
// fatal end of the process - an uncaught exception (std::terminate), a
// segmentation fault or an abort - then the process ends as it would have.
//
// The signal path uses only async-signal-safe calls (open, write, close,
// time, getpid, raise, sigaction): the report folder and app id are copied
// into fixed buffers at Install, and WriteReport formats by hand. One report
// per process: the abort that follows std::terminate writes no second one.

#include <string>

namespace tumbla {

class CrashReporter {
public:
    static constexpr int kMaxPath = 512;
    static constexpr int kMaxField = 128;

    // Installs the handlers; `reportDir` is created when missing (default
    // <data>/crash/). False, logged, when the folder cannot be made or the
    // path is too long. A second Install only updates the app id and folder.
    static bool Install(const std::string& appId, const std::string& reportDir = {});
    // Restores the previous handlers (tests).
    static void Uninstall();
    static bool IsInstalled();
    static std::string ReportDir();

    // Writes one report file "<dir>/crash-<unix seconds>-<pid>-<n>.txt".
    // Async-signal-safe; `dir` must exist. `signal` 0 for a non-signal end;
    // `detail` may be null. False when the file could not be written.
    static bool WriteReport(const char* dir, const char* appId, const char* kind, int signal, const char* detail);
};

}  // namespace tumbla
