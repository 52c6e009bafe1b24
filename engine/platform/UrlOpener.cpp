/*
 * Checks an address and hands it to a separate opener program. OpenMail only builds a mailto
 * address and passes it to OpenUrl, so both share one scheme check, spawn and set of log lines.
 * The program name is shared state behind a mutex, and OpenUrl works on its own copy.
 */
#include "engine/platform/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/base/EngineLog.h"
#include "engine/base/PercentEncoding.h"

// POSIX leaves this declaration to the program; passing it on gives the child this process's
// environment.
extern char** environ;

namespace tumbla {
namespace {

constexpr const char* kDefaultProgram = "xdg-open";

std::mutex& ProgramMutex() {
    static std::mutex m;
    return m;
}

std::string& Program() {
    static std::string program = kDefaultProgram;
    return program;
}

void Log(LogSeverity severity, const std::string& text) {
    EngineLog::Write(severity, "[UrlOpener] " + text);
}

// The lower-cased scheme (text before the first ':'), empty when none.
std::string SchemeOf(std::string_view url) {
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) return {};
    std::string scheme;
    for (char c : url.substr(0, colon))
        scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return scheme;
}

}  // namespace

OpenResult UrlOpener::OpenUrl(std::string_view url) {
    const std::string scheme = SchemeOf(url);
    const bool webOrMail = (scheme == "http" || scheme == "https")
                               ? url.substr(scheme.size()).rfind("://", 0) == 0
                               : scheme == "mailto";
    // The child receives a C string, which would end early at an embedded NUL.
    if (!webOrMail || url.find('\0') != std::string_view::npos) {
        Log(LogSeverity::Warning, "refused to open an address with scheme \"" + scheme + "\"");
        return OpenResult::Refused;
    }
    std::string program;
    {
        std::lock_guard lock(ProgramMutex());
        program = Program();
    }
    // A string_view need not end in a NUL, but an argv entry must.
    const std::string argument(url);
    char* argv[] = {program.data(), const_cast<char*>(argument.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads an empty standard input instead of sharing this process's terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error code itself, so rc is tested and not errno.
    if (rc == ENOENT) {
        Log(LogSeverity::Warning, program + " is not installed; cannot open the " + scheme + " address");
        return OpenResult::ProgramMissing;
    }
    if (rc != 0) {
        Log(LogSeverity::Warning, "cannot start " + program + ": " + std::strerror(rc));
        return OpenResult::Failed;
    }
    // The pid is captured by value because OpenUrl returns while this thread still waits. The exit
    // status is dropped, so a later failure of the opener is not reported.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return OpenResult::Started;
}

OpenResult UrlOpener::OpenMail(std::string_view address, std::string_view subject, std::string_view body) {
    std::string url = "mailto:" + PercentEncode(address);
    // '@' stays readable: it is allowed in the address part of a mailto.
    for (size_t at = url.find("%40"); at != std::string::npos; at = url.find("%40", at))
        url.replace(at, 3, "@");
    // The first field present takes '?' and the next one '&'; with only a body the address ends in
    // "?body=...".
    char separator = '?';
    if (!subject.empty()) {
        url += separator + std::string("subject=") + PercentEncode(subject);
        separator = '&';
    }
    if (!body.empty()) url += separator + std::string("body=") + PercentEncode(body);
    return OpenUrl(url);
}

void UrlOpener::SetProgram(std::string program) {
    std::lock_guard lock(ProgramMutex());
    Program() = std::move(program);
}

void UrlOpener::ResetProgram() {
    SetProgram(kDefaultProgram);
}

}  // namespace tumbla
