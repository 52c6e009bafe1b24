/*
 * Holds the one installed configuration source and looks up scripted results in it. When none is
 * installed, Get creates the built-in source, which loads its file text and parses it on first
 * use, caching both steps. A failed load ends as an empty set of lists, so ScriptedResult answers
 * nothing instead of failing.
 */
#include "game/localserver/OnlineGameConfigSource.h"

#include "engine/base/AtomicFile.h"
#include "engine/base/Paths.h"
#include "engine/settings/Settings.h"
#include "game/foundation/Log.h"

namespace tumbla::ShadowServer {
namespace {

std::shared_ptr<IOnlineGameConfigSource>& Current() {
    static std::shared_ptr<IOnlineGameConfigSource> source;
    return source;
}

struct ConfigRecord {
    std::vector<SlotsFresh> default_result;
};
template <class V>
void Fields(ConfigRecord& r, V& v) {
    v("default_result", r.default_result);
}

}  // namespace

std::string BuiltInOnlineGameConfig::AssetPath() {
    return Paths::AssetPath() + "Config/online_game_config";
}

std::optional<std::vector<SlotsFresh>> BuiltInOnlineGameConfig::Parse(const std::string& text) {
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    ConfigRecord record;
    // The explicit test for "default_result" makes an absent list a logged failure rather than an
    // empty success.
    if (!tree || !tree->is_object() || !tree->contains("default_result") ||
        !json_fields::FromJson(*tree, record, &error)) {
        Log::E("GameConfig", "[GameConfig] construction method error {0} ({1})", text, error);
        return std::nullopt;
    }
    return record.default_result;
}

const std::vector<SlotsFresh>& BuiltInOnlineGameConfig::DefaultResult() {
    // Parsing happens once per object, whatever its outcome. An unreadable file is stored as empty
    // text and a failed parse as an empty list, so neither is tried or logged again at later
    // draws.
    if (!parsed) {
        if (!text) {
            std::string error;
            auto bytes = AtomicFile::Read(AssetPath(), &error);
            if (!bytes) {
                Log::E("GameConfig", "[GameConfig] built-in configuration {0} not readable: {1}", AssetPath(),
                       error.empty() ? std::string("missing") : error);
            }
            text = bytes.value_or(std::string());
        }
        parsed = Parse(*text).value_or(std::vector<SlotsFresh>{});
    }
    return *parsed;
}

void OnlineGameConfigSource::SetSource(std::shared_ptr<IOnlineGameConfigSource> source) {
    // Drops this holder's share of the former source. A reference obtained from its DefaultResult
    // must not be kept across this call, since the object may be destroyed here.
    Current() = std::move(source);
}

IOnlineGameConfigSource& OnlineGameConfigSource::Get() {
    if (!Current()) Current() = std::make_shared<BuiltInOnlineGameConfig>();
    return *Current();
}

std::optional<int32_t> OnlineGameConfigSource::ScriptedResult(size_t list, size_t index) {
    const auto& lists = Get().DefaultResult();
    // Both indexes count from 0: in a list of four values, index 3 is the last and index 4 gives
    // nothing.
    if (list >= lists.size() || index >= lists[list].value.size()) return std::nullopt;
    return lists[list].value[index];
}

void OnlineGameConfigSource::ResetForTests() {
    Current().reset();
}

}  // namespace tumbla::ShadowServer
