#pragma once
// The built game run as a child process on a scratch data folder, as the
// script tests drive it: headless, an automation script, its standard output
// and error kept in files beside the data folder.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla::test {

struct GameRun {
    int status = -1;  // the exit status, -1 when the game did not exit by itself
    std::string out;
    std::string err;

    // The "state" of every dump step, in order.
    std::vector<nlohmann::json> Dumps() const;
    // The result line of every step that failed.
    std::vector<std::string> Failures() const;
    // How often `needle` occurs in the standard error.
    size_t Count(std::string_view needle) const;
};

std::string ReadAll(const std::filesystem::path& path);

// Runs `exe --headless args...` with TUMBLA_DATA_DIR at `dataDir` and `env`
// added to (or replacing in) this process's environment; waits for it.
// `headless` false runs it in a window (on the display the caller has).
GameRun RunGame(const std::string& exe, const std::filesystem::path& dataDir, std::vector<std::string> args,
                const std::map<std::string, std::string>& env = {}, bool headless = true);

}  // namespace tumbla::test
