#pragma once
// The stand-in backends inside the game's process.
//
// When the settings say "backend.mode" = "embedded" (the default), start-up
// calls StartEmbeddedBackends() before anything reads a backend URL (the
// clients read theirs once, on first use) and keeps the server it returns
// for the life of the process. The server listens on 127.0.0.1 and the port
// "backend.embeddedPort" (0 = a free one); every setting under "backend" and
// "netTime" that names the stand-in's standing address
// (http://127.0.0.1:48620, where tumbla-devserver listens by default) is
// re-pointed at that port in the process-wide settings. Settings that name
// any other address are left alone: pointing one at a real server replaces
// that stand-in.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/core/DevServer.h"

namespace tumbla {

// Nothing when the mode is not "embedded" or the server cannot start (logged;
// the settings are then left as they are).
std::unique_ptr<DevServer> StartEmbeddedBackends();

// `tree` with every text value under "backend" and "netTime" (in lists too)
// that is `from` or starts with `from` + "/" rewritten to start with `to`.
nlohmann::json RepointBackendUrls(const nlohmann::json& tree, const std::string& from, const std::string& to);

}  // namespace tumbla
