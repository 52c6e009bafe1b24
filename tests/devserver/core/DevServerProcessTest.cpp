// tumbla-devserver as a process: flags, the printed port, SIGTERM.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "DevServerFixture.h"

namespace tumbla::test {
namespace {

// The executable with its standard output and error on one pipe.
class Process {
public:
    // If the pipe or the fork fails, `pid` stays or becomes -1, which is why the tests check it
    // before they use the process.
    explicit Process(std::vector<std::string> args) {
        // Built before the fork: the child may only make async-signal-safe calls.
        args.insert(args.begin(), TUMBLA_DEVSERVER_EXE);
        // These pointers lead into the strings of `args`, so `args` must not change from here to
        // execv, which also needs the closing null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            // The copies made by dup2 do not inherit close-on-exec, so exactly these two
            // descriptors of the pipe survive execv.
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stream buffers
            // copied from the test process, and Wait then reports 127.
            _exit(127);
        }
        // The parent must give up its write end, otherwise reading would never see the end of the
        // output after the child is gone.
        close(fds[1]);
        out = fds[0];
    }
    // A child that Wait has not reaped is killed and reaped here, so a failed assertion leaves no
    // process behind. Once it has been reaped the pid may belong to another process and must not
    // be signalled.
    ~Process() {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }

    // The first whole line of output that starts with `prefix` (without its
    // line end); "" when none comes within `seconds`.
    std::string WaitForLine(const std::string& prefix, double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            // Each round scans from the start and looks only at text closed by a newline. If "port
            // 48" arrives first and "123" with its newline later, the result is "port 48123", not
            // the cut number.
            for (std::size_t begin = 0, end; (end = output.find('\n', begin)) != std::string::npos; begin = end + 1) {
                if (output.compare(begin, prefix.size(), prefix) == 0) return output.substr(begin, end - begin);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            // A false from ReadSome means the time ran out, the output ended or the read failed;
            // each of them ends the search.
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return {};
        }
    }

    // Waits for the exit (reading what is left); the exit status, or -1.
    int Wait(double seconds = 10.0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                // Text written just before the exit can still sit in the pipe. A timeout of 0
                // collects it without waiting for more.
                while (ReadSome(0)) {
                }
                // Death by a signal gives -1, the same result as running out of time.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            // This is both the pause between two checks and what keeps the pipe from filling up: a
            // child blocked on a full pipe would never exit.
            ReadSome(20);
        }
        return -1;
    }

    pid_t pid = -1;
    std::string output;

private:
    bool ReadSome(int timeoutMs) {
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    int out = -1;
    bool exited = false;
};

TEST(DevServerProcess, ServesOnThePrintedPortWithTheFlagsSettingsAndStopsOnSigterm) {
    TempDir dir;
    const std::string settingsFile = (dir.Path() / "settings.json").string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the process starts.
    std::ofstream(settingsFile) << R"({"devserver": {"operatorToken": "token-from-the-flag-file"}})";
    const std::string dataDir = (dir.Path() / "served").string();

    Process server({"--port", "0", "--data-dir", dataDir, "--settings", settingsFile});
    ASSERT_GT(server.pid, 0);
    // "port N" comes once the server is up.
    const std::string portLine = server.WaitForLine("port ");
    ASSERT_FALSE(portLine.empty()) << server.output;
    const int port = std::stoi(portLine.substr(5));
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    auto time = client.Get("/time");
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    EXPECT_FALSE(time->get_header_value("Date").empty());
    auto withFileToken = client.Get("/operator?token=token-from-the-flag-file");
    ASSERT_TRUE(withFileToken);
    EXPECT_EQ(withFileToken->status, 200);
    const std::string defaultToken = DefaultSettings()["devserver"]["operatorToken"];
    // The refusal shows that the token from the file replaced the default one instead of being
    // accepted beside it.
    auto withDefaultToken = client.Get("/operator?token=" + defaultToken);
    ASSERT_TRUE(withDefaultToken);
    EXPECT_EQ(withDefaultToken->status, 403);
    EXPECT_TRUE(std::filesystem::exists(dataDir + "/devserver.sqlite"));

    ASSERT_EQ(kill(server.pid, SIGTERM), 0);
    EXPECT_EQ(server.Wait(), 0) << server.output;
    EXPECT_NE(server.output.find("[DevServer] stopped"), std::string::npos) << server.output;
    const auto crypto = DefaultSettings()["crypto"];
    // Wait has drained the pipe by now, so the search for keys and token covers the output up to
    // the exit.
    for (const std::string& secret : {crypto["aesKey"].get<std::string>(), crypto["aesIv"].get<std::string>(),
                                     crypto["signKey"].get<std::string>(), std::string("token-from-the-flag-file")}) {
        EXPECT_EQ(server.output.find(secret), std::string::npos) << server.output;
    }
}

TEST(DevServerProcess, BadFlagsPrintTheUsageAndExitTwo) {
    TempDir dir;
    // In order: a port that is not a number, a port above 65535, an unknown flag, and a flag
    // without its value.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--port", "http"}, {"--port", "70000"}, {"--verbose"}, {"--settings"}}) {
        Process bad(args);
        ASSERT_GT(bad.pid, 0);
        EXPECT_EQ(bad.Wait(), 2) << args[0];
        EXPECT_NE(bad.output.find("usage: tumbla-devserver"), std::string::npos) << bad.output;
    }
}

}  // namespace
}  // namespace tumbla::test
