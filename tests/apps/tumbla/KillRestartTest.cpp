// The game as a process, killed at random moments while the player drops
// tokens, then started again on the same data folder: what comes back must
// be one moment of play, with every spent energy unit still on the board as
// an item (no item paid for and lost, no energy spent and returned).
//
// TUMBLA_KILL_ROUNDS sets the number of kills (default 12).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// The game on `dataDir`, headless, running `script`; output on one pipe.
class Game {
public:
    Game(const fs::path& dataDir, const std::string& script) {
        std::vector<std::string> args = {TUMBLA_GAME_EXE, "--headless", "--auto", script};
        const std::string dataEnv = "TUMBLA_DATA_DIR=" + dataDir.string() + "/";
        const std::string assetEnv = std::string("TUMBLA_ASSET_DIR=") + TUMBLA_BUILT_ASSETS;
        std::vector<std::string> env = {dataEnv, assetEnv, "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (kv.rfind("TUMBLA_DATA_DIR=", 0) != 0 && kv.rfind("TUMBLA_ASSET_DIR=", 0) != 0) env.push_back(kv);
        }
        // Built before the fork: the child may only make async-signal-safe calls.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        out = fds[0];
    }
    ~Game() {
        if (pid > 0 && !exited) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    void Kill() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        exited = true;
    }
    // The exit status, or -1 when it did not end within `seconds`.
    int Wait(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                while (ReadSome(0)) {
                }
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ReadSome(20);
        }
        return -1;
    }
    std::string output;

private:
    bool ReadSome(int timeoutMs) {
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[8192];
        const ssize_t n = read(out, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid = -1;
    int out = -1;
    bool exited = false;
};

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tumbla-kill-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Past the restore's 0.2 s before the restored items show.
// The state once the board is up: the login takes a varying number of frames
// (a new player's waits for the country), so the first dump in phase Ready
// counts.
const std::string kLook = "frames 20; dump; frames 10; dump; frames 30; dump; frames 60; dump; frames 120; dump; quit";

// Thirty drops, then half a minute of the board settling (past three of the
// periodic saves), with the state dumped at every step.
std::string DropScript() {
    std::string s = "guide 7; frames 20; ";  // past the login screen, without the tutorial
    for (int i = 0; i < 30; ++i) s += "tap " + std::to_string(200 + (i % 5) * 30) + " 300; wait 0.35; dump; ";
    for (int i = 0; i < 60; ++i) s += "wait 0.5; dump; ";
    return s + "quit";
}

// The first "player" section dumped with the board up (nothing when none was).
std::vector<nlohmann::json> ReadyDump(const std::vector<nlohmann::json>& dumps) {
    for (const auto& d : dumps)
        if (d.value("phase", "") == "Ready") return {d};
    return {};
}

// Every "player" section the run dumped.
std::vector<nlohmann::json> PlayerDumps(const std::string& output) {
    std::vector<nlohmann::json> found;
    std::size_t begin = 0;
    for (std::size_t end; (end = output.find('\n', begin)) != std::string::npos; begin = end + 1) {
        const std::string line = output.substr(begin, end - begin);
        if (line.find("\"op\":\"dump\"") == std::string::npos) continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("state") && j["state"].contains("player")) found.push_back(j["state"]["player"]);
    }
    return found;
}

TEST(KillRestart, AKilledGameComesBackAsOneMomentOfItsPlay) {
    int rounds = 12;
    if (const char* n = std::getenv("TUMBLA_KILL_ROUNDS")) rounds = std::max(1, std::atoi(n));
    const std::string script = DropScript();

    // The run is the same every time (fixed steps, fixed taps): a whole run
    // gives, for each energy count, the items the board held meanwhile
    // (items only leave while the energy stays put). A restart must show a
    // pair of that run, or the new player's start.
    std::map<int, std::pair<int, int>> itemsAt;  // energy -> least and most items
    auto note = [&itemsAt](int energy, int items) {
        auto [it, fresh] = itemsAt.emplace(energy, std::make_pair(items, items));
        if (!fresh) it->second = {std::min(it->second.first, items), std::max(it->second.second, items)};
    };
    {
        TempFolder dir;
        Game game(dir.path, kLook);
        ASSERT_EQ(game.Wait(60.0), 0) << game.output.substr(0, 2000);
        const auto start = ReadyDump(PlayerDumps(game.output));
        ASSERT_EQ(start.size(), 1u);
        note(start[0].value("energy", 0), start[0].value("itemsOnBoard", 0));
    }
    {
        TempFolder dir;
        Game game(dir.path, script);
        ASSERT_EQ(game.Wait(60.0), 0) << game.output.substr(0, 2000);
        const auto dumps = PlayerDumps(game.output);
        ASSERT_EQ(dumps.size(), 90u);
        ASSERT_EQ(dumps.back().value("drops", 0), 30);
        for (const auto& d : dumps) note(d.value("energy", 0), d.value("itemsOnBoard", 0));
    }

    std::mt19937 rng(20261225);
    int mixed = 0;
    for (int round = 0; round < rounds; ++round) {
        TempFolder dir;
        {
            Game game(dir.path, script);
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(30, 1100)(rng)));
            game.Kill();
        }
        Game again(dir.path, kLook);
        ASSERT_EQ(again.Wait(60.0), 0) << again.output.substr(0, 2000);
        const auto dumps = ReadyDump(PlayerDumps(again.output));
        ASSERT_EQ(dumps.size(), 1u) << again.output.substr(0, 2000);
        const int energy = dumps[0].value("energy", -1), items = dumps[0].value("itemsOnBoard", -1);
        const auto it = itemsAt.find(energy);
        if (it == itemsAt.end() || items < it->second.first || items > it->second.second) {
            ++mixed;
            ADD_FAILURE() << "round " << round << ": energy " << energy << " with " << items
                          << " items never happened together: " << dumps[0].dump();
        }
    }
    std::printf("kills %d, restarts %d, mixed generations %d\n", rounds, rounds, mixed);
    EXPECT_EQ(mixed, 0);
}

}  // namespace
