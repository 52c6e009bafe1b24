#pragma once
// Where the local server reads the scripted first results of the bonus
// games (`default_result` of the online game configuration): element 0 holds
// the first four roulette results after the first night, element 1 the first
// four slot results.
//
// The online configuration itself (remote fetch, stored copy, A/B groups)
// belongs to the remote-configuration module; it installs itself here with
// SetSource. Until then the built-in text resource
// <assets>/Config/online_game_config is served. The source is read at every
// draw, so a configuration replaced while the game runs takes effect at the
// next spin. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/net/JsonFields.h"

namespace tumbla::ShadowServer {

struct SlotsFresh {
    std::string name;
    std::vector<int32_t> value;
};
template <class V>
void Fields(SlotsFresh& r, V& v) {
    v("name", r.name);
    v("value", r.value);
}

class IOnlineGameConfigSource {
public:
    virtual ~IOnlineGameConfigSource() = default;
    // The `default_result` lists in force; empty when there is no configuration.
    virtual const std::vector<SlotsFresh>& DefaultResult() = 0;
};

// Serves the built-in configuration text, read and parsed on first use.
class BuiltInOnlineGameConfig : public IOnlineGameConfigSource {
public:
    BuiltInOnlineGameConfig() = default;
    // From a text instead of the asset file (tests, tools).
    explicit BuiltInOnlineGameConfig(std::string text) : text(std::move(text)) {}
    const std::vector<SlotsFresh>& DefaultResult() override;

    // Parses a configuration text's `default_result`; nothing when the text does
    // not parse or the list is not there (logged).
    static std::optional<std::vector<SlotsFresh>> Parse(const std::string& text);
    static std::string AssetPath();

private:
    std::optional<std::string> text;
    std::optional<std::vector<SlotsFresh>> parsed;
};

class OnlineGameConfigSource {
public:
    // Empty restores the built-in source.
    static void SetSource(std::shared_ptr<IOnlineGameConfigSource> source);
    static IOnlineGameConfigSource& Get();

    // Value `index` of list `list`; nothing when either is missing.
    static std::optional<int32_t> ScriptedResult(size_t list, size_t index);

    static void ResetForTests();
};

}  // namespace tumbla::ShadowServer
