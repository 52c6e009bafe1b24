/*
 * Runs the game as a child process and turns what it printed into a GameRun. RunGame prepares
 * arguments and environment, forks, sends the child's two output streams to files beside the data
 * folder, waits, and reads the files back. The GameRun methods work on that text afterwards:
 * standard output is taken as one JSON result a line, standard error as plain text.
 */
#include "GameProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace tumbla::test {

namespace fs = std::filesystem;

std::vector<nlohmann::json> GameRun::Dumps() const {
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is no JSON gives a discarded value, which the object
        // test below skips.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("op", "") == "dump") dumps.push_back(j["state"]);
    }
    return dumps;
}

std::vector<std::string> GameRun::Failures() const {
    std::vector<std::string> failed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && !j.value("ok", true)) failed.push_back(line);
    }
    return failed;
}

size_t GameRun::Count(std::string_view needle) const {
    size_t n = 0;
    // Moves on by one character, so overlapping matches count too: "aa" occurs twice in "aaa".
    for (size_t at = err.find(needle); at != std::string::npos; at = err.find(needle, at + 1)) ++n;
    return n;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

GameRun RunGame(const std::string& exe, const fs::path& dataDir, std::vector<std::string> args,
                const std::map<std::string, std::string>& env, bool headless) {
    if (headless) args.insert(args.begin(), "--headless");
    args.insert(args.begin(), exe);
    const std::string outPath = dataDir.string() + ".out", errPath = dataDir.string() + ".err";
    // Built before the fork: the child only makes async-signal-safe calls.
    std::vector<std::string> vars{"TUMBLA_DATA_DIR=" + dataDir.string() + "/"};
    for (const auto& [k, v] : env) vars.push_back(k + "=" + v);
    for (char** e = environ; *e; ++e) {
        const std::string_view var(*e);
        const std::string name(var.substr(0, var.find('=')));
        // Inherited variables set above are left out, so no name appears twice.
        if (name != "TUMBLA_DATA_DIR" && !env.count(name)) vars.emplace_back(var);
    }
    // These point into args and vars, which must not change from here on.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; _exit keeps the child from flushing the parent's copied
        // buffers.
        _exit(127);
    }
    GameRun run;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = ReadAll(outPath);
    run.err = ReadAll(errPath);
    return run;
}

}  // namespace tumbla::test
