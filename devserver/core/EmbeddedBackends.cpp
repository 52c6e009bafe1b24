#include "devserver/core/EmbeddedBackends.h"

#include "engine/base/EngineLog.h"
#include "engine/settings/Settings.h"

namespace tumbla {

namespace {

void Repoint(nlohmann::json& value, const std::string& from, const std::string& to) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The slash test keeps a longer port from matching: with `from` ending in :48620, an
        // address ending in :48620/api is rewritten and one ending in :486201 is not.
        if (text == from || (text.size() > from.size() && text.compare(0, from.size(), from) == 0 &&
                             text[from.size()] == '/')) {
            value = to + text.substr(from.size());
        }
    } else if (value.is_array() || value.is_object()) {
        for (auto& item : value) Repoint(item, from, to);
    }
}

}  // namespace

nlohmann::json RepointBackendUrls(const nlohmann::json& tree, const std::string& from, const std::string& to) {
    nlohmann::json result = tree;
    if (!result.is_object()) return result;
    for (const char* section : {"backend", "netTime"}) {
        if (auto it = result.find(section); it != result.end()) Repoint(*it, from, to);
    }
    return result;
}

std::unique_ptr<DevServer> StartEmbeddedBackends() {
    const Settings& settings = Settings::Global();
    if (settings.GetString("backend.mode") != "embedded") return nullptr;
    auto server = std::make_unique<DevServer>(DevServerConfig::FromJson(settings.Tree()));
    const int port = server->Start(static_cast<int>(settings.GetInt("backend.embeddedPort")));
    if (port == 0) {
        EngineLog::Write(LogSeverity::Error, "[DevServer] embedded backends did not start; backend URLs unchanged");
        return nullptr;
    }
    const std::string standing = "http://127.0.0.1:" + std::to_string(DevServer::kStandingPort);
    // This has to follow Start: with port 0 the real port is known only after binding, and BaseUrl
    // is empty until then.
    nlohmann::json tree = RepointBackendUrls(settings.Tree(), standing, server->BaseUrl());
    // `settings` refers to the global that this replaces.
    Settings::SetGlobal(Settings::FromText(tree.dump()));
    EngineLog::Write(LogSeverity::Info, "[DevServer] embedded backends: " + standing + " -> " + server->BaseUrl());
    return server;
}

}  // namespace tumbla
