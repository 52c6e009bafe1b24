#pragma once
// One game process driven step by step: "tumbla --headless --stdin-script"
// with its standard input and output on pipes. Each step written gets one
// JSON result line back; lines that are not JSON (none are expected) are
// skipped. Standard error goes to a log file of the player's own.

#include <sys/types.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla::sim {

class GameChild {
public:
    GameChild() = default;
    GameChild(const GameChild&) = delete;
    GameChild& operator=(const GameChild&) = delete;
    ~GameChild();

    // Starts `exe` with `env` ("NAME=value", the whole environment) and the
    // given arguments. False (with `error` set) when the process could not start.
    bool Start(const std::string& exe, const std::vector<std::string>& args, const std::vector<std::string>& env,
               const std::string& errPath, std::string& error);
    // Writes one step and waits for its result; nothing when the game ended.
    std::optional<nlohmann::json> Step(const std::string& line);
    // Closes its input and waits; the exit status (-1 when it died by a signal).
    int Finish();

private:
    pid_t pid = -1;
    FILE* toGame = nullptr;
    FILE* fromGame = nullptr;
};

}  // namespace tumbla::sim
