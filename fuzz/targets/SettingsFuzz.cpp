// settings.json from the data folder over the build's defaults, then every
// key read as every type, and the log form built.

#include <functional>

#include "engine/settings/Settings.h"
#include "support/FuzzSupport.h"

using namespace tumbla;

namespace {

// Read from disk on the first call only. LLVMFuzzerInitialize makes that call, so a missing file
// aborts before the first input.
const std::string& Defaults() {
    static const std::string text = fuzz::ReadSourceFile("assets/settings/default.json");
    return text;
}

// Walks the defaults' tree, not the input's, and joins nested names with dots: {"a":{"b":1}} reads
// "a.b". Arrays count as leaves.
void ReadAll(const Settings& settings, const nlohmann::json& node, const std::string& prefix) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string path = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object()) {
            ReadAll(settings, *it, path);
            continue;
        }
        (void)settings.GetString(path);
        (void)settings.GetInt(path);
        (void)settings.GetDouble(path);
        (void)settings.GetBool(path);
        (void)settings.GetStringList(path);
        (void)settings.Has(path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Init();
    (void)Defaults();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsView(data, size);
    // Also as the environment layer: each variable answers the input.
    const Settings::Environment environment = [text](const std::string& name) -> std::optional<std::string> {
        // Only names whose length divides by three are set: a nine-letter name gets the input's
        // first 64 bytes, a ten-letter one is absent. One run can so mix set and unset variables.
        if (name.size() % 3 != 0) return std::nullopt;
        return std::string(text.substr(0, 64));
    };
    // Inputs of odd size get the environment layer, those of even size an empty function, so both
    // cases are reached.
    const Settings settings = Settings::FromText(Defaults(), text, size % 2 ? environment : Settings::Environment{});
    static const nlohmann::json defaults = nlohmann::json::parse(Defaults());
    ReadAll(settings, defaults, "");
    (void)settings.DescribeForLog();
    std::string error;
    (void)ParseJsonLimited(text, &error);
    return 0;
}
