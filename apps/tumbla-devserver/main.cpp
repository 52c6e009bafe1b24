// tumbla-devserver: the stand-in backends as a process of their own.
//
//   tumbla-devserver [--port N] [--data-dir DIR] [--settings FILE]
//   tumbla-devserver --help | --version
//
// Reads the built default settings, then FILE on top (its keys replace the
// defaults, objects are merged). Port 0 picks a free one; the chosen port is
// printed as "port N" on standard output. Runs until SIGINT, SIGTERM or
// SIGHUP. An unknown flag or a bad value: the usage, exit status 2.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "devserver/core/DevServer.h"
#include "engine/base/EngineLog.h"
#include "engine/base/Paths.h"

namespace {

bool ReadJson(const std::string& path, nlohmann::json& out) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "tumbla-devserver: cannot read %s\n", path.c_str());
        return false;
    }
    out = nlohmann::json::parse(in, nullptr, false);
    if (out.is_discarded() || !out.is_object()) {
        std::fprintf(stderr, "tumbla-devserver: %s is not a JSON object\n", path.c_str());
        return false;
    }
    return true;
}

constexpr const char* kUsage =
    "usage: tumbla-devserver [--port N] [--data-dir DIR] [--settings FILE]\n"
    "       tumbla-devserver --help | --version\n"
    "\n"
    "The game's stand-in backends on loopback (127.0.0.1), until SIGINT, SIGTERM or SIGHUP.\n"
    "  -h, --help       show this text and exit\n"
    "  --version        show the version and build, and exit\n"
    "  --port N         port to listen on (default 48620; 0 picks a free one, printed as \"port N\")\n"
    "  --data-dir DIR   where the backends keep their data\n"
    "  --settings FILE  JSON merged over the built default settings\n";

void Usage(const std::string& problem) {
    std::fprintf(stderr, "tumbla-devserver: %s\n\n%s", problem.c_str(), kUsage);
}

}  // namespace

int main(int argc, char** argv) {
    int port = tumbla::DevServer::kStandingPort;
    std::string dataDir;
    std::string settingsFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("tumbla-devserver %s (build %s)\n", TUMBLA_VERSION, TUMBLA_BUILD);
            return 0;
        }
        if ((arg == "--port" || arg == "--data-dir" || arg == "--settings") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--port") {
                char* end = nullptr;
                const long parsed = std::strtol(value.c_str(), &end, 10);
                if (end == value.c_str() || *end != '\0' || parsed < 0 || parsed > 65535) {
                    Usage("--port needs a number from 0 to 65535");
                    return 2;
                }
                port = static_cast<int>(parsed);
            } else if (arg == "--data-dir") {
                dataDir = value;
            } else {
                settingsFile = value;
            }
        } else if (arg == "--port" || arg == "--data-dir" || arg == "--settings") {
            Usage(arg + " needs a value");
            return 2;
        } else {
            Usage("unknown argument " + arg);
            return 2;
        }
    }

    nlohmann::json settings;
    if (!ReadJson(tumbla::Paths::AssetPath() + "settings/default.json", settings)) return 1;
    if (!settingsFile.empty()) {
        nlohmann::json overrides;
        if (!ReadJson(settingsFile, overrides)) return 1;
        settings.merge_patch(overrides);
    }
    tumbla::DevServerConfig config = tumbla::DevServerConfig::FromJson(settings);
    if (!dataDir.empty()) config.dataDir = dataDir.back() == '/' ? dataDir : dataDir + "/";

    // Block the stop signals before any thread starts so only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    tumbla::DevServer server(std::move(config));
    const int bound = server.Start(port);
    if (bound == 0) return 1;
    std::cout << "port " << bound << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
