/*
 * Writes a short text report when the process dies from a fatal signal or std::terminate, then
 * lets the process end. Install copies the folder and app id into static buffers and saves the
 * earlier handlers; OnFatalSignal and OnTerminate read those buffers and pass them to WriteReport.
 * Both handlers claim the shared reportWritten flag first, so whichever comes first writes the
 * report. Uninstall puts the saved handlers back.
 */
#include "services/sdk/CrashReporter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <typeinfo>
#include <vector>

#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"

namespace tumbla {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Everything the handlers need, in fixed arrays so that reading it in a signal handler allocates
// nothing. An entry of previous belongs to the signal at the same index in kSignals.
struct Installed {
    char dir[CrashReporter::kMaxPath] = {};
    char appId[CrashReporter::kMaxField] = {};
    struct sigaction previous[kSignalCount] = {};
    std::terminate_handler previousTerminate = nullptr;
    std::vector<char> altStack;
    bool active = false;
};

// Install calls this before it registers a handler, so the static is already constructed when a
// signal arrives.
Installed& State() {
    static Installed s;
    return s;
}

std::atomic<bool> reportWritten{false};
std::atomic<int> reportCounter{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal path needs lock-free atomics");

// Appends `text` to buf[0..cap) at *len, always leaving a terminating zero.
void Append(char* buf, int cap, int* len, const char* text) {
    if (!text) return;
    while (*text && *len < cap - 1) buf[(*len)++] = *text++;
    buf[*len] = '\0';
}

void AppendNumber(char* buf, int cap, int* len, long long value) {
    char digits[24];
    int n = 0;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the most negative value from overflowing. Digits come
    // out lowest first and are reversed below: -120 collects 0, 2, 1 and is appended as "-" and
    // then "120".
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && n < 23);
    if (negative) Append(buf, cap, len, "-");
    char out[24];
    for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = '\0';
    Append(buf, cap, len, out);
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV";
        case SIGABRT: return "SIGABRT";
        case SIGBUS: return "SIGBUS";
        case SIGFPE: return "SIGFPE";
        case SIGILL: return "SIGILL";
        default: return "";
    }
}

void OnFatalSignal(int sig, siginfo_t*, void*) {
    // The exchange returns the old value, so only the first caller sees false and writes; a later
    // fatal signal goes straight to raise.
    if (!reportWritten.exchange(true)) {
        CrashReporter::WriteReport(State().dir, State().appId, "signal", sig, nullptr);
    }
    // SA_RESETHAND put the default action back: end the way the signal would have.
    raise(sig);
}

void OnTerminate() {
    // The rest of the array is zero and each copy stops one byte short of its size, so the text
    // stays terminated even when the message is cut to 127 characters.
    char what[CrashReporter::kMaxField] = "no exception";
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            std::strncpy(what, ex.what(), sizeof(what) - 1);
        } catch (...) {
            std::strncpy(what, "an exception that is not a std::exception", sizeof(what) - 1);
        }
    }
    if (!reportWritten.exchange(true)) {
        CrashReporter::WriteReport(State().dir, State().appId, "terminate", 0, what);
    }
    std::terminate_handler next = State().previousTerminate;
    // The comparison prevents endless recursion if this handler was itself saved as the previous
    // one. The abort below ends the process when there is no earlier handler or it returns.
    if (next && next != OnTerminate) next();
    std::abort();
}

bool CopyField(char* out, int cap, const std::string& text) {
    // The terminating zero must fit too, so a 512-byte buffer takes at most 511 characters. Text
    // that is too long leaves the buffer untouched.
    if (static_cast<int>(text.size()) >= cap) return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

bool CrashReporter::WriteReport(const char* dir, const char* appId, const char* kind, int signal, const char* detail) {
    if (!dir || !*dir) return false;
    const long long now = static_cast<long long>(time(nullptr));
    const long long pid = static_cast<long long>(getpid());
    char path[kMaxPath + 64];
    int len = 0;
    const int cap = static_cast<int>(sizeof(path));
    Append(path, cap, &len, dir);
    if (len > 0 && path[len - 1] != '/') Append(path, cap, &len, "/");
    Append(path, cap, &len, "crash-");
    AppendNumber(path, cap, &len, now);
    Append(path, cap, &len, "-");
    AppendNumber(path, cap, &len, pid);
    Append(path, cap, &len, "-");
    AppendNumber(path, cap, &len, reportCounter.fetch_add(1));
    Append(path, cap, &len, ".txt");
    // Append stops at cap - 1, so a full buffer may mean a cut path; a path that fits exactly is
    // refused as well.
    if (len >= cap - 1) return false;  // truncated: do not write somewhere else

    // Text beyond the buffer is dropped. The detail goes last so that an overlong one loses its
    // own tail and not the fields before it.
    char body[1024];
    int b = 0;
    const int bcap = static_cast<int>(sizeof(body));
    Append(body, bcap, &b, "tumbla crash report\napp: ");
    Append(body, bcap, &b, appId);
    Append(body, bcap, &b, "\nkind: ");
    Append(body, bcap, &b, kind);
    Append(body, bcap, &b, "\nsignal: ");
    AppendNumber(body, bcap, &b, signal);
    // Segmentation fault 11 reads "signal: 11 SIGSEGV", while a terminate report, passed 0, reads
    // "signal: 0" with no name.
    if (signal != 0) {
        Append(body, bcap, &b, " ");
        Append(body, bcap, &b, SignalName(signal));
    }
    Append(body, bcap, &b, "\ntime: ");
    AppendNumber(body, bcap, &b, now);
    Append(body, bcap, &b, "\npid: ");
    AppendNumber(body, bcap, &b, pid);
    Append(body, bcap, &b, "\ndetail: ");
    Append(body, bcap, &b, detail ? detail : "");
    Append(body, bcap, &b, "\n");

    // O_EXCL makes the open fail if the name exists, so an earlier report is never overwritten;
    // mode 0600 keeps the file to its owner.
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int written = 0;
    // write may accept only part of the text, so the loop resumes after the bytes already taken. A
    // result of zero or less ends it, and the function then returns false with a partial file left
    // behind.
    while (written < b) {
        const ssize_t n = write(fd, body + written, static_cast<size_t>(b - written));
        if (n <= 0) break;
        written += static_cast<int>(n);
    }
    close(fd);
    return written == b;
}

bool CrashReporter::Install(const std::string& appId, const std::string& reportDir) {
    Installed& s = State();
    std::string dir = reportDir.empty() ? Paths::DataPath() + "crash/" : reportDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        EngineLog::Write(LogSeverity::Warning, "[CrashReporter] cannot make " + dir + ": " + ec.message());
        return false;
    }
    if (!CopyField(s.dir, kMaxPath, dir) || !CopyField(s.appId, kMaxField, appId)) {
        EngineLog::Write(LogSeverity::Warning, "[CrashReporter] report folder or app id too long; not installed");
        return false;
    }
    // Registering twice would save our own handlers as the previous ones, and Uninstall would then
    // restore those instead of the originals.
    if (s.active) return true;
    // A stack of its own, so a stack overflow can still be reported.
    s.altStack.resize(64 * 1024);
    stack_t ss{};
    ss.ss_sp = s.altStack.data();
    ss.ss_size = s.altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK selects the alternate stack set above, and SA_RESETHAND restores the default
    // action on entry, without which the raise in OnFatalSignal would re-enter the handler.
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &s.previous[i]);
    s.previousTerminate = std::set_terminate(OnTerminate);
    // Allows a new report after an Uninstall and a fresh Install.
    reportWritten = false;
    s.active = true;
    return true;
}

void CrashReporter::Uninstall() {
    Installed& s = State();
    // Without an Install the saved actions are only zeros, and restoring them would replace
    // whatever handlers the process has.
    if (!s.active) return;
    for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &s.previous[i], nullptr);
    std::set_terminate(s.previousTerminate);
    stack_t ss{};
    ss.ss_flags = SS_DISABLE;
    sigaltstack(&ss, nullptr);
    s.active = false;
}

bool CrashReporter::IsInstalled() {
    return State().active;
}

// Empty until an Install has copied a folder; Uninstall leaves the last one in place.
std::string CrashReporter::ReportDir() {
    return State().dir;
}

}  // namespace tumbla
