/*
 * Runs a child process and talks to it line by line over two pipes. Start makes the pipes, spawns
 * the process on their far ends and wraps the near ends as streams; Step then writes a line and
 * blocks until a JSON object comes back. Finish closes both streams and reaps the process, and the
 * destructor falls back on it.
 */
#include "GameChild.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tumbla::sim {

GameChild::~GameChild() {
    Finish();
}

bool GameChild::Start(const std::string& exe, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::string& errPath, std::string& error) {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the original pipe ends out of the child, which gets just the two dup2 copies
    // below; an inherited in[1] would keep its input from reaching end of file.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must go here: while the parent held out[1], fromGame would not see end of
    // file when the game exits.
    close(in[0]);
    close(out[1]);
    // posix_spawn returns the error number itself, so the message uses rc and not errno.
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        pid = -1;
        error = "cannot start " + exe + ": " + std::strerror(rc);
        return false;
    }
    toGame = fdopen(in[1], "w");
    fromGame = fdopen(out[0], "r");
    return toGame && fromGame;
}

std::optional<nlohmann::json> GameChild::Step(const std::string& line) {
    if (!toGame || !fromGame) return std::nullopt;
    // A stream on a pipe is fully buffered; without the flush the step could stay here while both
    // sides wait.
    if (std::fputs(line.c_str(), toGame) < 0 || std::fputc('\n', toGame) == EOF || std::fflush(toGame) != 0)
        return std::nullopt;
    std::string got;
    for (;;) {
        got.clear();
        int c;
        while ((c = std::fgetc(fromGame)) != EOF && c != '\n') got.push_back(static_cast<char>(c));
        if (c == EOF && got.empty()) return std::nullopt;
        if (!got.empty() && got.front() == '{') {
            nlohmann::json j = nlohmann::json::parse(got, nullptr, false);
            if (!j.is_discarded()) return j;
        }
        if (c == EOF) return std::nullopt;
    }
}

int GameChild::Finish() {
    if (toGame) {
        std::fclose(toGame);
        toGame = nullptr;
    }
    if (fromGame) {
        std::fclose(fromGame);
        fromGame = nullptr;
    }
    // pid is -1 once the process is reaped, so a second Finish, such as the destructor's, returns
    // -1 without waiting.
    if (pid <= 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tumbla::sim
